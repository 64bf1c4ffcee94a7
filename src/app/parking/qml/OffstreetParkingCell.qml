import QtQuick
import Orvel.Kit
import Orvel.Parking
import Orvel.AppMap

// One car park of the dashboard's list: name and price for the window, address, the hours line
// and the distance line.
ChromeButton {
    id: root

    required property string name
    required property string address
    required property bool showsAddress
    required property string priceText
    required property bool hasHours
    required property string statusKey
    required property string hoursText
    required property string etaText
    required property bool etaWalking
    required property bool showsEta

    signal tapped()

    height: content.implicitHeight + 21
    radius: 4
    // The row spans its column from edge to edge: its ring lies on its own edge, so neither the
    // window's edge nor the list's clip cuts it.
    focusRingInset: 3
    accessibleName: root.name
    onClicked: root.tapped()

    Row {
        id: content
        x: 16
        y: 10
        width: root.width - 38
        OrvelIcon { name: "map_filter_parking_icon"; size: 22; y: -2; tint: Theme.colors.appTextColor }
        Column {
            width: parent.width - 22
            leftPadding: 6
            spacing: 5
            // A long name wraps; the price keeps to the row's end, level with the name's middle.
            Item {
                width: parent.width - 6
                height: Math.max(nameText.height, priceLabel.implicitHeight)
                SpacedText {
                    id: nameText
                    // Named after the car park, so a scripted session can bring its row into view.
                    objectName: "parkingRowName_" + root.name
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - priceLabel.implicitWidth - 8
                    wrapMode: Text.WordWrap
                    text: root.name
                    font: Theme.font(16, Font.Medium)
                    color: Theme.colors.appTextColor
                }
                Text {
                    id: priceLabel
                    objectName: "parkingRowPrice"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.priceText
                    font: Theme.font(16, Font.Normal)
                    color: Theme.colors.appTextColor
                }
            }
            // The address over the hours line, and the distance line at the end, level with the
            // bottom of the two.
            Item {
                width: parent.width - 6
                height: Math.max(details.implicitHeight, eta.implicitHeight)
                Column {
                    id: details
                    width: parent.width - (eta.visible ? eta.implicitWidth + 8 : 0)
                    spacing: 5
                    SpacedText {
                        objectName: "parkingRowAddress"
                        visible: root.showsAddress && root.address !== ""
                        width: parent.width
                        lineSpacing: 7
                        wrapMode: Text.WordWrap
                        text: root.address
                        font: Theme.font(14, Font.Normal)
                        color: Theme.colors.appTextColor
                    }
                    Row {
                        objectName: "parkingRowHours"
                        topPadding: 3
                        Text {
                            objectName: "parkingRowHoursNotAvailable"
                            visible: !root.hasHours
                            text: Strings.text("parking_time_not_available")
                            font: Theme.font(12, Font.Normal)
                            color: Theme.colors.Parking_secondaryTextColor
                        }
                        OpenStatusText {
                            visible: root.hasHours
                            statusKey: root.statusKey
                            font: Theme.font(12, Font.Normal)
                        }
                        Text {
                            visible: root.hasHours
                            text: root.hoursText
                            font: Theme.font(12, Font.Normal)
                            color: Theme.colors.appTextColor
                        }
                    }
                }
                Row {
                    id: eta
                    visible: root.showsEta
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    spacing: 4
                    OrvelIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: root.etaWalking ? "Walk_Icon" : "Car_Icon"
                        width: root.etaWalking ? 7 : 12
                        height: root.etaWalking ? 13 : 10
                        tint: Theme.colors.Parking_secondaryTextColor
                    }
                    Text {
                        text: root.etaText
                        font: Theme.font(14, Font.Normal)
                        color: Theme.colors.secondaryAppTextColor
                    }
                }
            }
        }
    }
    DividerLine {
        anchors.bottom: parent.bottom
        width: parent.width
        color: Theme.colors.Parking_lineSeparateColor
    }
}
