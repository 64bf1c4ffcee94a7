import QtQuick
import Orvel.Kit
import Orvel.AppMap
import Orvel.Search

// One place of the search sheet's lists: the kind icon in a small circle with the distance under
// it, the name and (when the place has one) the address beside it, and a divider under the row.
// Pressable with the mouse, and with Enter or Space when it has the keyboard (a list's current
// row takes the focus, and its ring, while the list has the keyboard).
Item {
    id: root

    required property string name
    required property string address
    required property bool hasAddress
    required property string distance
    // The place's SearchDestinationListModel.Kind.
    required property int kind
    readonly property bool isAirport: kind === SearchDestinationListModel.Kind.Airport
    readonly property bool isTrain: kind === SearchDestinationListModel.Kind.Train

    signal clicked()

    implicitHeight: row.implicitHeight + 2 * 16 + 1
    Accessible.role: Accessible.Button
    Accessible.name: root.hasAddress ? root.name + ", " + root.address : root.name

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            root.clicked();
            event.accepted = true;
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.appTextColor
        opacity: mouse.pressed ? 0.08 : (mouse.containsMouse ? 0.04 : 0)
    }

    Row {
        id: row
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 16

        Column {
            width: 50
            spacing: 3
            anchors.verticalCenter: parent.verticalCenter

            Rectangle {
                objectName: "kindCircle"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 22
                height: 22
                radius: 11
                color: root.isAirport ? Theme.colors.Transport_airport
                     : root.isTrain ? Theme.colors.Transport_trainStation
                     : Theme.colors.Map_Search_distanceIconBg
                border.width: 1
                border.color: "white"
                OrvelIcon {
                    anchors.centerIn: parent
                    size: 11
                    name: root.isAirport ? "Airport_Icon" : root.isTrain ? "Train_Icon" : "ic_location_search"
                    tint: root.kind === SearchDestinationListModel.Kind.Location ? Theme.colors.blue : "white"
                }
            }
            Text {
                objectName: "distanceText"
                width: 50
                horizontalAlignment: Text.AlignHCenter
                text: root.distance
                font: Theme.font(12, Font.Normal)
                color: Theme.colors.secondaryAppTextColor
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 6
                elide: Text.ElideRight
                Accessible.name: root.distance === ""
                                 ? "" : root.distance + " " + Strings.text("accessibility_distance_away")
            }
        }
        Column {
            width: row.width - 50 - 16
            spacing: 2
            anchors.verticalCenter: parent.verticalCenter

            Text {
                width: parent.width
                text: root.name
                font: Theme.font(17, Font.Normal)
                color: Theme.colors.appTextColor
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            SpacedText {
                objectName: "rowAddress"
                visible: root.hasAddress
                width: parent.width
                text: root.address
                font: Theme.font(15, Font.Normal)
                color: Theme.colors.secondaryAppTextColor
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.colors.secondaryAppTextColor
        opacity: 0.2
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }

    FocusRing {
        anchors.fill: parent
        anchors.margins: 2
        visible: root.activeFocus && Theme.keyboardFocusVisible
    }
}
