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
        name: "Banner"
        when: windowShown
        width: 430
        height: 400

        Component {
            id: banner
            BannerView {
                width: 430
                type: BannerType.Retry
                title: "No internet connection"
                message: "Some information may be out of date until you're back online."
                buttonText: "Retry"
                show: false
            }
        }
        SignalSpy { id: taps; signalName: "buttonTapped" }

        function test_slidesInAndOutFromTheTop() {
            const view = createTemporaryObject(banner, host);
            const strip = findChild(view, "bannerStrip");
            compare(strip.y, -strip.height);
            view.show = true;
            tryCompare(strip, "y", 0);
            tryCompare(strip, "opacity", 1);
            view.show = false;
            tryCompare(strip, "visible", false);
        }

        function test_buttonIconByTypeAndTap() {
            const view = createTemporaryObject(banner, host, { show: true });
            taps.clear(); taps.target = view;
            const button = findChild(view, "bannerButton");
            compare(button.name, "refresh_icon");
            view.type = BannerType.Close;
            compare(button.name, "close_icon");
            tryCompare(findChild(view, "bannerStrip"), "y", 0);
            mouseClick(button);
            compare(taps.count, 1);
            compare(view.show, true);   // the store decides whether it hides
        }

        function test_longTextsWrapInsideTheStrip() {
            const view = createTemporaryObject(banner, host, {
                show: true,
                message: "A very long detail line that cannot possibly fit on a single line of a "
                         + "phone-sized banner strip."
            });
            const strip = findChild(view, "bannerStrip");
            waitForLayout(findChild(view, "bannerMessage"), view);
            verify(strip.height > 30 + 16 + 2 * 23);
            compare(view.height, strip.height);
        }

        // The title and the detail line stand one line height a line and 5 points between
        // lines, none under the last, so the strip ends 16 under the last line's glyphs.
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
            const longText = "Some information may be out of date until you're back online again.";
            return [
                { tag: "title", name: "bannerTitle", props: { title: "No internet" }, lines: 1 },
                { tag: "wrapped title", name: "bannerTitle",
                  props: { title: "No internet connection was found on this computer" }, lines: 2 },
                { tag: "detail", name: "bannerMessage", props: { message: "Try again" }, lines: 1 },
                { tag: "wrapped detail", name: "bannerMessage", props: { message: longText }, lines: 2 }
            ];
        }
        function test_textsSpaceOnlyBetweenTheirLines(data) {
            const props = Object.assign({ show: true }, data.props);
            const view = createTemporaryObject(banner, host, props);
            const text = findChild(view, data.name);
            waitForLayout(text, view);
            compare(text.lineCount, data.lines);
            compare(text.implicitHeight, LineSpacing.wrappedHeight(text, 5));
            // A layout gives it whole pixels.
            verify(text.height === text.implicitHeight || text.height === Math.ceil(text.implicitHeight),
                   "stands " + text.height + " high");
            const strip = findChild(view, "bannerStrip");
            const column = text.parent;
            compare(strip.height, Math.max(column.height, 16) + 30 + 16);
        }

        // Tab reaches the banner's one button (retry or close) with a visible ring; Enter and
        // Space press it.
        function test_tabReachesTheButtonAndKeysPressIt() {
            const view = createTemporaryObject(banner, host, { show: true });
            taps.clear(); taps.target = view;
            const button = findChild(view, "bannerButton");
            const ring = findChild(view, "bannerButtonFocusRing");
            view.forceActiveFocus();
            keyClick(Qt.Key_Tab);
            tryCompare(button, "activeFocus", true);
            compare(ring.visible, true);
            keyClick(Qt.Key_Return);
            keyClick(Qt.Key_Space);
            compare(taps.count, 2);
        }

        // The ring is for the keyboard: a mouse press elsewhere hides it while the button keeps
        // the focus, and the next Tab brings it back.
        function test_theRingShowsForKeyboardFocusOnly() {
            const view = createTemporaryObject(banner, host, { show: true });
            const button = findChild(view, "bannerButton");
            const ring = findChild(view, "bannerButtonFocusRing");
            view.forceActiveFocus();
            keyClick(Qt.Key_Tab);
            tryCompare(button, "activeFocus", true);
            compare(ring.visible, true);
            mouseClick(host, 4, host.height - 4);
            compare(button.activeFocus, true);
            compare(ring.visible, false, "no ring after a click");
            view.forceActiveFocus();
            keyClick(Qt.Key_Tab);
            tryCompare(button, "activeFocus", true);
            compare(ring.visible, true);
        }

        // Icons keep their size inside a layout at every pixel ratio (this file also runs at 2x).
        function test_iconsKeepTheirSizeInTheLayout() {
            const view = createTemporaryObject(banner, host, { show: true });
            const button = findChild(view, "bannerButton");
            tryCompare(button, "status", Image.Ready);
            compare(button.width, 16);
            compare(button.height, 16);
            compare(button.paintedWidth, 16);
        }
    }
}
