import QtQuick
import Orvel.Kit
import Orvel.AppMap
import Orvel.Dashboard

// One partner offer: the picture, the partner's logo, a title with the link button and a subtitle;
// the last row closes with a thin line. Only the link button acts.
Item {
    id: root

    required property offerDiscountModel offer
    property bool isLast: false
    // How the picture and the logo are drawn (OfferDiscountStore.artworkAt).
    property var artwork: ({})

    signal openOfferDiscount(string link)

    implicitHeight: 217 + 20 + (root.isLast ? 0.5 : 0)

    Item {
        id: block
        width: parent.width
        height: 217

        CardShadow {
            anchors.fill: parent
            radius: 4
            layers: 3
            shadowRadius: 4
            offsetY: 1
            color: Qt.rgba(0, 0, 0, 0.15)
        }
        Rectangle {
            anchors.fill: parent
            radius: 4
            color: Theme.colors.Dashboard_offerCellBackground
            clip: true

            // The picture: the offer's own when the catalogue has it, else our artwork, a field in
            // the offer's colour with a glyph of what it is about.
            Rectangle {
                id: picture
                width: parent.width
                height: 148
                clip: true
                readonly property color base: root.artwork.colour !== undefined
                                              ? root.artwork.colour : Theme.colors.highlightLinkColor
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Qt.darker(picture.base, 1.15) }
                    GradientStop { position: 1; color: Qt.lighter(picture.base, 1.35) }
                }
                visible: !root.artwork.ownPicture
                Repeater {
                    // Soft rings that give the field some depth.
                    model: [{ x: 0.72, y: -0.35, r: 0.9 }, { x: 0.88, y: 0.55, r: 0.55 },
                            { x: 0.05, y: 0.7, r: 0.5 }]
                    Rectangle {
                        required property var modelData
                        width: 148 * modelData.r
                        height: width
                        radius: width / 2
                        x: parent.width * modelData.x - width / 2
                        y: 148 * modelData.y
                        color: "transparent"
                        border.width: 14
                        border.color: Qt.rgba(1, 1, 1, 0.12)
                    }
                }
                OrvelIcon {
                    anchors.centerIn: parent
                    name: root.artwork.ownPicture ? "" : (root.artwork.picture || "")
                    size: 72
                    tint: "white"
                }
            }
            OrvelIcon {
                visible: root.artwork.ownPicture === true
                width: parent.width
                height: 148
                name: root.artwork.ownPicture ? root.artwork.picture : ""
                fillMode: Image.PreserveAspectCrop
            }
            Row {
                id: linkRow
                y: 148
                x: 8
                width: parent.width - 16 - 3
                height: 69
                spacing: 8
                // The partner's logo when the catalogue has it, else its initial on a disc.
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 37
                    height: 37
                    radius: 18.5
                    color: root.artwork.logo ? Theme.colors.appSystemBackground
                                             : (root.artwork.colour !== undefined
                                                ? root.artwork.colour : Theme.colors.highlightLinkColor)
                    clip: true
                    ThinOutline {
                        border.color: Theme.colors.Favourite_favouritePillBorderColor
                    }
                    OrvelIcon {
                        anchors.centerIn: parent
                        visible: !!root.artwork.logo
                        name: root.artwork.logo || ""
                        size: 30
                    }
                    Text {
                        anchors.centerIn: parent
                        visible: !root.artwork.logo
                        text: root.artwork.monogram || ""
                        font: Theme.font(17, Font.Bold)
                        color: "white"
                    }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 37 - 8
                    Item {
                        width: parent.width
                        height: 24
                        // One line at its own size, cut short when it is too long.
                        SpacedText {
                            objectName: "offerTitle"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 32
                            text: root.offer.mainTitle
                            font: Theme.font(16, Font.Normal)
                            color: Theme.colors.appTextColor
                            lineSpacing: 5
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }
                        ChromeButton {
                            objectName: "offerLink_" + root.offer.id
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: 28
                            height: 28
                            accessibleName: root.offer.mainTitle
                            onClicked: root.openOfferDiscount(root.offer.sharingLink)
                            OrvelIcon {
                                anchors.centerIn: parent
                                name: "icnExternalLink"
                                size: 19
                                tint: Theme.colors.appTextColor
                            }
                        }
                    }
                    SpacedText {
                        objectName: "offerSubtitle"
                        width: parent.width
                        text: root.offer.subTitle
                        font: Theme.font(12, Font.Normal)
                        color: Theme.colors.appTextColor
                        lineSpacing: 4
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
    Rectangle {
        visible: root.isLast
        y: 217 + 20
        width: parent.width
        height: 0.5
        color: Qt.rgba(Theme.colors.gray.r, Theme.colors.gray.g, Theme.colors.gray.b, 0.36)
    }
}
