import QtQuick
import QtTest
import Orvel.Kit
import Orvel.AppMap
import Orvel.Cards
import Orvel.Planner
import Orvel.MapScreenTest

// The map screen's sheets over the platform's on-screen keyboard: the screen hands its observer to
// each; with the field focused the keyboard shows, and the field and the sheet's bottom control
// stay above it, the sheet moved by no more than the keyboard's part over the window (the keyboard
// spans the screen's foot, which may reach far beyond the window); with the keyboard gone the sheet
// lies as it did before. What is typed on the keyboard into the feedback comment stays in sight.
Item {
    id: host
    width: 430
    height: 900

    readonly property var support: MapScreenTestSupport
    readonly property var vs: MapScreenTestSupport.viewState

    Component {
        id: screenComponent
        MapPresentationView {
            width: host.width
            height: host.height
            cardStore: MapScreenTestSupport.cardStore
            viewState: MapScreenTestSupport.viewState
            coordinator: MapScreenTestSupport.coordinator
            actions: MapScreenTestSupport.actions
            keyboardObserver: MapScreenTestSupport.keyboardObserver()
            showsMap: false
        }
    }

    // Takes the keyboard away from the field, as a click elsewhere does: the on-screen keyboard goes.
    Component {
        id: keyTaker
        Item { focus: true }
    }

    TestCase {
        name: "SheetsOverKeyboard"
        when: windowShown

        function initTestCase() {
            support.offerFeedbackReasons();
        }

        // Where the window stood before a test moved it.
        property var movedFrom: null

        function cleanup() {
            host.width = 430;
            host.height = 900;
            if (movedFrom) {
                host.Window.window.x = movedFrom.x;
                host.Window.window.y = movedFrom.y;
                movedFrom = null;
            }
            for (const f of ["searchDestinationViewPresented", "journeySearchViewPresented",
                             "endOfTripFeedbackPresented", "editFavoutiteItemCardPresented"])
                vs[f] = false;
            vs.dashboardCardPresented = true;
            support.clearCards();
        }

        // The item's span in the window's coordinates.
        function spanOf(item) {
            const at = item.mapToItem(null, 0, 0);
            return { top: at.y, bottom: at.y + item.height };
        }

        // Where an item rests: read once a drawn frame leaves it where it was (a sheet coming in or
        // moving still moves on every frame, however slowly frames come on a loaded machine).
        function restingSpan(item) {
            let last = spanOf(item);
            for (let frames = 0; frames < 600; ++frames) {
                waitForRendering(item, 1000);
                const now = spanOf(item);
                if (now.top === last.top && now.bottom === last.bottom)
                    return now;
                last = now;
            }
            fail("the item never comes to rest");
        }

        function layerItem(screen, name) {
            let layer = null;
            tryVerify(() => (layer = findChild(screen, name)) !== null && layer.item !== null, 5000, name);
            return layer.item;
        }

        function find(within, name) {
            let item = null;
            tryVerify(() => (item = findChild(within, name)) !== null && item.visible, 5000, name);
            return item;
        }

        // The reasons with the comment box open. Their header stays whole in the window over the
        // keyboard: the reasons scroll under it, and the comment with Submit stays in the scrolling
        // part's sight. The comment runs past the box's third line: the box keeps its height and
        // scrolls, so the line being typed stays in its sight.
        function openFeedbackReasons(screen) {
            vs.endOfTripFeedbackPresented = true;
            const feedback = layerItem(screen, "feedbackLayer");
            feedback.showReasons = true;
            feedback.submissionViewOffSet = 0;
            // The last reason takes a comment.
            mouseClick(find(feedback, "feedbackReason1"));
            return { field: find(feedback, "feedbackOtherBox"),
                     editor: find(feedback, "feedbackOtherText"),
                     bottom: find(feedback, "feedbackSubmit"),
                     rests: find(feedback, "feedbackReasonsPanel"),
                     header: [find(feedback, "feedbackTitle"), find(feedback, "feedbackMessage")],
                     seenIn: find(feedback, "feedbackReasonsScroll"),
                     lineSeenIn: find(feedback, "feedbackOtherScroll"), minimumLines: 4,
                     typed: "late bus on the bridge so we went round by the river where the path was "
                            + "dark and narrow and then back up the hill past the school to the station "
                            + "where the lift was out so we carried the bikes up the stairs to the platform" };
        }

        // Each sheet: how it opens, its field (what is typed into) and the control at its bottom.
        function test_sheet_data() {
            return [
                { tag: "destination search", open: screen => {
                    vs.requestSearchDestinationView();
                    support.runPending();
                    support.answerSearch(30);
                    const sheet = find(layerItem(screen, "searchLayer"), "searchDestinationView");
                    return { field: find(sheet, "searchDestinationBar"),
                             bottom: find(sheet, "searchResultsList"), editsAsItComes: true };
                } },
                { tag: "planner's place search", open: screen => {
                    support.makeJourneySearch();
                    vs.dashboardCardPresented = false;
                    vs.journeySearchViewPresented = true;
                    const planner = find(screen, "journeySearchView");
                    planner.store.presentSearch(JourneySearchStore.SearchResultFor.to);
                    const sheet = find(planner, "plannerPlaceSearch");
                    return { field: find(sheet, "searchDestinationBar"),
                             bottom: find(sheet, "searchResultsList"), editsAsItComes: true };
                } },
                { tag: "feedback reasons", open: openFeedbackReasons },
                { tag: "feedback reasons in a wide window", open: openFeedbackReasons,
                  window: Qt.size(1280, 800) },
                { tag: "feedback reasons in a 1000 x 650 window", open: openFeedbackReasons,
                  window: Qt.size(1000, 650) },
                { tag: "favourite card", open: screen => {
                    support.pickPlace("Market");
                    vs.editFavoutiteItemCardPresented = true;
                    const card = layerItem(screen, "editFavouriteLayer");
                    mouseClick(find(card, "favouriteType_other"));
                    return { field: find(card, "nicknameField"), bottom: find(card, "editFavouriteSave"),
                             gap: 127 };
                } }
            ];
        }

        // The window at `size`, at the screen's corner, so that it fits on a screen of its own size.
        // In a function of its own: Qt 6.4's engine can crash collecting garbage in a compiled
        // function (the test, from its fourth row) that writes a property whose change runs
        // bindings and then enters a block whose constants a closure captures.
        function placeWindow(size) {
            if (Screen.width < size.width || Screen.height < size.height)
                skip("the window needs a screen as large as itself");
            const window = host.Window.window;
            movedFrom = Qt.point(window.x, window.y);
            window.x = 0;
            window.y = 0;
            host.width = size.width;
            host.height = size.height;
            tryVerify(() => window.width === size.width && window.height === size.height
                      && window.x === 0 && window.y === 0, 5000, "the window is " + size);
        }

        function test_sheet(data) {
            if (data.window)
                placeWindow(data.window);
            const observer = support.keyboardObserver();
            const screen = createTemporaryObject(screenComponent, host);
            tryVerify(() => support.cardLayersIn(screen), 5000, "the card layers are in");
            const sheet = data.open(screen);
            const field = sheet.field;
            const bottom = sheet.bottom;
            // A search puts its field in edit a moment after it shows, and the keyboard comes with it:
            // it is sent away before reading where the field and the bottom control rest without one.
            if (sheet.editsAsItComes)
                tryVerify(() => Qt.inputMethod.visible, 5000,
                          "the search puts its field in edit as it comes");
            const taker = createTemporaryObject(keyTaker, host);
            taker.forceActiveFocus();
            tryVerify(() => !Qt.inputMethod.visible && observer.keyboardRect.height <= 0, 5000,
                      "no keyboard");
            const before = { field: restingSpan(field), bottom: restingSpan(bottom) };
            verify(before.bottom.bottom > host.height - 300, "the bottom control sits low in the window");

            mouseClick(field);
            tryVerify(() => Qt.inputMethod.visible, 5000, "the on-screen keyboard shows");
            tryVerify(() => observer.keyboardRect.height > 0, 5000,
                      "the observer tells the keyboard's frame");
            const frame = observer.keyboardRect;
            verify(frame.y < host.height, "the keyboard covers the bottom of the window");
            // The observer tells the keyboard's part over the window: it ends at the window's foot.
            compare(frame.x, 0);
            compare(frame.width, host.width);
            compare(frame.y + frame.height, host.height, "the frame is cut to the window");
            const gap = sheet.gap || 0;
            tryVerify(() => spanOf(field).bottom + gap <= frame.y, 5000, "the field is above the keyboard");
            // A sheet whose lower part scrolls shows its bottom control in view where it fits (below).
            if (!sheet.seenIn)
                tryVerify(() => spanOf(bottom).bottom <= frame.y, 5000,
                          "the bottom control is above the keyboard");
            verify(spanOf(field).top >= 0, "the field is in the window");
            // Texts at the top of the sheet are whole in the window and in the sheet's view.
            for (const text of sheet.header || []) {
                tryVerify(() => spanOf(text).top >= 0 && spanOf(text).top >= spanOf(sheet.rests).top
                          && spanOf(text).bottom <= frame.y, 5000,
                          text.objectName + " is whole in the window above the keyboard, at "
                          + spanOf(text).top + " to " + spanOf(text).bottom);
            }
            // The sheet keeps to the room over the keyboard, all of it: a padded sheet rests on the
            // keyboard, a lifted card moves its field just clear of it.
            if (gap) {
                const lifted = Math.min(frame.y, before.field.bottom + gap);
                tryVerify(() => Math.abs(spanOf(field).bottom + gap - lifted) <= 1, 5000,
                          "the card lifts its field just clear of the keyboard");
            } else {
                tryVerify(() => Math.abs(spanOf(sheet.rests || bottom).bottom - frame.y) <= 1, 5000,
                          "the sheet rests on the keyboard");
            }

            // Typed on the on-screen keyboard, the text shows in the field, which lies whole in the
            // part of the sheet that is seen, above the keyboard; so does the bottom control, when
            // the two fit there together.
            if (sheet.typed) {
                const editor = sheet.editor || field;
                const fieldHeight = field.height;
                verify(support.typeOnKeyboard(sheet.typed), "the keyboard shows the keys");
                tryVerify(() => editor.text.toLowerCase() === sheet.typed, 5000,
                          "the keys reach the field: " + editor.text);
                if (sheet.minimumLines)
                    verify(editor.lineCount >= sheet.minimumLines, "the text takes " + editor.lineCount + " lines");
                compare(field.height, fieldHeight, "the field keeps its height");
                const seen = () => {
                    const view = spanOf(sheet.seenIn);
                    return { top: view.top, bottom: Math.min(view.bottom, frame.y) };
                };
                const line = () => {
                    const at = editor.mapToItem(null, editor.cursorRectangle.x, editor.cursorRectangle.y);
                    return { top: at.y, bottom: at.y + editor.cursorRectangle.height };
                };
                const lineSeen = () => {
                    const inner = sheet.lineSeenIn ? spanOf(sheet.lineSeenIn) : seen();
                    return line().top >= Math.max(seen().top, inner.top)
                           && line().bottom <= Math.min(seen().bottom, inner.bottom);
                };
                const within = span => span.top >= seen().top && span.bottom <= seen().bottom;
                tryVerify(() => lineSeen() && within(spanOf(field)), 5000,
                          "the typed line and its field are seen, at " + line().top + " to " + line().bottom
                          + " in " + seen().top + " to " + seen().bottom);
                const together = spanOf(bottom).bottom - spanOf(field).top;
                if (together <= seen().bottom - seen().top)
                    tryVerify(() => within(spanOf(bottom)), 5000, "the bottom control is seen with the field");
            }

            taker.forceActiveFocus();
            tryVerify(() => !Qt.inputMethod.visible, 5000, "the keyboard hides");
            tryCompare(observer, "keyboardRect", Qt.rect(0, 0, 0, 0), 5000);
            // Within a hundredth of a point: a panel sized by the sum of its texts' fractional
            // heights can come back a rounding residue (1e-13) away from where it was.
            const near = (a, b) => Math.abs(a - b) < 0.01;
            tryVerify(() => near(spanOf(bottom).bottom, before.bottom.bottom)
                      && near(spanOf(field).top, before.field.top),
                      5000, "the sheet lies as before");
        }

        // The keyboard draws its keys, and the window's picture shows them over the part of the
        // window they cover: the letters' glyphs, not only the keys' frames.
        function test_theKeyboardDrawsItsKeys() {
            const screen = createTemporaryObject(screenComponent, host);
            tryVerify(() => support.cardLayersIn(screen), 5000, "the card layers are in");
            vs.requestSearchDestinationView();
            support.runPending();
            const sheet = find(layerItem(screen, "searchLayer"), "searchDestinationView");
            mouseClick(find(sheet, "searchDestinationBar"));
            tryVerify(() => Qt.inputMethod.visible, 5000, "the on-screen keyboard shows");
            tryVerify(() => support.keyboardGlyphsSeenOver(sheet) >= 3, 5000, "the keys' glyphs are drawn");
        }
    }
}
