import QtQuick
import Orvel.Kit
import Orvel.AppMap

// The live map on the map screen, filling the window under everything else. It hands the map the
// store, the card events it sends on, the free space above the open card and the width of a card
// column at the left of a wide window; turns fetch failures into the update alert or the retry
// banner; opens the parking legend when the store asks; and logs the screen when it appears.
Item {
    id: root

    required property MapStore store
    property QtObject viewState: null
    property real availableTopSpace: 0
    property real cardColumnWidth: 0
    readonly property alias representable: map

    // Every camera change (the dashboard collapses on it).
    signal regionChanging()

    // The screen's update pass: the camera re-frames the selection even for an unchanged value.
    function hostUpdated() { map.hostUpdated(); }

    MapViewRepresentable {
        id: map
        objectName: "mapRepresentable"
        anchors.fill: parent
        store: root.store
        viewState: root.viewState
        availableTopSpace: root.availableTopSpace
        cardColumnWidth: root.cardColumnWidth
        topEdgeClearance: Defaults.topEdgeClearance
        darkAppearance: Theme.dark
        showMapLogoAndAttribution: true
        accessibilityElementsHidden: true
        onRegionChanging: root.regionChanging()
    }

    MapChromeHost {
        id: host
        store: root.store
        // A retry withdraws the loading-error panel through the view state's events.
        viewState: root.viewState
    }

    onAvailableTopSpaceChanged: map.hostUpdated()
    Component.onCompleted: host.appeared()
}
