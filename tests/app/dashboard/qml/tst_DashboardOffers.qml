import QtQuick
import QtTest
import Orvel.Kit
import Orvel.AppMap
import Orvel.Cards
import Orvel.Parking
import Orvel.Dashboard
import Orvel.DashboardTest

// The home card's partner offers are the ones its map store holds: the card makes no store of
// its own, and its offer rows are that store's rows, in order. Tab reaches every offer's link,
// in order, and brings it into view.
TestCase {
    id: test
    name: "DashboardOffers"
    when: windowShown
    width: 390
    height: 600
    visible: true

    readonly property MapStore map: DashboardTestSupport.mapStore

    // The map screen's carrier of the filter menu's Apply.
    property parkingFilterPresenter presenter
    CardGeometryLayout { id: geometry }
    Component {
        id: card
        DashboardSlot {
            width: 390
            height: 600
            minVisibleHeight: geometry.minDashboardVisibleHeight
            mapStore: DashboardTestSupport.mapStore
            viewState: DashboardTestSupport.viewState
            parkingFilterPresenter: test.presenter
        }
    }

    // The window's keeper of the keyboard's place, as the app's window has one.
    FocusInView {}
    // A control outside the card, as the map's controls above it are: Tab past the last link
    // comes here.
    Rectangle {
        id: outside
        width: 10
        height: 10
        activeFocusOnTab: true
    }

    // Docked, the links lie below the window: the first one Tab reaches raises the card to full
    // screen, where each shows whole; Tab on to a control outside the card puts it back.
    function test_tabReachesEveryLinkAndShowsIt_data() {
        return [{ tag: "full screen", full: true }, { tag: "docked", full: false }];
    }
    function test_tabReachesEveryLinkAndShowsIt(data) {
        DashboardTestSupport.switchOffersOn();
        const c = createTemporaryObject(card, test);
        verify(findChild(c, "exploreSection").visible);
        if (data.full)
            c.refresh(c.gesture.fullscreenTopPosition);
        const list = findChild(c, "dashboardList");
        tryCompare(c.card, "y", data.full ? c.gesture.fullscreenTopPosition : c.maximumTopPadding);
        const ids = map.offerDiscountStore.offers.map(offer => offer.id);
        const links = ids.map(id => findChild(c, "offerLink_" + id));
        const last = links[links.length - 1];
        verify(last.mapToItem(null, 0, 0).y > test.height, "the last link starts below the window");

        findChild(c, "searchBar").forceActiveFocus();
        const reached = [];
        for (let i = 0; i < 20 && !last.activeFocus; ++i) {
            keyClick(Qt.Key_Tab);
            const at = links.indexOf(test.Window.activeFocusItem);
            if (at < 0)
                continue;
            reached.push(ids[at]);
            const link = links[at];
            tryVerify(() => {
                const top = link.mapToItem(null, 0, 0).y;
                return top >= list.mapToItem(null, 0, 0).y && top + link.height <= test.height;
            }, 1000, "link " + ids[at] + " shows whole");
        }
        compare(reached, ids);
        tryCompare(c.card, "y", c.gesture.fullscreenTopPosition);
        keyClick(Qt.Key_Tab);
        verify(outside.activeFocus);
        tryCompare(c.card, "y", data.full ? c.gesture.fullscreenTopPosition : c.maximumTopPadding);
    }

    // Tab past the last link sends the card back down; Shift+Tab back to that link while the card
    // still glides there, where the link shows for now: the link shows whole once the card rests.
    // Twice.
    function test_aLinkTheKeyboardReachesWhileTheCardGlidesShowsWholeWhereTheCardRests() {
        DashboardTestSupport.switchOffersOn();
        const c = createTemporaryObject(card, test);
        tryCompare(c.card, "y", c.maximumTopPadding);
        const list = findChild(c, "dashboardList");
        const links = map.offerDiscountStore.offers.map(offer => findChild(c, "offerLink_" + offer.id));
        const last = links[links.length - 1];
        const whole = () => {
            const top = last.mapToItem(null, 0, 0).y;
            return top - 3 >= list.mapToItem(null, 0, 0).y && top + last.height + 3 <= test.height;
        };
        findChild(c, "searchBar").forceActiveFocus();
        for (let i = 0; i < 20 && !last.activeFocus; ++i)
            keyClick(Qt.Key_Tab);
        tryCompare(c.card, "y", c.gesture.fullscreenTopPosition);
        tryVerify(whole, 1000, "the last link shows whole");
        for (let round = 0; round < 2; ++round) {
            keyClick(Qt.Key_Tab);
            verify(outside.activeFocus);
            compare(c.gesture.topPadding, c.maximumTopPadding);
            keyClick(Qt.Key_Tab, Qt.ShiftModifier);
            verify(last.activeFocus);
            verify(c.card.y < c.maximumTopPadding, "the card is still on its way down");
            tryVerify(() => c.card.y === c.gesture.topPadding, 1000, "the card rests");
            verify(whole(), "the last link shows whole");
        }
    }

    // An offer's shadow, radius 4 and 1 down, fades out 4 points beyond the sides of its block
    // and 5 below it, on the card's own background.
    Component {
        id: offerOnCard
        Rectangle {
            property alias cell: cell
            width: 390
            height: 300
            color: Theme.colors.appSystemBackground
            OfferDiscountCell {
                id: cell
                x: 16
                y: 16
                width: 358
                offer: DashboardTestSupport.mapStore.offerDiscountStore.offers[2]
            }
        }
    }
    function test_anOffersShadowReachesItsRadius() {
        const host = createTemporaryObject(offerOnCard, test);
        waitForRendering(host);
        const image = grabImage(host);
        const scale = image.width / host.width;
        const background = Theme.colors.appSystemBackground;
        const tinted = (x, y) => !Qt.colorEqual(image.pixel(Math.floor(x * scale), Math.floor(y * scale)),
                                                background);
        const left = host.cell.x, right = left + host.cell.width, bottom = host.cell.y + 217;
        const midY = host.cell.y + 100;
        verify(tinted(left - 4 + 0.5, midY) && !tinted(left - 4 - 0.5, midY), "left");
        verify(tinted(right + 4 - 0.5, midY) && !tinted(right + 4 + 0.5, midY), "right");
        verify(tinted(left + 100, bottom + 5 - 0.5) && !tinted(left + 100, bottom + 5 + 0.5), "below");
    }

    // The title (16, 5 between lines) and the subtitle (12, 4 between) are one line each, as
    // high as a line of their font, nothing under it; too long for the row, they keep their size
    // and are cut short.
    FontMetrics { id: metrics16; font: Theme.font(16, Font.Normal) }
    FontMetrics { id: metrics12; font: Theme.font(12, Font.Normal) }
    function test_theOffersTextsAreOneLineAtTheirSize() {
        const longText = "Top up your travel card and see your journeys and payments of the last year";
        for (let round = 1; round <= 2; ++round) {
            const host = createTemporaryObject(offerOnCard, test);
            for (const row of [{ name: "offerTitle", size: 16, metrics: metrics16 },
                               { name: "offerSubtitle", size: 12, metrics: metrics12 }]) {
                const text = findChild(host.cell, row.name);
                verify(text !== null, row.name);
                for (const value of [text.text, longText]) {
                    text.text = value;
                    compare(text.lineCount, 1, row.name);
                    compare(text.height, row.metrics.height, row.name + ": one line high");
                    compare(text.fontInfo.pixelSize, row.size, row.name + ": at its own size");
                }
                verify(text.truncated, row.name + ": the long text is cut short");
                verify(text.contentWidth <= text.width, row.name + ": inside its row");
            }
        }
    }

    function test_theCardShowsTheMapStoresOffers() {
        const c = createTemporaryObject(card, test);
        verify(c !== null);
        const section = findChild(c, "exploreSection");
        verify(section !== null);
        const list = section.parent;
        verify(map.offerDiscountStore !== null);
        verify(list.offers === map.offerDiscountStore, "the list reads the map store's offers");

        const rows = [];
        for (let i = 0; i < section.children.length; ++i)
            if (section.children[i].offer !== undefined)
                rows.push(section.children[i].offer.id);
        const expected = map.offerDiscountStore.offers.map(offer => offer.id);
        compare(expected.length, 3);
        compare(rows, expected);
    }
}
