import QtQuick
import QtTest
import Orvel.Search
import Orvel.FavouritesTest

// A place starred whose upload fails: its card still shows the star (the change stays and goes
// up with the next one) and says the save failed, with a retry that uploads again; the line goes
// once an upload is accepted.
TestCase {
    id: test
    name: "PlaceCardFavouriteSave"
    when: windowShown
    visible: true
    width: 430
    height: 900

    Component {
        id: cardComponent
        PlaceDetailCardBody {
            width: 430
        }
    }

    function test_failedSaveShowsOnThePlaceCardWithARetry() {
        const support = FavouritesViewTestSupport;
        const card = createTemporaryObject(cardComponent, test, { favouriteManager: support.manager() });
        support.showPlace(card.controller);
        const problem = findChild(card, "placeFavouritesProblem");
        verify(problem !== null);
        verify(findChild(card, "placeFavouriteButton").visible, "the card offers the star");
        compare(problem.visible, false, "nothing to say before a save failed");

        const uploads = support.uploads;
        for (let round = 0; round < 2; ++round) {
            support.starPlace();
            support.failUpload();
            verify(card.controller.isFavourited, "the starred place stays in the favourites");
            tryCompare(problem, "visible", true);
            verify(problem.text !== "");
            const retry = findChild(card, "placeFavouritesRetry");
            for (let a = retry; a; a = a.parent)
                waitForItemPolished(a);
            const route = findChild(card, "placeRouteButton");
            verify(retry.mapToItem(card, 0, retry.height).y <= route.mapToItem(card, 0, 0).y,
                   "the line stands above the route button");
            // The pointer the first time, the keyboard the second.
            if (round === 0) {
                mouseClick(retry);
            } else {
                retry.forceActiveFocus();
                keyClick(Qt.Key_Space);
            }
            support.settle();
            compare(support.uploads, uploads + 2 * round + 2, "the retry uploads the favourites again");
            support.answerUpload();
            tryCompare(problem, "visible", false);
        }
    }
}
