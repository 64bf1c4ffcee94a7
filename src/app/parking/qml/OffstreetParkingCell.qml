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
            Item {
                width: parent.width - 6
                height: nameText.implicitHeight
                Text {
                    id: nameText
                    // Named after the car park, so a scripted session can bring its row into view.
                    objectName: "parkingRowName_" + root.name
                    width: parent.width - priceLabel.implicitWidth - 8
                    elide: Text.ElideRight
                    text: root.name
                    font: Theme.font(16, Font.Medium)
                    color: Theme.colors.appTextColor
                }
                Text {
                    id: priceLabel
                    anchors.right: parent.right
                    text: root.priceText
                    font: Theme.font(16, Font.Normal)
                    color: Theme.colors.appTextColor
                }
            }
            Text {
                visible: root.showsAddress && root.address !== ""
                width: parent.width - 6
                wrapMode: Text.WordWrap
                text: root.address
                font: Theme.font(14, Font.Normal)
                color: Theme.colors.appTextColor
            }
            Item {
                width: parent.width - 6
                height: Math.max(hours.implicitHeight, eta.implicitHeight)
                Row {
                    id: hours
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
                Row {
                    id: eta
                    visible: root.showsEta
                    anchors.right: parent.right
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
