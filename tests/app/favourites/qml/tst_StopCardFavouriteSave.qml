import QtQuick
import QtTest
import Orvel.Kit
import Orvel.Stops
import Orvel.FavouritesTest

// A stop starred from its card whose upload fails: the card says so with a retry, the retry
// uploads again, and the line goes once the upload is accepted.
TestCase {
    id: test
    name: "StopCardFavouriteSave"
    when: windowShown
    visible: true
    width: 430
    height: 900

    Component {
        id: cardComponent
        PointOfInterestDetailsCardView {
            width: 430
            height: 900
            topPadding: 0
        }
    }

    function test_failedSaveShowsOnTheCardWithARetry() {
        const support = FavouritesViewTestSupport;
        const card = createTemporaryObject(cardComponent, test, {
            store: support.openStopCard(), favouriteManager: support.manager() });
        const problem = findChild(card, "stopFavouritesProblem");
        verify(problem !== null);
        compare(problem.visible, false, "nothing to say before a save failed");

        support.starStop();
        const uploads = support.uploads;
        support.failUpload();
        tryCompare(problem, "visible", true);
        verify(problem.text !== "");
        verify(problem.height > 0);

        const retry = findChild(card, "stopFavouritesRetry");
        // The line hangs below the stop's header. Until the header has laid out its rows it has no
        // height, and the line sits at the top of the card under the favourite button, which would
        // take the click: wait for the header first.
        const header = findChild(card, "stopHeader");
        tryVerify(() => header.height > 0, 5000, "the header is laid out");
        for (let a = retry; a; a = a.parent)
            waitForItemPolished(a);
        const star = findChild(card, "stopFavouriteButton");
        verify(retry.mapToItem(card, 0, 0).y >= star.mapToItem(card, 0, star.height).y,
               "the retry is clear of the star");
        mouseClick(retry);
        support.settle();
        compare(support.uploads, uploads + 1, "the retry uploads the favourites again");
        support.answerUpload();
        tryCompare(problem, "visible", false);

        // The keyboard reaches the retry too.
        support.starStop();
        support.failUpload();
        tryCompare(problem, "visible", true);
        retry.forceActiveFocus();
        keyClick(Qt.Key_Space);
        support.settle();
        compare(support.uploads, uploads + 3);
        support.answerUpload();
        tryCompare(problem, "visible", false);
    }
}
