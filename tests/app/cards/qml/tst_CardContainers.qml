import QtQuick
import QtTest
import Orvel.Kit
import Orvel.AppMap
import Orvel.Cards

// The card containers dragged with the mouse, with the worked geometry of an 844-point screen:
// the dockable card between minimized (483), middle (357) and full screen (-80), the expandable
// card between rest, expanded (60) and closed.
TestCase {
    id: test
    name: "CardContainers"
    width: 430
    height: 844
    visible: true
    when: windowShown

    Component {
        id: dockComponent
        ExpandableDockableCardView {
            width: 430
            height: 844
            topPadding: 483
            dockedHeight: 367
            topExtraAppendingViewHeight: 120
            shouldMinimize: true
            Rectangle { anchors.fill: parent; color: "white" }
        }
    }
    // The home card as the window lays it out: its screen's height comes after the card is made.
    Component {
        id: screenWithDock
        Item {
            width: 430
            height: 600
            readonly property alias dock: dock
            ExpandableDockableCardView {
                id: dock
                anchors.fill: parent
                topPadding: height - 280
                dockedHeight: 367
                topExtraAppendingViewHeight: 120
                shouldMinimize: true
                Rectangle { anchors.fill: parent; color: "white" }
            }
        }
    }
    Component {
        id: detailComponent
        ExpandableCardView {
            width: 430
            height: 844
            topPadding: 400
            Rectangle { anchors.fill: parent; color: "white" }
        }
    }

    Component {
        id: dockedComponent
        DockedCardView {
            width: 430
            height: 844
            topPadding: 400
            Rectangle { anchors.fill: parent; color: "white" }
        }
    }
    Component {
        id: backdropComponent
        Rectangle { width: 430; height: 844; color: "#808080" }
    }

    // The detail and docked cards draw their surface and nothing round it: over a grey backdrop
    // the pixels just above and beside the card's top edge keep the backdrop's grey, in both looks.
    function test_cardsCastNoShadowOfTheirOwn_data() {
        const rows = [];
        for (const look of ["light", "dark"]) {
            rows.push({ tag: "docked " + look, component: dockedComponent, look: look });
            rows.push({ tag: "detail " + look, component: detailComponent, look: look });
        }
        return rows;
    }
    function test_cardsCastNoShadowOfTheirOwn(data) {
        Theme.appearanceOverride = data.look;
        const backdrop = createTemporaryObject(backdropComponent, test);
        const card = createTemporaryObject(data.component, backdrop);
        waitForRendering(card);
        const image = grabImage(backdrop);
        const grey = Qt.color("#808080");
        for (const dy of [1, 2, 3, 5, 8])
            verify(Qt.colorEqual(image.pixel(215, 400 - dy), grey), dy + " above: " + image.pixel(215, 400 - dy));
        verify(Qt.colorEqual(image.pixel(215, 402), "white"), "the card's own surface");
        Theme.appearanceOverride = "light";
    }

    Component {
        id: headerComponent
        CardHeaderView {
            x: 40
            y: 100
            width: 350
            Item { width: 350; height: 80 }
        }
    }

    // A card's header casts its shadow (black at 0.3, 3 soft, a point up) round the whole band:
    // above its top edge and under its lower edge too, a little less far there. Inside a detail
    // card, which keeps what it holds to its shape, only the part under the lower edge shows, and
    // the header's ground takes the card's 20-point corners. Over a grey backdrop, in both looks.
    function test_headerCastsItsShadowRoundItsBand_data() {
        const rows = [];
        for (const look of ["light", "dark"]) {
            rows.push({ tag: "alone, " + look, look: look, cardCornerRadius: 0 });
            rows.push({ tag: "in a detail card, " + look, look: look, cardCornerRadius: 20 });
        }
        return rows;
    }
    // Whether the pixel at (x, y) of `image` is darker than `grey`. A named function rather than a
    // closure in the test: Qt 6.4's engine can crash collecting garbage in a compiled function that
    // writes a property whose change runs bindings (the look) and then enters a block whose
    // constants a closure captures.
    function darkerThan(image, grey, x, y) {
        return image.pixel(x, y).r < grey.r - 4 / 255;
    }
    function test_headerCastsItsShadowRoundItsBand(data) {
        Theme.appearanceOverride = data.look;
        try {
            const backdrop = createTemporaryObject(backdropComponent, test);
            const header = createTemporaryObject(headerComponent, backdrop,
                                                 { cardCornerRadius: data.cardCornerRadius });
            waitForRendering(header);
            const image = grabImage(backdrop);
            const grey = Qt.color("#808080");
            const darker = darkerThan.bind(null, image, grey);
            const bottom = header.y + header.height;
            const mid = header.x + header.width / 2;
            verify(darker(mid, bottom), "just under the lower edge: " + image.pixel(mid, bottom));
            verify(Qt.colorEqual(image.pixel(mid, bottom + 3), grey), "past the shadow under the lower edge");
            const insideCard = data.cardCornerRadius > 0;
            for (const dy of [1, 2])
                compare(darker(mid, header.y - dy), !insideCard, dy + " above the top edge");
            compare(darker(header.x - 1, header.y + 40), !insideCard, "beside the band");
            // Inside a 10-point curve and outside a 20-point one: the ground only with 10.
            compare(Qt.colorEqual(image.pixel(header.x + 4, header.y + 4), grey), insideCard,
                    "in the corner: " + image.pixel(header.x + 4, header.y + 4));
        } finally {
            Theme.appearanceOverride = "light";
        }
    }

    Component {
        id: headerOfHeightComponent
        CardHeaderView {
            id: sized
            property real contentHeight: 80
            x: 40
            y: 100
            width: 350
            cardCornerRadius: 20
            Item { width: 350; height: sized.contentHeight }
        }
    }

    // Inside a detail card the header's lower edge is square and so is its shadow there: the
    // ground's last row and the shadow under it run straight out to the card's sides, as dark
    // beside them as in the middle, rather than ending in rounded corners that make the band a bar
    // floating over the card; also where the header's height falls between two pixels. Over a grey
    // backdrop, in both looks.
    function test_headerInACardEndsSquareAtItsFoot_data() {
        const rows = [];
        for (const look of ["light", "dark"]) {
            for (const height of [80, 80.3])
                rows.push({ tag: look + ", " + height + " high content", look: look, contentHeight: height });
        }
        return rows;
    }
    function test_headerInACardEndsSquareAtItsFoot(data) {
        Theme.appearanceOverride = data.look;
        const backdrop = createTemporaryObject(backdropComponent, test);
        const header = createTemporaryObject(headerOfHeightComponent, backdrop,
                                             { contentHeight: data.contentHeight });
        waitForRendering(header);
        const image = grabImage(backdrop);
        Theme.appearanceOverride = "light";
        const bottom = Math.floor(header.y + header.height);
        verify(!Qt.colorEqual(image.pixel(header.x + header.width / 2, bottom + 1), "#808080"),
               "the shadow under the lower edge");
        for (let y = bottom - 3; y <= bottom + 3; ++y) {
            const middle = image.pixel(header.x + header.width / 2, y);
            for (const inset of [0, 3, 8, 13]) {
                for (const x of [header.x + inset, header.x + header.width - 1 - inset]) {
                    const pixel = image.pixel(x, y);
                    verify(Qt.colorEqual(pixel, middle), "at " + x + ", " + y + ": " + pixel
                           + ", the middle " + middle + " (the lower edge at " + (header.y + header.height) + ")");
                }
            }
        }
    }

    // Drags from (215, fromY) of `item` by `dy` in steps, with the left button, then lets go. The
    // moves are given in the window's coordinates: the card moves under the pointer.
    function dragBy(item, fromY, dy) {
        const steps = 10;
        const start = item.mapToItem(test, 215, fromY);
        mousePress(test, start.x, start.y);
        for (let i = 1; i <= steps; ++i)
            mouseMove(test, start.x, start.y + dy * i / steps);
        mouseRelease(test, start.x, start.y + dy);
    }

    function test_dock_data() {
        return [
            { tag: "minimized, up 100: middle", start: 483, dy: -100, settled: 357, report: 2 },
            { tag: "minimized, up 400: full screen", start: 483, dy: -400, settled: -80, report: 1 },
            { tag: "minimized, down: stays minimized", start: 483, dy: 120, settled: 483, report: 0 },
            { tag: "middle, 150 down: stays", start: 357, dy: 150, settled: 357, report: -1 },
            { tag: "middle, 151 down: minimized", start: 357, dy: 151, settled: 483, report: 0 },
            { tag: "middle, 151 up: full screen", start: 357, dy: -151, settled: -80, report: 1 },
            { tag: "full screen, 200 down: middle", start: -80, dy: 200, settled: 357, report: 2 },
            { tag: "full screen, 200 up: stays full", start: -80, dy: -200, settled: -80, report: -1 }
        ];
    }

    function test_dock(data) {
        const dock = createTemporaryObject(dockComponent, test);
        if (data.start !== 483)
            dock.refresh(data.start);
        const card = dock.card;
        tryCompare(card, "y", data.start);
        const reports = [];
        dock.positionChosen.connect(mode => reports.push(mode));
        // Press inside the visible part of the card.
        const pressY = Math.max(data.start, 0) + 200 - data.start;
        dragBy(card, pressY, data.dy);
        compare(dock.gesture.topPadding, data.settled);
        tryCompare(card, "y", data.settled);
        compare(reports, data.report < 0 ? [] : [data.report]);
    }

    function test_dockIgnoresASmallJiggle() {
        const dock = createTemporaryObject(dockComponent, test);
        const card = dock.card;
        tryCompare(card, "y", 483);
        mousePress(card, 215, 100);
        mouseMove(card, 215, 90);
        mouseMove(card, 215, 85); // 15 points: not yet a drag
        compare(dock.gesture.dragging, false);
        mouseRelease(card, 215, 85);
        compare(card.y, 483);
    }

    // A new screen height (the window's first layout, its restored size, a resize) keeps a docked
    // card docked on the spot rather than gliding there from its old place; a move of the card's
    // own still glides.
    function test_aNewHeightKeepsTheDockedCardInPlace() {
        const screen = createTemporaryObject(screenWithDock, test);
        const card = screen.dock.card;
        tryCompare(card, "y", 320);
        screen.height = 844;
        compare(card.y, 564, "docked at the new height at once");
        screen.height = 700;
        compare(card.y, 420);
        screen.dock.refresh(700 - 367 - 120);
        verify(card.y > 213, "the middle position is glided to");
        tryCompare(card, "y", 213);
    }

    function test_detail_data() {
        return [
            { tag: "up 200: expanded", dy: -200, settled: 60, closes: false },
            { tag: "down exactly 150: back to rest", dy: 150, settled: 400, closes: false },
            { tag: "down 160: closes", dy: 160, settled: 400, closes: true }
        ];
    }

    function test_detail(data) {
        const detail = createTemporaryObject(detailComponent, test);
        const card = detail.card;
        tryCompare(card, "y", 400);
        let closed = 0;
        detail.dismissed.connect(() => ++closed);
        dragBy(card, 100, data.dy);
        compare(closed, data.closes ? 1 : 0);
        if (!data.closes)
            tryCompare(card, "y", data.settled);
    }
}
