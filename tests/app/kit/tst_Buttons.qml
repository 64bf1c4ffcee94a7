import QtQuick
import QtTest
import "../../support/LineSpacing.js" as LineSpacing
import Orvel.Kit

// TestCase itself is invisible: views are created in this visible host.
Item {
    id: host
    width: 430
    height: 900

    TestCase {
        id: test
        name: "Buttons"
        when: windowShown
        width: 430
        height: 300

        Component {
            id: button
            LargeRoundedButton {
                width: 320
                text: "Continue as guest"
                foregroundColor: "#ffffff"; foregroundColorDark: "#111111"
                backgroundColor: "#0a7c86"; backgroundColorDark: "#45c6ce"
                boarderColor: "#14213d"; boarderColorDark: "#f2f4f8"
            }
        }
        Component {
            id: corner
            RoundedCornerRectangle { width: 40; height: 40; radius: 10; color: "red" }
        }
        Component {
            id: error
            ErrorText { width: 300; text: "NO RESULTS" }
        }
        Component {
            id: spinner
            Rectangle {
                width: 60; height: 60; color: "black"
                property alias indicator: indicator
                ActivityIndicator { id: indicator; isAnimating: false; style: "large"; color: "#ff0000" }
            }
        }
        SignalSpy { id: clicks; signalName: "clicked" }

        function cleanup() { Theme.appearanceOverride = "light"; }

        function test_tapCallsTheActionAndSizeIsFixed() {
            const b = createTemporaryObject(button, host);
            clicks.clear(); clicks.target = b;
            mouseClick(b);
            compare(clicks.count, 1);
            compare(b.height, 44);
        }

        // Tab reaches each button with its ring, Enter, Return and Space press it; a disabled
        // button is passed over.
        function test_theKeyboardReachesAndPressesTheButton() {
            const first = createTemporaryObject(button, host, { y: 0 });
            const second = createTemporaryObject(button, host, { y: 60 });
            const off = createTemporaryObject(button, host, { y: 120, enabled: false });
            clicks.clear(); clicks.target = second;
            first.forceActiveFocus();
            keyClick(Qt.Key_Tab);
            tryCompare(second, "activeFocus", true);
            compare(findChild(second, "focusRing").visible, true);
            compare(findChild(first, "focusRing").visible, false);
            keyClick(Qt.Key_Return);
            keyClick(Qt.Key_Enter);
            keyClick(Qt.Key_Space);
            compare(clicks.count, 3);
            keyClick(Qt.Key_Tab);
            compare(off.activeFocus, false);
            compare(first.activeFocus, true, "the disabled button is passed over");
        }

        // The button's label and the error message's lines stand one line height a line and 5
        // points between lines, none under the last; the label's lines sit in the middle of the
        // capsule, beside the icon when there is one.
        // Waits until the layouts from `item` up to `top` have placed what they hold.
        function waitForLayout(item, top) {
            tryVerify(() => {
                for (let at = item; at && at !== top.parent; at = at.parent) {
                    if (isPolishScheduled(at))
                        return false;
                }
                return true;
            }, 1000, "laid out");
        }

        function test_textsSpaceOnlyBetweenTheirLines_data() {
            const longText = "Continue without an account and sign in later on";
            return [
                { tag: "label", make: button, name: "label", props: { text: "Go" }, lines: 1 },
                { tag: "wrapped label", make: button, name: "label", props: { text: longText }, lines: 2 },
                { tag: "wrapped label with an icon", make: button, name: "label",
                  props: { text: longText, icon: "plus_ic" }, lines: 2 },
                { tag: "error line", make: error, name: "errorTextLine", props: {}, lines: 1 },
                { tag: "wrapped error line", make: error, name: "errorTextLine",
                  props: { text: "NO RESULTS WERE FOUND FOR WHAT YOU TYPED, TRY A SHORTER NAME" }, lines: 2 },
                { tag: "error subtext", make: error, name: "errorSubtextLine",
                  props: { subtext: "Try again" }, lines: 1 },
                { tag: "wrapped error subtext", make: error, name: "errorSubtextLine",
                  props: { subtext: "Try another search or look for the place on the map" }, lines: 2 }
            ];
        }
        function test_textsSpaceOnlyBetweenTheirLines(data) {
            const view = createTemporaryObject(data.make, host, data.props);
            const text = findChild(view, data.name);
            waitForLayout(text, view);
            compare(text.lineCount, data.lines);
            compare(text.implicitHeight, LineSpacing.wrappedHeight(text, 5));
            // A layout gives it whole pixels.
            verify(text.height === text.implicitHeight || text.height === Math.ceil(text.implicitHeight),
                   "stands " + text.height + " high");
            if (data.make !== button)
                return;
            const centre = text.mapToItem(view, 0, text.height / 2);
            verify(Math.abs(centre.y - view.height / 2) <= 0.5,
                   "the label's lines are centred at " + centre.y + " in the " + view.height + "-point capsule");
            const row = text.parent;
            const middle = row.mapToItem(view, row.width / 2, 0).x;
            verify(Math.abs(middle - view.width / 2) <= 0.5, "the label's row is centred at " + middle);
            verify(text.mapToItem(view, 0, 0).y >= 0 && centre.y + text.height / 2 <= view.height,
                   "the lines stay inside the capsule");
        }

        function test_coloursFollowTheAppearance() {
            const b = createTemporaryObject(button, host);
            compare(b.chosenBackground, Qt.color("#0a7c86"));
            Theme.appearanceOverride = "dark";
            compare(b.chosenBackground, Qt.color("#45c6ce"));
            compare(b.chosenForeground, Qt.color("#111111"));
            compare(b.chosenBoarder, Qt.color("#f2f4f8"));
        }

        function test_outlineReachesOnePointBeyondLeadingAndTopOnly() {
            const b = createTemporaryObject(button, host, { hasBoarder: true });
            const outline = findChild(b, "outline");
            compare(outline.border.width, 1);
            compare(outline.x, -1);
            compare(outline.y, -1);
            compare(outline.x + outline.width, b.width);
            compare(outline.y + outline.height, b.height);
            b.hasBoarder = false;
            compare(outline.border.width, 0);
            compare(b.height, 44);
        }

        function test_roundedCornersOnlyWhereAsked() {
            const r = createTemporaryObject(corner, host, { corners: 2 });   // top right only
            waitForRendering(r);
            let image = grabImage(r);
            verify(image.pixel(0, 0).g < 0.1);          // square top left: red
            verify(image.pixel(39, 0).g > 0.9);         // rounded top right: the window shows
            r.corners = 0;
            waitForRendering(r);
            image = grabImage(r);
            verify(image.pixel(39, 0).g < 0.1);
            r.corners = 15;
            waitForRendering(r);
            image = grabImage(r);
            verify(image.pixel(0, 39).g > 0.9);
        }

        function test_errorTextSecondLineOnlyWhenGiven() {
            const e = createTemporaryObject(error, host);
            compare(e.children[1].visible, false);
            e.subtext = "Try another search";
            compare(e.children[1].visible, true);
            verify(e.children[1].font.pixelSize > e.children[0].font.pixelSize);
        }
    
        // The spinner's style and colour are those it was made with; later changes are not drawn.
        function test_spinnerKeepsTheStyleAndColourItWasMadeWith() {
            const host2 = createTemporaryObject(spinner, host);
            const indicator = host2.indicator;
            compare(indicator.implicitWidth, 37);
            indicator.style = "medium";
            indicator.color = "#00ff00";
            compare(indicator.implicitWidth, 37);
            waitForRendering(host2);
            const image = grabImage(host2);
            let red = 0, green = 0;
            for (let x = 0; x < 37; ++x)
                for (let y = 0; y < 37; ++y) {
                    const p = image.pixel(x, y);
                    if (p.r > 0.5 && p.g < 0.2) ++red;
                    if (p.g > 0.5 && p.r < 0.2) ++green;
                }
            verify(red > 0, "the spokes keep their first colour");
            compare(green, 0);
        }
    }
}
