import QtQuick

// Measures the view it is placed in: put it inside the view to measure (it fills its parent) and
// it reports that view's size through `updateValue` on every change, the first layout included.
Item {
    id: root

    readonly property size measuredSize: Qt.size(width, height)
    signal updateValue(size value)

    anchors.fill: parent
    onMeasuredSizeChanged: root.updateValue(root.measuredSize)
}
