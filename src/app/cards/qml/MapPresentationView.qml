import QtQuick
import Orvel.Kit
import Orvel.AppMap
import Orvel.Cards
import Orvel.Parking
import Orvel.Planner

// The map screen, as the root container shows it once its start-up gate opens: the map and its
// card stack (MapScreenLayers) over the map's background colour, built as soon as the container
// hands over the card store (with its map store) and the card view state.
Item {
    id: root

    property CardPresentationStore cardStore: null
    property CardPresentationViewState viewState: null
    property CardPresentationStateCoordinator coordinator: null
    property QtObject actions: null
    // The on-screen keyboard's frame, for the cards that make room for it (none in a host without one).
    property KeyboardObserver keyboardObserver: null
    // The kind of journey the screen was made for; the app passes public transport.
    property int mapPresentationMode: JourneySearchType.JourneySearchType.publicTransport
    property bool showsMap: true
    // The screen's one carrier of the parking filter menu's Apply, handed to the home card (its one
    // listener), the side menu and the filter menu.
    property parkingFilterPresenter parkingFilterPresenter
    readonly property Item layers: content.item

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.mapAreaBackground
    }
    Loader {
        id: content
        anchors.fill: parent
        focus: true
        active: root.cardStore !== null && root.cardStore.mapStore !== null && root.viewState !== null
        sourceComponent: MapScreenLayers {
            cardStore: root.cardStore
            viewState: root.viewState
            coordinator: root.coordinator
            actions: root.actions
            showsMap: root.showsMap
            keyboardObserver: root.keyboardObserver
            parkingFilterPresenter: root.parkingFilterPresenter
        }
    }
}
