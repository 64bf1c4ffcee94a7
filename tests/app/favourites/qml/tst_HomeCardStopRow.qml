import QtQuick
import QtTest
import Orvel.Kit
import Orvel.Favourites
import Orvel.FavouritesTest

// A favourite stop on the home card shows its next departure as the departures' own row in
// quick-preview mode: the early or late line, the countdown, and the dimming once departed, and a
// tap on it hands the stop back.
TestCase {
    id: test
    name: "HomeCardStopRow"
    when: windowShown
    visible: true
    width: 430
    height: 600

    Component {
        id: rowComponent
        DashboardFavouriteRouteView {
            width: 398
            manager: FavouritesViewTestSupport.manager()
            index: 0
        }
    }
    SignalSpy { id: selections; signalName: "selectFavouritePOIItem" }

    function test_theSharedDepartureRowWithItsLateLineAndDepartedDimming() {
        FavouritesViewTestSupport.favouriteStopWithDeparture(5, 3);
        const row = createTemporaryObject(rowComponent, test);
        selections.clear();
        selections.target = row;
        const departure = findChild(row, "favouriteStopDeparture");
        tryCompare(departure, "visible", true);
        compare(departure.isInQuickPreviewMode, true);
        compare(findChild(row, "favouriteStopPlaceholder").visible, false);
        // A chip may take the card's width (the row's and its two 16 insets) less 132.
        compare(findChild(row, "favouriteRouteCapsule").maxWidth, 398 + 32 - 132);
        const late = findChild(departure, "scheduleLine");
        compare(late.visible, true, "three minutes late says so");
        compare(departure.departed, false);
        compare(findChild(departure, "countdownTitle").text, "5", "five and a half minutes to go");

        mouseClick(departure);
        compare(selections.count, 1);
        compare(selections.signalArguments[0][0], 0);

        // A departure already gone: the row dims under its tint and still hands the stop back.
        FavouritesViewTestSupport.favouriteStopWithDeparture(-2, 0);
        const gone = createTemporaryObject(rowComponent, test);
        selections.clear();
        selections.target = gone;
        const departed = findChild(gone, "favouriteStopDeparture");
        tryCompare(departed, "visible", true);
        tryCompare(departed, "departed", true);
        compare(departed.opacity, 0.7, "a departed row dims");
        compare(findChild(departed, "departedTint").visible, true);
        compare(findChild(departed, "scheduleLine").visible, false, "on time: no early or late line");
        mouseClick(departed);
        compare(selections.count, 1, "in quick preview a departed row still hands the stop back");
    }
}
