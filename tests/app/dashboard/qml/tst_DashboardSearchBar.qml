import QtQuick
import QtTest
import Orvel.Kit
import Orvel.AppMap
import Orvel.Cards
import Orvel.Parking
import Orvel.Dashboard
import Orvel.DashboardTest

// The home card's search bar is drawn as the destination search draws its own, so nothing changes
// as the search opens over the card; it takes no typing, and a click or Enter opens the search.
// The favourite place chips stand 40 high.
TestCase {
    id: test
    name: "DashboardSearchBar"
    when: windowShown
    width: 390
    height: 844
    visible: true

    property parkingFilterPresenter presenter
    CardGeometryLayout { id: geometry }
    Component {
        id: card
        DashboardSlot {
            width: 390
            height: 844
            minVisibleHeight: geometry.minDashboardVisibleHeight
            mapStore: DashboardTestSupport.mapStore
            viewState: DashboardTestSupport.viewState
            parkingFilterPresenter: test.presenter
        }
    }
    // The destination search's bar, as that search shows it, on the card's background.
    Component {
        id: searchesBar
        Rectangle {
            property alias bar: bar
            color: Theme.colors.appSystemBackground
            SearchBarView {
                id: bar
                anchors.fill: parent
                placeholderText: Strings.text("search_where_to")
                cancelText: Strings.text("shared_cancel")
                hasCancelAction: true
            }
        }
    }
    Component {
        id: chip
        FavouritePlaceChip {}
    }

    function make() {
        const c = createTemporaryObject(card, test);
        verify(c !== null);
        const body = findChild(c, "dashboardCard");
        tryVerify(() => Math.abs(body.mapToItem(c, 0, 0).y - (c.card.y + body.y)) < 0.5, 3000);
        waitForRendering(c);
        return c;
    }

    function test_theBarLooksAsTheSearchsBar_data() {
        return [{ tag: "light", appearance: "light" }, { tag: "dark", appearance: "dark" }];
    }
    function test_theBarLooksAsTheSearchsBar(data) {
        const appearance = Theme.appearanceOverride;
        Theme.appearanceOverride = data.appearance;
        const c = make();
        const bar = findChild(c, "searchBar");
        const at = bar.mapToItem(test, 0, 0);
        const other = createTemporaryObject(searchesBar, test, {
            x: 0, y: at.y + bar.height + 20, width: bar.width, height: bar.height
        });
        waitForRendering(other);
        const image = grabImage(test);
        const scale = image.width / test.width;
        // Inside the rounded corners: the box, the magnifier and the placeholder, pixel for pixel.
        let differing = 0;
        for (let y = 2; y < bar.height - 2; y += 1) {
            for (let x = 8; x < bar.width - 8; x += 1) {
                const mine = image.pixel(Math.floor((at.x + x) * scale), Math.floor((at.y + y) * scale));
                const theirs = image.pixel(Math.floor(x * scale), Math.floor((other.y + y) * scale));
                if (!Qt.colorEqual(mine, theirs))
                    ++differing;
            }
        }
        Theme.appearanceOverride = appearance;
        compare(differing, 0, "pixels that differ from the search's bar");
    }

    // The bar holds no text field: the home card is the first screen, and a field would load the
    // controls module before the window first shows.
    function test_aClickOrEnterOpensTheSearchAndTheBarTakesNoTyping() {
        const c = make();
        const bar = findChild(c, "searchBar");
        compare(findChild(bar, "searchField"), null, "the bar holds no text field");
        const shown = findChild(bar, "searchBarText");
        const requests = DashboardTestSupport.searchRequests;
        for (let round = 1; round <= 2; ++round) {
            mouseClick(bar);
            compare(DashboardTestSupport.searchRequests, requests + 2 * round - 1);
            bar.forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Return);
            compare(DashboardTestSupport.searchRequests, requests + 2 * round);
            keyClick(Qt.Key_A);
            compare(shown.text, Strings.text("search_where_to"), "nothing typed reaches the bar");
            verify(bar.activeFocus, "the keys stay with the bar");
        }
        compare(bar.Accessible.name, Strings.text("search_where_to"));
    }

    // The card's band is the cards' header: the grab bar 16 below the card's top and the search
    // bar 45 below it (the 21-point handle row, then 24), both on the header's ground, whose shadow
    // falls above the card's top edge; under the bar's 16 the list stands on the card's ground.
    function test_theBandIsTheCardsHeader_data() {
        return [{ tag: "light", appearance: "light" }, { tag: "dark", appearance: "dark" }];
    }
    function test_theBandIsTheCardsHeader(data) {
        const appearance = Theme.appearanceOverride;
        Theme.appearanceOverride = data.appearance;
        const c = make();
        const body = findChild(c, "dashboardCard");
        const bar = findChild(c, "searchBar");
        const top = body.mapToItem(test, 0, 0).y;
        const barTop = bar.mapToItem(test, 0, 0).y;
        const image = grabImage(test);
        const scale = image.width / test.width;
        const pixel = (x, y) => image.pixel(Math.floor(x * scale), Math.floor(y * scale));
        const middle = test.width / 2;
        let grab = -1;
        for (let y = top; y < barTop && grab < 0; y += 1 / scale) {
            if (Qt.colorEqual(pixel(middle + 0.25, y + 0.25), Theme.colors.Dashboard_grabbarBgColor))
                grab = y - top;
        }
        // Copies: a colour read from the theme follows it.
        const ground = String(Theme.colors.headerCarBackground);
        const listGround = String(Theme.colors.appSystemBackground);
        const band = [pixel(8, top + 30), pixel(middle, top + 30), pixel(8, barTop + bar.height + 8)];
        const list = pixel(8, barTop + bar.height + 16 + 8);
        const shadow = pixel(middle, top - 1), clear = pixel(middle, top - 8);
        Theme.appearanceOverride = appearance;
        compare(barTop - top, 45, "the search bar's top below the card's");
        compare(grab, 16, "the grab bar's top below the card's");
        for (const at of band)
            verify(Qt.colorEqual(at, ground), "the band's ground is " + at + ", the header's " + ground);
        verify(Qt.colorEqual(list, listGround), "the list's ground is " + list + ", the card's " + listGround);
        verify(shadow.hslLightness < clear.hslLightness - 0.02,
               "a shadow falls over the edge: " + shadow + " against " + clear + " clear of it");
    }

    // 8 points above and below the 24-point icon, whatever the name.
    function test_placeChipsAre40High_data() {
        return [
            { tag: "place", icon: "fav_home_ic", label: "Home", add: false },
            { tag: "add", icon: "plus_ic", label: Strings.text("add_favourite"), add: true },
        ];
    }
    function test_placeChipsAre40High(data) {
        const c = createTemporaryObject(chip, test, { icon: data.icon, label: data.label, isAddChip: data.add });
        compare(c.height, 40);
    }
}
