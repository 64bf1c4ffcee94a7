import QtQuick
import Orvel.Kit
import Orvel.AppMap

// The parking time picker's place over the map: the app dimmed behind a sheet that chooses
// between the arriving and the leaving time, and its done button. The working choice lives as
// long as the sheet.
Item {
    id: root

    // The working copy: 0 arriving, 1 leaving.
    property int selection: 0

    signal done()

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.5
        MouseArea { anchors.fill: parent }
    }
    DockedCardView {
        anchors.fill: parent
        topPadding: parent.height - 240

        Column {
            width: parent.width
            topPadding: 24
            spacing: 16

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                Repeater {
                    model: ["time_picker_arriving", "time_picker_leaving"]
                    ChromeButton {
                        required property string modelData
                        required property int index
                        objectName: "selection_" + index
                        width: 150
                        height: 36
                        radius: 18
                        accessibleName: MapChrome.text(modelData)
                        Accessible.checked: root.selection === index
                        onClicked: root.selection = index
                        Rectangle {
                            anchors.fill: parent
                            radius: 18
                            color: root.selection === parent.index ? Theme.colors.appTextColor : Theme.colors.searchbarBackground
                        }
                        Text {
                            anchors.centerIn: parent
                            text: MapChrome.text(parent.modelData)
                            font: Theme.font(15, Font.DemiBold)
                            color: root.selection === parent.index ? Theme.colors.appSystemBackground : Theme.colors.appTextColor
                        }
                    }
                }
            }
            ChromeButton {
                objectName: "doneButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 200
                height: 44
                accessibleName: MapChrome.text("shared_done")
                onClicked: root.done()
                Rectangle { anchors.fill: parent; radius: 22; color: Theme.colors.highlightLinkColor }
                Text {
                    anchors.centerIn: parent
                    text: MapChrome.text("shared_done")
                    font: Theme.font(15, Font.DemiBold)
                    color: "white"
                }
            }
        }
    }
}
