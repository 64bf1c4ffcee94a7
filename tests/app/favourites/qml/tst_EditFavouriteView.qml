import QtQuick
import QtTest
import QtQuick.Window
import "../../../support/LineSpacing.js" as LineSpacing
import Orvel.Kit
import Orvel.Favourites
import Orvel.FavouritesTest

// The favourite card as the traveller uses it: chips, nickname and buttons, for a place and a stop.
TestCase {
    id: test
    name: "EditFavouriteView"
    when: windowShown
    visible: true
    width: 430
    height: 900

    Component {
        id: cardComponent
        EditFavouriteView {
            width: 430
            height: 900
        }
    }

    // Looks through the visual tree, Repeater delegates and Flickable contents included.
    function findItem(item, name) {
        if (!item)
            return null;
        if (item.objectName === name)
            return item;
        const kids = item.children || [];
        for (let i = 0; i < kids.length; ++i) {
            const found = findItem(kids[i], name);
            if (found)
                return found;
        }
        if (item.contentItem && item.contentItem !== item)
            return findItem(item.contentItem, name);
        return null;
    }

    function open(controller) {
        const card = createTemporaryObject(cardComponent, test, { controller: controller });
        verify(card !== null);
        waitForRendering(card);
        return card;
    }

    // A title too long for the header wraps with 4 points between its lines; the panel's shadow
    // rises its radius of 17 above the panel, cast 4 upwards, and no farther.
    function test_theTitleWrapsAndTheShadowRisesAboveThePanel() {
        const card = open(FavouritesViewTestSupport.openPlace("Market"));
        const title = findItem(card, "editFavouriteTitle");
        title.text = "Royal Exhibition Building and Carlton Gardens, Nicholson Street";
        tryVerify(() => title.lineCount >= 2);
        compare(title.height, LineSpacing.wrappedHeight(title, 4));

        const panel = findItem(card, "editFavouriteCard");
        waitForRendering(card);
        const image = grabImage(card);
        const scale = image.width / card.width;
        const x = Math.round(panel.mapToItem(card, panel.width / 2, 0).x * scale);
        const top = panel.mapToItem(card, 0, 0).y;
        const tinted = y => image.pixel(x, Math.round(y * scale)).r < 0.99;
        verify(tinted(top - 4 - 17 + 0.5), "the shadow reaches 21 above the panel");
        verify(!tinted(top - 4 - 17 - 1), "and no farther");
    }

    // The header is the close button's height: 20 points of cross and 16 of touch area on each
    // side. The cross wears the feedback sheets' close colour, and a click closes the card, each
    // time it is opened.
    function test_theHeaderClosesWithTheFeedbackCloseButton() {
        for (let round = 1; round <= 2; ++round) {
            const card = open(FavouritesViewTestSupport.openPlace("Market"));
            const close = findItem(card, "editFavouriteClose");
            compare(close.width, 20 + 2 * 16);
            compare(close.height, 20 + 2 * 16);
            compare(close.parent.height, 52, "the header is 52 high");
            const cross = Array.from(close.children).find(child => child.name === "xmark.circle.fill");
            verify(cross !== undefined);
            verify(Qt.colorEqual(cross.tint, Theme.color("TurnByTurn.Feedback.close")));
            compare(close.mapToItem(card, close.width, 0).x, card.width, "its touch area reaches the edge");
            const before = FavouritesViewTestSupport.outcomes.length;
            mouseClick(close);
            compare(FavouritesViewTestSupport.outcomes.length, before + 1);
            compare(FavouritesViewTestSupport.outcomes[before], "back");
        }
    }

    // The card's wrapping texts keep their spacing between lines only: two lines stand two line
    // heights and one spacing high, one line a line height.
    function test_theCardsTextsSpaceTheirLines_data() {
        return [
            { tag: "address", stop: false, name: "editFavouriteAddress", spacing: 6 },
            { tag: "select lines", stop: true, name: "favouriteSelectLines", spacing: 2 },
            { tag: "instructions", stop: true, name: "favouriteSelectingInstructions", spacing: 4 },
        ];
    }
    function test_theCardsTextsSpaceTheirLines(data) {
        const card = open(data.stop ? FavouritesViewTestSupport.openStop()
                                    : FavouritesViewTestSupport.openPlace("Market"));
        const text = findItem(card, data.name);
        const padding = text.topPadding;
        text.text = "Royal Exhibition Building and Carlton Gardens, Nicholson Street, Carlton North";
        tryVerify(() => text.lineCount >= 2);
        compare(text.height, padding + LineSpacing.wrappedHeight(text, data.spacing));
        text.text = "Market";
        tryCompare(text, "lineCount", 1);
        compare(text.height, padding + LineSpacing.wrappedHeight(text, data.spacing));
    }

    function test_aNewPlaceOffersTheFreeTypesAndSavesWithANickname() {
        const controller = FavouritesViewTestSupport.openPlace("Market");
        const card = open(controller);
        verify(findItem(card, "favouriteType_work") !== null);
        compare(findItem(card, "favouriteType_home"), null, "home is held by another favourite");
        const nickname = findItem(card, "nicknameBlock");
        verify(nickname.visible);
        const save = findItem(card, "editFavouriteSave");
        verify(save.enabled);

        // Clearing the nickname disables saving an "other" place.
        mouseClick(findItem(card, "nicknameClear"));
        tryCompare(save, "enabled", false);
        // Work needs no nickname: the block goes and saving is possible again. The switch is
        // animated: the block fades out and the new outline comes in rather than at once.
        const workOutline = findItem(findItem(card, "favouriteType_work"), "favouriteTypeOutline");
        // The thin outline is half a point, one whole device pixel on a 1x screen.
        compare(workOutline.border.width, Math.max(0.5, 1 / Screen.devicePixelRatio));
        const unchosen = workOutline.border.color;
        mouseClick(findItem(card, "favouriteType_work"));
        verify(nickname.visible && nickname.opacity > 0, "the block fades out");
        verify(Qt.colorEqual(workOutline.border.color, unchosen), "the outline changes over the animation");
        tryVerify(() => workOutline.border.width === 1
                  && Qt.colorEqual(workOutline.border.color, Theme.colors.appTextColor));
        tryCompare(nickname, "visible", false);
        tryCompare(save, "enabled", true);
        const before = FavouritesViewTestSupport.uploads;
        mouseClick(save);
        tryCompare(FavouritesViewTestSupport, "uploads", before + 1);
        compare(FavouritesViewTestSupport.outcomes[FavouritesViewTestSupport.outcomes.length - 1], "select");
    }

    // The clear button empties the nickname and leaves the keyboard with the field, clicked or
    // reached with Tab from the field and pressed: what is typed next, in the window's own keys,
    // lands in the field and in the nickname. Twice in each card.
    function test_theNicknameKeepsTheKeyboardAfterAClear_data() {
        return [
            { tag: "a click", keys: [] },
            { tag: "Tab, then Space", keys: [Qt.Key_Tab, Qt.Key_Space] },
            { tag: "Tab, then Return", keys: [Qt.Key_Tab, Qt.Key_Return] },
            { tag: "Tab, then a click", keys: [Qt.Key_Tab] },
        ];
    }
    function test_theNicknameKeepsTheKeyboardAfterAClear(data) {
        const controller = FavouritesViewTestSupport.openPlace("Market");
        const card = open(controller);
        const field = findItem(card, "nicknameField");
        const clear = findItem(card, "nicknameClear");
        mouseClick(field);
        verify(field.activeFocus, "a click gives the field the keyboard");
        for (const word of ["gym", "pool"]) {
            for (const key of data.keys)
                keyClick(key);
            if (data.keys.length !== 2)
                mouseClick(clear);
            compare(field.text, "");
            verify(field.activeFocus, "the field has the keyboard after the clear, not "
                   + card.Window.activeFocusItem);
            for (const letter of word)
                keyClick(letter);
            compare(field.text, word);
            compare(controller.nickname.text, word);
        }
    }

    // Every type is offered: three chips show and the wheel, turned as a mouse wheel turns, brings
    // the last one ("Other") into view and no further; turned back it returns to the first.
    function test_theWheelScrollsTheTypeRowSideways() {
        FavouritesViewTestSupport.clearFavourites();
        const card = open(FavouritesViewTestSupport.openPlace("Market"));
        const scroller = findItem(card, "favouriteTypeScroller");
        const other = findItem(card, "favouriteType_other");
        verify(findItem(card, "favouriteType_home") !== null);
        const shown = () => {
            const left = other.mapToItem(scroller, 0, 0).x;
            return left >= 0 && left + other.width <= scroller.width + 0.5;
        };
        verify(!shown(), "the last type starts out of view");
        for (let i = 0; i < 10; ++i)
            mouseWheel(scroller, scroller.width / 2, scroller.height / 2, 0, -120);
        verify(shown(), "the wheel brings the last type into view");
        compare(scroller.contentX, scroller.contentWidth - scroller.width);
        for (let i = 0; i < 10; ++i)
            mouseWheel(scroller, scroller.width / 2, scroller.height / 2, 0, 120);
        compare(scroller.contentX, 0);
    }

    function test_aStopChoosesItsRoutesAndCancelLeavesTheFavouritesAlone() {
        const controller = FavouritesViewTestSupport.openStop();
        const card = open(controller);
        const band = findItem(card, "favouriteRouteChoice");
        verify(band.visible);
        compare(findItem(card, "nicknameBlock").visible, false);
        // The chips stand centred in their band of 44, which starts 12 under the text above it.
        const lines = findItem(card, "favouriteSelectLines");
        compare(band.mapToItem(lines, 0, 0).y, lines.height, "the band follows the text");
        for (const name of ["favouriteAllLines", "favouriteRoute_57"]) {
            const chip = findItem(card, name);
            compare(chip.mapToItem(band, 0, chip.height / 2).y, 12 + 44 / 2, name + " centred in the band");
        }
        // "All lines" wears the transport colour of a tram stop, not the text colour.
        const allLinesColour = findItem(card, "favouriteAllLinesCapsule").color;
        verify(Qt.colorEqual(allLinesColour, Theme.transportColor("tram_stop", Theme.dark)));
        verify(!Qt.colorEqual(allLinesColour, Theme.colors.appTextColor));
        // The route chips are the stop card's: their value says whether each is chosen.
        const route = findItem(card, "favouriteRoute_57");
        compare(route.Accessible.description, Strings.text("accessibility_filter"));
        mouseClick(route);
        compare(controller.allLines, false);
        compare(findItem(card, "favouriteRoute_57").Accessible.description,
                Strings.text("accessibility_selected"));
        mouseClick(findItem(card, "favouriteAllLines"));
        compare(controller.allLines, true);
        const before = FavouritesViewTestSupport.uploads;
        mouseClick(findItem(card, "editFavouriteDelete"));
        compare(FavouritesViewTestSupport.uploads, before + 1,
                "cancel goes through the manager, which uploads");
        compare(FavouritesViewTestSupport.outcomes[FavouritesViewTestSupport.outcomes.length - 1], "delete");
    }

    // After a save the controller goes while the card may still be on screen: the card reads a
    // blank state then, never the controller that has gone.
    function test_theCardOutlivesItsControllerWithoutErrors() {
        failOnWarning(/TypeError/);
        const card = open(FavouritesViewTestSupport.openStop());
        mouseClick(findItem(card, "editFavouriteSave"));
        card.controller = null;
        waitForRendering(card);
        compare(findItem(card, "favouriteRouteChoice").visible, false);
        mouseClick(findItem(card, "editFavouriteBack"));
    }
}
