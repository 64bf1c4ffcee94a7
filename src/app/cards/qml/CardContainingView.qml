import QtQuick

// Spans the whole screen without drawing anything and pins its content to the bottom edge, or to
// the top edge when `alignBottom` is false; the content is centred across.
Item {
    id: root

    property bool alignBottom: true
    default property alias content: holder.data

    Item {
        id: holder
        anchors.horizontalCenter: parent.horizontalCenter
        width: childrenRect.width
        height: childrenRect.height
        y: root.alignBottom ? root.height - height : 0
    }
}
