import QtQuick

// Our mark: a route ring with a travelling dot and a stop, on a translucent rounded tile.
Item {
    id: root

    property real size: 96
    property real ringProgress: 1      // 0..1: how far the dot has travelled round the ring
    property color tint: "white"

    implicitWidth: size
    implicitHeight: size

    Rectangle {
        anchors.fill: parent
        radius: root.size * 0.28
        color: Qt.rgba(1, 1, 1, 0.14)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.22)
    }
    Rectangle {
        id: ring
        anchors.centerIn: parent
        width: root.size * 0.56
        height: width
        radius: width / 2
        color: "transparent"
        border.width: root.size * 0.075
        border.color: root.tint
    }
    Item {
        anchors.fill: ring
        rotation: -90 + 360 * root.ringProgress
        Rectangle {
            width: root.size * 0.17
            height: width
            radius: width / 2
            x: parent.width - width / 2 - ring.border.width / 2
            y: (parent.height - height) / 2
            color: "#FFC857"
            border.width: root.size * 0.03
            border.color: root.tint
        }
    }
    Rectangle {
        anchors.centerIn: parent
        width: root.size * 0.12
        height: width
        radius: width / 2
        color: root.tint
    }
}
