import QtQuick
import QtTest
import Orvel.Kit
import Orvel.AppMap
import Orvel.Cards
import Orvel.Planner
import Orvel.MapScreenTest

// The planner's place search hands the pick over to the map: "Find on map" opens the choose-on-map
// overlay, "View on map" the results on the map, each closing the planner; the overlay's back
// button returns through the screen's back-to-search action.
TestCase {
    id: test
    name: "PlannerFindOnMap"
    width: 430
    height: 844
    visible: true
    when: windowShown

    readonly property var support: MapScreenTestSupport
    readonly property var vs: MapScreenTestSupport.viewState

    Component {
        id: screenComponent
        MapPresentationView {
            width: 430
            height: 844
            cardStore: MapScreenTestSupport.cardStore
            viewState: MapScreenTestSupport.viewState
            showsMap: false
        }
    }

    Component {
        id: recordingActions
        QtObject {
            property var calls: []
            function backToDestinationOrJourneySearch() { calls.push("backToDestinationOrJourneySearch"); }
        }
    }

    function cleanup() {
        for (const f of ["journeySearchViewPresented", "findingOnMapPresented", "searchItemsOnMapPresented"])
            vs[f] = false;
        vs.dashboardCardPresented = true;
        support.clearCards();
    }

    // The planner open with its place search for the origin.
    function openPlaceSearch(actions) {
        support.makeJourneySearch();
        const screen = createTemporaryObject(screenComponent, test, {actions: actions});
        verify(screen);
        tryVerify(() => support.cardLayersIn(screen), 5000, "the card layers are in");
        vs.dashboardCardPresented = false;
        vs.journeySearchViewPresented = true;
        let planner = null;
        tryVerify(() => (planner = findChild(screen, "journeySearchView")) !== null);
        planner.store.presentSearch(JourneySearchStore.SearchResultFor.from);
        let search = null;
        tryVerify(() => (search = findChild(planner, "plannerPlaceSearch")) !== null);
        return {screen: screen, planner: planner, search: search};
    }

    function test_findOnMapFromTheOriginAndBack() {
        const actions = createTemporaryObject(recordingActions, test);
        const opened = openPlaceSearch(actions);
        const store = opened.planner.store;
        compare(store.searchResultFor, JourneySearchStore.SearchResultFor.from);
        // The list makes its footer when it is first laid out.
        let button = null;
        tryVerify(() => (button = findChild(opened.search, "findOnMapButton")) !== null && button.visible);
        mouseClick(button);
        verify(vs.findingOnMapPresented);
        verify(!vs.journeySearchViewPresented);
        verify(!store.isSearchPresented);

        let layer = null;
        tryVerify(() => (layer = findChild(opened.screen, "findingOnMapLayer")) !== null
                  && layer.item !== null);
        layer.item.backTapped();
        compare(actions.calls, ["backToDestinationOrJourneySearch"]);
    }

    function test_viewOnMapHandsTheResultsToTheMap() {
        const opened = openPlaceSearch(createTemporaryObject(recordingActions, test));
        opened.search.controller.viewOnMap();
        verify(vs.searchItemsOnMapPresented);
        verify(!vs.findingOnMapPresented);
        verify(!vs.journeySearchViewPresented);
        verify(!opened.planner.store.isSearchPresented);
    }
}
