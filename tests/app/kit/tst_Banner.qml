import QtQuick
import QtTest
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
            const view = createTemporaryObject(banner, host, { show: true, message: "A very long detail line that cannot possibly fit on a single line of a phone-sized banner strip." });
            const strip = findChild(view, "bannerStrip");
            verify(strip.height > 30 + 16 + 2 * 23);
            compare(view.height, strip.height);
        }
    }
}
