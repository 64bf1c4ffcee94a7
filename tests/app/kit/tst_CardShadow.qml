import QtQuick
import QtTest
import Orvel.Kit

// TestCase itself is invisible: views are created in this visible host.
Rectangle {
    id: host
    width: 300
    height: 200
    color: "white"

    TestCase {
        id: test
        name: "CardShadow"
        when: windowShown

        Component {
            id: shadow
            CardShadow { x: 60; y: 50; width: 120; height: 80; radius: 0; offsetY: 0; layers: 4
                         color: Qt.rgba(0, 0, 0, 0.6) }
        }

        // A shadow of blur radius r fades out r points beyond each edge of its card, as the
        // design's radius says; shifted by its offset.
        function test_theShadowReachesItsRadiusBeyondEachEdge_data() {
            return [
                { tag: "radius 4", shadowRadius: 4, offsetY: 0 },
                { tag: "radius 17", shadowRadius: 17, offsetY: 0 },
                { tag: "radius 4, 2 down", shadowRadius: 4, offsetY: 2 },
                { tag: "radius 17, 4 up", shadowRadius: 17, offsetY: -4 }
            ];
        }

        function test_theShadowReachesItsRadiusBeyondEachEdge(data) {
            const item = createTemporaryObject(shadow, host, { shadowRadius: data.shadowRadius,
                                                                offsetY: data.offsetY });
            waitForRendering(host);
            const image = grabImage(host);
            const tinted = (x, y) => image.pixel(x, y).r < 0.99;
            const r = data.shadowRadius;
            const midX = item.x + item.width / 2, midY = item.y + item.height / 2 + data.offsetY;
            // Each edge: the last tinted pixel and the first clear one beyond it.
            const left = item.x - r, right = item.x + item.width + r - 1;
            const top = item.y - r + data.offsetY, bottom = item.y + item.height + r - 1 + data.offsetY;
            verify(tinted(left, midY) && !tinted(left - 1, midY), "left edge");
            verify(tinted(right, midY) && !tinted(right + 1, midY), "right edge");
            verify(tinted(midX, top) && !tinted(midX, top - 1), "top edge");
            verify(tinted(midX, bottom) && !tinted(midX, bottom + 1), "bottom edge");
            // Darkest under the card, fading outwards.
            verify(image.pixel(item.x + 1, midY).r < image.pixel(left, midY).r, "it fades outwards");
        }

        // An outline's shadow fades out r beyond the outline on both sides: r outside the card
        // and r past the outline's inner edge inside it; the card's middle stays clear.
        function test_anOutlinesShadowFallsBothWays_data() {
            return [{ tag: "radius 4, 1 wide", shadowRadius: 4, strokeWidth: 1 },
                    { tag: "radius 6, 2 wide", shadowRadius: 6, strokeWidth: 2 }];
        }

        function test_anOutlinesShadowFallsBothWays(data) {
            const item = createTemporaryObject(shadow, host, { shadowRadius: data.shadowRadius,
                                                                strokeWidth: data.strokeWidth });
            waitForRendering(host);
            const image = grabImage(host);
            const tinted = (x, y) => image.pixel(x, y).r < 0.99;
            const r = data.shadowRadius, inner = data.strokeWidth + r;
            const midY = item.y + item.height / 2, midX = item.x + item.width / 2;
            verify(tinted(item.x - r, midY) && !tinted(item.x - r - 1, midY), "outside the left edge");
            verify(tinted(item.x + inner - 1, midY) && !tinted(item.x + inner, midY), "inside the left edge");
            verify(tinted(midX, item.y + inner - 1) && !tinted(midX, item.y + inner), "inside the top edge");
            verify(!tinted(midX, midY), "the middle is clear");
        }
    }
}
