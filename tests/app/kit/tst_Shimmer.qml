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

        Component {
            id: shapes
            // Two placeholder shapes on a clear ground: one under the band's middle, one far
            // outside it.
            Item {
                Rectangle { x: 140; y: 20; width: 20; height: 20; color: "#ff0000" }
                Rectangle { x: 5; y: 5; width: 15; height: 15; color: "#ff0000" }
            }
        }
        Component {
            id: darkCard
            Rectangle {
                width: 300; height: 60
                color: "black"
                property alias shimmer: view
                ShimmerView { id: view; anchors.fill: parent; content: shapes; dimmedOpacity: 0.3 }
            }
        }

        // The band brightens the shapes and nothing else: on a dark card the clear ground under
        // it stays dark, a shape under its middle is near full strength, one outside it dimmed.
        function test_bandRevealsOnlyTheContent() {
            const card = createTemporaryObject(darkCard, host);
            const band = findChild(card.shimmer, "band");
            card.shimmer.running = false;
            band.visible = true;
            band.x = 0;                                // centred: its middle runs through (150, 30)
            waitForRendering(card);
            const image = grabImage(card);
            const ground = image.pixel(150 + 20, 30 + 20);     // on the band's middle line
            verify(ground.r < 0.05 && ground.g < 0.05, "the ground under the band stays dark: " + ground);
            const lit = image.pixel(150, 30);
            verify(lit.r > 0.85 && lit.g < 0.05, "the shape under the band is near full strength: " + lit);
            const dimmed = image.pixel(12, 12);
            verify(Math.abs(dimmed.r - 0.3) < 0.05, "the shape outside the band is dimmed: " + dimmed);
        }

        function test_opacityIsTakenWhenTheViewIsMade() {
            const view = createTemporaryObject(shimmer, host, { dimmedOpacity: 0.5 });
            compare(findChild(view, "dimmedCopy").opacity, 0.5);
            view.dimmedOpacity = 0.9;
            compare(findChild(view, "dimmedCopy").opacity, 0.5);
        }
    }
}
