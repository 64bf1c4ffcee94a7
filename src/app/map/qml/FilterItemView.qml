import QtQuick
import Orvel.Kit
import Orvel.AppMap

// One filter chip of the map's filter bar: a pill with an icon and a title that shows whether
// its filter is the map's active filter and, when pressed, makes it the active filter (the last
// chosen filter first, then the active one). Two chips share the bar's width less 30 points;
// three or more take a third of it, at least 140 points.
ChromeButton {
    id: root

    required property int filterItem
    required property MapStore store
    required property int totalFilters
    // The width the bar spans.
    required property real barWidth

    readonly property bool selected: face.selected
    readonly property color fill: face.fill
    readonly property color foreground: face.foreground
    readonly property color outline: face.outline

    width: MapChrome.chipWidth(barWidth, totalFilters)
    height: 36
    radius: 18
    // The bar draws the ring over its fade.
    showsFocusRing: false
    accessibleName: face.title
    Accessible.checkable: true
    Accessible.checked: selected

    onClicked: {
        root.store.lastFilterActive = root.filterItem;
        root.store.filterActive = root.filterItem;
    }

    FilterChipFace {
        id: face
        anchors.fill: parent
        filterItem: root.filterItem
        store: root.store
    }
}
