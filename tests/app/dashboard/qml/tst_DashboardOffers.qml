import QtQuick
import QtTest
import Orvel.AppMap
import Orvel.Cards
import Orvel.DashboardTest

// The home card's partner offers are the ones its map store holds: the card makes no store of
// its own, and its offer rows are that store's rows, in order.
TestCase {
    id: test
    name: "DashboardOffers"
    when: windowShown
    width: 390
    height: 844
    visible: true

    readonly property MapStore map: DashboardTestSupport.mapStore

    CardGeometryLayout { id: geometry }
    Component {
        id: card
        DashboardSlot {
            width: 390
            height: 844
            minVisibleHeight: geometry.minDashboardVisibleHeight
            mapStore: DashboardTestSupport.mapStore
            viewState: DashboardTestSupport.viewState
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
