import QtQuick
import Orvel.Kit
import Orvel.AppMap
import Orvel.Parking

// The parking card's your-rate box: the title with the edit-time link, the price for the chosen
// window (or why there is none), its length and range with the book-now link, and the distance
// line under the box. The texts follow the window's working copy as it is edited.
Column {
    id: root

    required property MyRateModel model
    // The distance line: text, walking (or driving), whether it is shown at all.
    property string etaText: ""
    property bool etaWalking: false
    property bool showsEta: false
    // The book-now button's outline, icon and text.
    readonly property color bookTint: Theme.dark ? Theme.colors.cardHeaderViewBackground
                                                 : Theme.colors.ParkingDetail_activeLinkColor

    // The tinted box, for the card to lay the header's shadow under.
    readonly property alias box: box

    signal editTime()
    signal bookNow(string url)

    spacing: 0

    // The title, its tag and the edit-time link, 18 above and 5 below.
    Item {
        objectName: "myRateHeader"
        width: root.width
        height: 18 + titleText.implicitHeight + 5
        Row {
            y: 18
            spacing: Defaults.spacing
            Text {
                id: titleText
                objectName: "myRateTitle"
                text: root.model.title
                font: Theme.font(12, Font.Normal)
                color: Theme.colors.Parking_secondaryTextColor
            }
            Text {
                text: root.model.debugInfo
                font.family: Theme.fontFamily
                font.pixelSize: 10
                font.italic: true
                font.weight: Font.Light
                color: Theme.colors.secondaryAppTextColor
            }
        }
        // A plain link: its label's own size, no face (the ring, outside it, shows its focus).
        ChromeButton {
            objectName: "myRateEditTime"
            anchors.right: parent.right
            y: 18
            width: editText.implicitWidth
            height: editText.implicitHeight
            radius: 4
            enabled: root.model.canEditTime
            opacity: root.model.canEditTime ? 1 : 0
            accessibleName: editText.text
            onClicked: root.editTime()
            Text {
                id: editText
                objectName: "myRateEditTimeLabel"
                text: Strings.text("edit_time")
                font: Theme.font(12, Font.Normal)
                color: Theme.colors.ParkingDetail_activeLinkColor
            }
        }
    }
    Rectangle {
        id: box
        objectName: "myRateBox"
        width: root.width
        height: boxColumn.implicitHeight
        radius: 5
        // The same light blue in both appearances: the dark appearance's book-now tint is the
        // near-black card header colour, which reads only on it.
        color: Theme.colors.ParkingDetail_myRateBgColor
        Column {
            id: boxColumn
            x: 18
            width: parent.width - 36
            Item {
                width: parent.width
                height: amountRow.implicitHeight + 18 + (root.model.isOffStreet ? 0 : 18)
                Row {
                    id: amountRow
                    y: 18
                    width: parent.width
                    SpacedText {
                        objectName: "myRateLine1"
                        width: parent.width - line2.width
                        lineSpacing: 3
                        text: root.model.line1
                        wrapMode: Text.WordWrap
                        font: Theme.font(14, Font.Medium)
                        color: Theme.colors.appTextColor
                    }
                    Text {
                        id: line2
                        objectName: "myRateLine2"
                        visible: root.model.isOffStreet
                        text: root.model.line2
                        font: Theme.font(14, Font.DemiBold)
                        color: Theme.colors.appTextColor
                    }
                }
            }
            Item {
                visible: root.model.isOffStreet
                width: parent.width
                height: visible ? 9 + Math.max(rangeText.implicitHeight, bookButton.visible ? 26 : 0) : 0
                Text {
                    id: rangeText
                    objectName: "myRateRange"
                    y: 9
                    text: root.model.rangeText
                    font: Theme.font(13, Font.Normal)
                    color: Theme.colors.appTextColor
                }
                ChromeButton {
                    id: bookButton
                    visible: root.model.bookingUrl !== ""
                    anchors.right: parent.right
                    y: 9
                    width: bookRow.implicitWidth + 16
                    height: 26
                    radius: 13
                    accessibleName: Strings.text("book_now")
                    onClicked: root.bookNow(root.model.bookingUrl)
                    Rectangle {
                        anchors.fill: parent
                        radius: 13
                        color: "transparent"
                        border.width: 1
                        border.color: root.bookTint
                    }
                    Row {
                        id: bookRow
                        anchors.centerIn: parent
                        spacing: Defaults.spacing
                        OrvelIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "externalBookLink"
                            width: 14
                            height: 16
                            tint: root.bookTint
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: Strings.text("book_now")
                            font: Theme.font(13, Font.Medium)
                            color: root.bookTint
                        }
                    }
                }
            }
            Item {
                visible: root.model.isOffStreet
                width: parent.width
                // The note, or a blank 18 high in its place, with 9 above and below.
                height: visible ? (note.visible ? note.implicitHeight : 18) + 2 * 9 : 0
                Text {
                    id: note
                    objectName: "myRateNote"
                    y: 9
                    width: parent.width
                    horizontalAlignment: Text.AlignRight
                    visible: root.model.showsNote
                    text: Strings.text("extra_changes_may_apply")
                    font.family: Theme.fontFamily
                    font.pixelSize: 10
                    font.italic: true
                    color: Theme.colors.appTextColor
                }
            }
        }
    }
    Row {
        visible: root.showsEta
        topPadding: 11
        spacing: Defaults.spacing
        OrvelIcon {
            objectName: "parkingEtaIcon"
            // On the middle of the text: the row's middle lies lower by half its top padding.
            anchors.verticalCenter: distanceText.verticalCenter
            name: root.etaWalking ? "Walk_Icon" : "Car_Icon"
            // The walking figure from a destination stands upright; the car is wide.
            width: root.etaWalking ? 7 : 12
            height: root.etaWalking ? 13 : 10
            tint: Theme.colors.Parking_secondaryTextColor
            Accessible.ignored: true
        }
        SpacedText {
            id: distanceText
            objectName: "parkingEtaText"
            width: root.width - 12 - Defaults.spacing
            lineSpacing: 4
            text: root.etaText
            wrapMode: Text.WordWrap
            font: Theme.font(13, Font.Normal)
            color: Theme.colors.Parking_secondaryTextColor
        }
    }
}
