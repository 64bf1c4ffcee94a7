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
            spread: 4
            offsetY: 1
            color: Qt.rgba(0, 0, 0, 0.15)
        }
        Rectangle {
            anchors.fill: parent
            radius: 4
            color: Theme.colors.Dashboard_offerCellBackground
            clip: true

            // The picture: its asset when the catalogue has one, else a quiet colour field.
            Rectangle {
                width: parent.width
                height: 148
                color: Qt.rgba(Theme.colors.highlightLinkColor.r, Theme.colors.highlightLinkColor.g,
                               Theme.colors.highlightLinkColor.b, 0.18)
                OrvelIcon {
                    anchors.centerIn: parent
                    name: Images.hasArt(root.offer.imgUrl) ? root.offer.imgUrl : ""
                    size: 96
                }
            }
            Row {
                y: 148
                x: 8
                width: parent.width - 16 - 3
                height: 69
                spacing: 8
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 37
                    height: 37
                    radius: 18.5
                    color: Theme.colors.appSystemBackground
                    border.width: 0.5
                    border.color: Theme.colors.Favourite_favouritePillBorderColor
                    clip: true
                    OrvelIcon {
                        anchors.centerIn: parent
                        name: Images.hasArt(root.offer.avatar) ? root.offer.avatar : ""
                        size: 30
                    }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 37 - 8
                    Item {
                        width: parent.width
                        height: 24
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 32
                            text: root.offer.mainTitle
                            font: Theme.font(16, Font.Normal)
                            color: Theme.colors.appTextColor
                            elide: Text.ElideRight
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 10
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
                    Text {
                        width: parent.width
                        text: root.offer.subTitle
                        font: Theme.font(12, Font.Normal)
                        color: Theme.colors.appTextColor
                        elide: Text.ElideRight
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 8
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
