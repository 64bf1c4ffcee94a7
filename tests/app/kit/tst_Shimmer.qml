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
        name: "Shimmer"
        when: windowShown
        width: 430
        height: 200

        Component {
            id: placeholder
            Rectangle { color: "#8A93A6"; radius: 8 }
        }
        Component {
            id: shimmer
            ShimmerView { width: 390; height: 72; content: placeholder }
        }

        function test_dimmedCopyAndSweepingBand() {
            const view = createTemporaryObject(shimmer, host);
            compare(findChild(view, "dimmedCopy").opacity, 0.3);
            const band = findChild(view, "band");
            // The band travels from one width left of the view to one width right of it.
            tryVerify(function () { return band.x > -view.width + 20; });
            tryVerify(function () { return band.x > 0; }, 3000);
            verify(band.x <= view.width);
        }

        function test_resizingRestartsTheSweep() {
            const view = createTemporaryObject(shimmer, host);
            const band = findChild(view, "band");
            tryVerify(function () { return band.x > 0; }, 3000);
            view.width = 300;
            verify(band.x < -250);                 // back at the start for the new width
            compare(band.width, 390);              // the band keeps the size it was first given
        }

        function test_bandIsADiagonalGradient() {
            const view = createTemporaryObject(shimmer, host);
            const band = findChild(view, "band");
            compare(band.rotation, 45);
            compare(band.height, 72);
            const stops = band.gradient.stops;
            compare(stops.length, 3);
            compare(stops[0].color.a, 0);
            compare(stops[1].color, Qt.color("white"));
            compare(stops[2].color.a, 0);
        }

        function test_otherOpacity() {
            const view = createTemporaryObject(shimmer, host, { dimmedOpacity: 0.5 });
            compare(findChild(view, "dimmedCopy").opacity, 0.5);
        }
    }
}
