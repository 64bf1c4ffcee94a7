import QtQuick
import QtTest
import Orvel.Kit
import Orvel.AppMap
import Orvel.Cards
import Orvel.Planner
import Orvel.MapScreenTest

// The trip details card carries the map's controls in the band above its header, as tall as the
// space the card leaves for them.
TestCase {
    id: test
    name: "TripCardControls"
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

    function cleanup() {
        vs.journeyDetailsCardPresented = false;
        support.setUserLocation(false);
        support.clearCards();
    }

    function test_theBandFollowsTheTravellersPosition() {
        support.setUserLocation(false);
        const screen = createTemporaryObject(screenComponent, test);
        verify(screen);
        tryVerify(() => support.cardLayersIn(screen), 5000, "the card layers are in");
        support.showTrip();
        let band = null;
        tryVerify(() => (band = findChild(screen, "tripMapControls")) !== null);
        verify(band.item, "the controls are drawn");
        const card = findChild(screen, "journeyDetailsCard");
        compare(band.height, 60);
        compare(card.extraHeight, 60);
        const locate = findChild(band.item, "locateMe");
        verify(!locate.visible);

        support.setUserLocation(true);
        compare(band.height, 120);
        compare(card.extraHeight, 120);
        verify(locate.visible);
        // The band ends 16 above the header.
        const header = findChild(card, "tripHeader");
        compare(band.mapToItem(card, 0, band.height).y + 16, header.mapToItem(card, 0, 0).y);
    }

    // At full screen the band lies above the window: nothing of it, the locate disc's shadow
    // included, shows in the 16-point strip of map above the header. Back at rest it shows again.
    // Twice.
    function test_atFullScreenNothingOfTheBandShowsInTheStripAboveTheHeader() {
        support.setUserLocation(true);
        const screen = createTemporaryObject(screenComponent, test);
        verify(screen);
        tryVerify(() => support.cardLayersIn(screen), 5000, "the card layers are in");
        support.showTrip();
        let band = null;
        tryVerify(() => (band = findChild(screen, "tripMapControls")) !== null && band.item !== null);
        const card = findChild(screen, "journeyDetailsCard");
        const content = findChild(card, "tripCardContent");
        const locate = findChild(band.item, "locateMe");
        tryVerify(() => locate.visible);
        const x = locate.mapToItem(screen, locate.width / 2, 0).x;
        for (let round = 1; round <= 2; ++round) {
            card.gesture.setViewPosition(JourneyCardGesture.FullScreen);
            tryCompare(content, "y", 0);
            waitForRendering(screen);
            const image = grabImage(screen);
            const away = screen.width / 2;
            for (let y = 0; y < 16; ++y) {
                const p = image.pixel(x, y);
                const q = image.pixel(away, y);
                verify(Math.abs(p.r - q.r) + Math.abs(p.g - q.g) + Math.abs(p.b - q.b) < 0.02,
                       "round " + round + ": row " + y + " under the locate disc is the strip's: " + p + " " + q);
            }
            card.gesture.setViewPosition(JourneyCardGesture.Minimized);
            tryCompare(content, "y", card.gesture.topPaddingForMinimized + card.extraHeight);
            verify(band.visible && locate.visible, "round " + round + ": back at rest the band shows");
        }
    }
}
