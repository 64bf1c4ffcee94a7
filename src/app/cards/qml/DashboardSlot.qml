import QtQuick
import Orvel.Kit
import Orvel.AppMap
import Orvel.Cards
import Orvel.Favourites
import Orvel.Dashboard
import Orvel.Parking

// The home card: a three-position card with the map's overlay controls floating above it, the
// search bar (which opens the destination search) and the home card list under it. Any change of
// the map's filter, and any movement of the map, docks it in its lowest position; the overlay
// controls fade out while it fills the screen and come back wherever else it rests.
// In parking mode the list gives way to the car parks in view, a filter button (opening the
// filter's side menu over the screen) and the no-parking notice join the controls, and while the
// map is zoomed out too far for parking a zoom-in hint stands in for the card's body.
ExpandableDockableCardView {
    id: root

    required property MapStore mapStore
    required property CardPresentationViewState viewState
    // The map screen's one carrier of the filter menu's Apply; the card is its one listener.
    required property parkingFilterPresenter parkingFilterPresenter
    property QtObject coordinator: null
    property QtObject actions: null
    // The selected search result's name, shown in the search bar in parking mode.
    property string selectedResultName: ""

    readonly property real extraHeight: 120
    // How much of the card stays in view at its lowest position: the card layout's shared figure.
    required property real minVisibleHeight
    readonly property real maximumTopPadding: height - (minVisibleHeight + extraHeight)
    readonly property bool parkingMode: mapStore.filterActive === FilterPOIType.FilterPOIType.parking
    property bool showMapControllButtons: true
    // Parking mode's views (the car park list, the notices and the filter's side menu) are made
    // the first time parking mode comes on and kept from then on: a traveller who stays with
    // public transport loads none of them, and the map screen shows sooner.
    property bool parkingViewsMade: false
    onParkingModeChanged: if (parkingMode) parkingViewsMade = true
    Component.onCompleted: if (parkingMode) parkingViewsMade = true
    readonly property string parkingViews: "qrc:/qt/qml/Orvel/Parking/qml/"

    topExtraAppendingViewHeight: extraHeight
    topPadding: maximumTopPadding
    dockedHeight: Math.min(367, height * 367 / 829)
    shouldMinimize: true

    // A drag decides the card's place from then on, and whether the controls show.
    onPositionChosen: mode => {
        root.raisedFrom = NaN;
        root.showMapControllButtons = mode !== DockableCardGesture.Maximize;
    }

    // Docked by the filter or the map rather than by a drag: the controls come back too, and the
    // card no longer goes back to where Tab raised it from when the keyboard leaves it.
    Connections {
        target: root.gesture
        function onGeometryChanged() {
            if (!root.gesture.dragging && root.gesture.topPadding > root.gesture.fullscreenTopPosition + 1) {
                root.showMapControllButtons = true;
                root.raisedFrom = NaN;
            }
        }
    }
    // Tab reaching a row of the list that lies below the window (or whose ring does) raises the card to full screen, as a
    // drag up would (the controls fade); once the card rests there, the row scrolls into view. When
    // the keyboard then leaves the card (Tab past its last link to the controls above it), the card
    // goes back to where it rested and the controls come back.
    property Item revealing: null
    property real raisedFrom: NaN
    FocusInView { id: reveal; follows: false }
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const item = root.Window.activeFocusItem;
            if (!item || !Theme.keyboardFocusVisible)
                return;
            if (!root.holds(body, item)) {
                if (!isNaN(root.raisedFrom)) {
                    root.refresh(root.raisedFrom);
                    root.raisedFrom = NaN;
                    root.showMapControllButtons = true;
                }
                return;
            }
            // Keys the car parks' loader holds while its rows are replaced, and hands on after,
            // are not the traveller's move.
            if (item === parkingList || root.keysHandedOn)
                return;
            // Whole with its focus ring, 3 outside it, where the card comes to rest: a card still
            // gliding (back down after the keyboard left it, say) carries a row that shows now
            // below the window.
            const resting = root.gesture.topPadding - root.card.y;
            if (!root.holds(listView, item) || item.mapToItem(null, 0, item.height + 3).y + resting <= root.Window.height
                || root.gesture.topPadding <= root.gesture.fullscreenTopPosition + 1)
                return;
            root.raiseToShow(item);
        }
    }
    // Full screen, as a drag up would (the controls fade); the row scrolls into view once the
    // card rests there.
    function raiseToShow(item) {
        root.revealing = item;
        root.raisedFrom = root.gesture.topPadding;
        root.showMapControllButtons = false;
        root.refresh(root.gesture.fullscreenTopPosition);
        root.keyboardRowRest = root.gesture.topPadding;
    }
    onGlideEnded: {
        // A glide cut short by a new one ends when the new one does.
        if (root.card.y !== root.gesture.topPadding)
            return;
        if (revealing && revealing.activeFocus)
            reveal.bringIntoView(revealing);
        revealing = null;
    }
    function holds(container, item) {
        for (let up = item.parent; up; up = up.parent)
            if (up === container)
                return true;
        return false;
    }

    // The list's row (or link, or chip) that shows the keyboard's ring, if any. The car parks'
    // loader holds the keys without a ring only until it hands them on.
    readonly property Item keyboardRow: {
        const item = root.Window.activeFocusItem;
        return item && item !== parkingList && Theme.keyboardFocusVisible && root.holds(listView, item)
               ? item : null;
    }
    // The keyboard's row stays in view when its list moves it under the resting card: rows that
    // arrive late or grow above it, a row laid out after it took the keys, a lower window. Each
    // frame the card rests in, the row's place in the list, its height, the list's height and the
    // window's height are compared with the last ones seen; when one changed and the row showed
    // whole at the last look, the list scrolls the row back into view, and a row still below the
    // window raises the card as Tab does. A row that no longer showed stays where it is: one the
    // traveller scrolled out of the list, or one that a collapse on a camera change, a dock on a
    // filter change or a drag took below the window. Neither a scroll of the list nor a move of
    // the card changes what is compared, so neither is undone.
    // A row that has just taken the keys is shown as Tab shows it once the card rests where it
    // was going then (or where Tab raised it): a card collapsed or docked in between stays down.
    // Keys the list hands on after its rows were replaced show nothing of their own accord.
    property string keyboardRowPlace: ""
    property bool keyboardRowShown: false
    property real keyboardRowRest: NaN
    property bool keysHandedOn: false
    Connections {
        target: root.Window.window
        enabled: root.keyboardRow !== null
        // Read once the frame is laid out: a frame's layout comes after its animations.
        function onAfterAnimating() { Qt.callLater(root.keepKeyboardRowInView); }
    }
    onKeyboardRowChanged: {
        keyboardRowPlace = "";
        keyboardRowRest = keysHandedOn ? NaN : gesture.topPadding;
    }
    function keepKeyboardRowInView() {
        const item = root.keyboardRow;
        if (!item || root.gesture.dragging || root.card.y !== root.gesture.topPadding)
            return;
        // The card rests: a raise it made waits no longer, even one that ended without a glide
        // (the card moved at once, or a dock took it elsewhere) and so without glideEnded.
        if (root.revealing) {
            if (root.revealing.activeFocus)
                reveal.bringIntoView(root.revealing);
            root.revealing = null;
        }
        const place = [item.mapToItem(listView.contentItem, 0, 0).y, item.height, listView.height,
                       root.Window.height].join(" ");
        const taken = root.keyboardRowPlace === "";
        const follow = taken ? root.keyboardRowRest === root.gesture.topPadding
                             : place !== root.keyboardRowPlace && root.keyboardRowShown;
        root.keyboardRowPlace = place;
        if (follow) {
            reveal.bringIntoView(item);
            if (item.mapToItem(null, 0, item.height + 3).y > root.Window.height
                && root.gesture.topPadding > root.gesture.fullscreenTopPosition + 1) {
                root.keyboardRowShown = false;
                root.raiseToShow(item);
                return;
            }
        }
        root.keyboardRowShown = root.showsWhole(item);
    }
    // Whether the row lies whole in the part of the list that shows inside the window.
    function showsWhole(item) {
        const top = item.mapToItem(listView, 0, 0).y;
        const foot = Math.min(listView.height, root.Window.height - listView.mapToItem(null, 0, 0).y);
        return top >= -0.5 && top + item.height <= foot + 0.5;
    }

    Connections {
        target: root.mapStore
        // Every value, the same one again included, docks the card.
        function onFilterActiveChanged() { root.refresh(root.maximumTopPadding); }
    }

    DashboardController {
        id: controller
        favourites: root.actions && root.actions.favouriteManager ? root.actions.favouriteManager : null
        mapStore: root.mapStore
        filterMenu: filterMenu
        parkingFilterPresenter: root.parkingFilterPresenter
    }
    ParkingFilterMenu {
        id: filterMenu
        appliedFilter: root.mapStore.filterParkingState
    }
    // The filter's side menu is open: it lies over the whole window and has its keys.
    readonly property bool sideMenuOpen: filterMenu.isOpen

    MapOverlayControlsView {
        objectName: "dashboardControls"
        width: parent.width
        height: root.extraHeight - 10
        store: root.mapStore
        opacity: root.showMapControllButtons ? 1 : 0
        // Faded out, the controls take no press: the filter bar and the settings button may show
        // where they were.
        visible: opacity > 0
        Behavior on opacity { DefaultAnimation {} }
    }
    // Parking mode's additions to the controls row: the filter button on the left, the notice
    // in the middle; they fade with the controls.
    Item {
        objectName: "parkingControls"
        width: parent.width
        height: root.extraHeight - 10
        visible: root.parkingMode && opacity > 0
        opacity: root.showMapControllButtons ? 1 : 0
        Behavior on opacity { DefaultAnimation {} }

        ChromeButton {
            id: filterButton
            objectName: "parkingFilterButton"
            x: 10
            anchors.bottom: parent.bottom
            width: 40
            height: 40
            radius: 20
            accessibleName: Strings.text("accessibility_filter")
            enabled: root.parkingMode
            onClicked: filterMenu.open()
            // The text colour's shadow: dark on the light look, light on the dark one.
            ControlShadow {
                objectName: "parkingFilterShadow"
                anchors.fill: parent
            }
            Rectangle {
                anchors.fill: parent
                radius: 20
                color: Theme.colors.appSystemBackground
            }
            OrvelIcon {
                objectName: "parkingFilterIcon"
                anchors.centerIn: parent
                size: 40
                name: root.mapStore.filterParkingState
                      && root.mapStore.filterParkingState.isdifferenceWithDefault
                      ? "icnFilter_on" : "icnFilter_off"
                tint: Theme.colors.appTextColor
            }
        }
        Loader {
            id: noParkingNotice
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            active: root.parkingViewsMade
            source: root.parkingViews + "NoParkingThisAreaView.qml"
            Binding {
                target: noParkingNotice.item
                when: noParkingNotice.item !== null
                property: "presented"
                value: controller.showsNoParkingNotice
            }
        }
    }

    Item {
        id: body
        objectName: "dashboardCard"
        y: root.extraHeight
        width: parent.width
        height: parent.height - y

        // The hint and the header it stands in for swap with the default animation: the hint fades
        // in over the header and out again.
        Loader {
            anchors.fill: parent
            z: 3
            opacity: controller.showsZoomPanel ? 1 : 0
            Behavior on opacity { DefaultAnimation {} }
            visible: opacity > 0
            active: root.parkingViewsMade
            source: root.parkingViews + "ZoomInForMoreDetailView.qml"
            // Keeps clicks off the search bar and the list it covers.
            MouseArea { anchors.fill: parent; z: -1 }
        }

        // The band is every card's header: the grab bar 16 down on the header's ground, which
        // casts its shadow upwards, with the search bar and the list as its content. The list
        // stands on the card's own ground, which runs past the window's foot.
        CardHeaderView {
            objectName: "dashboardHeader"
            anchors.fill: parent

            // The kit's search bar face, as the destination search shows its bar, so the bar keeps
            // its look as the search opens over the card. Here it takes no typing (it holds no text
            // field): a click, Enter or Space opens the search. In parking mode it shows the
            // selected result's name.
            ChromeButton {
                id: searchBar
                objectName: "searchBar"
                x: 16
                y: 24
                width: parent.width - 32
                height: 36 // the search bar's height
                radius: 8
                accessibleName: Strings.text("search_where_to")
                Accessible.description: Strings.text("accessibility_search")
                onClicked: root.viewState.requestSearchDestinationView()

                SearchBarFace {
                    objectName: "searchBarFace"
                    anchors.fill: parent
                    text: root.parkingMode ? root.selectedResultName : ""
                    placeholderText: Strings.text("search_where_to")
                }
            }

            Rectangle {
                objectName: "dashboardListGround"
                y: listView.y + list.overhang
                width: parent.width
                height: body.height - parent.y - y + 40
                color: Theme.colors.appSystemBackground
            }
            Flickable {
                id: listView
                objectName: "dashboardList"
                // It clips from as high as the list's first row reaches (over the band under the
                // search bar), its rows that much lower.
                y: searchBar.y + searchBar.height + (root.parkingMode ? 0 : 16) - list.overhang
                width: parent.width
                height: body.height - parent.y - y
                contentHeight: (root.parkingMode ? parkingList.height : list.overhang + list.height) + 16
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Loader {
                    id: parkingList
                    width: parent.width
                    visible: root.parkingMode
                    active: root.parkingViewsMade
                    Component.onCompleted: setSource(root.parkingViews + "OffStreetParkingListView.qml",
                                                     { model: controller.parkingList })
                    // A fetch for another part of the map rebuilds the car parks' rows: the row
                    // that had the keys goes and leaves them with this loader, which shows no
                    // ring. They go on to the list's first stop.
                    Connections {
                        target: parkingList.Window.window
                        function onActiveFocusItemChanged() {
                            if (parkingList.Window.activeFocusItem === parkingList)
                                Qt.callLater(parkingList.giveKeysToTheList);
                        }
                    }
                    function giveKeysToTheList() {
                        if (parkingList.Window.activeFocusItem !== parkingList)
                            return;
                        const next = parkingList.nextItemInFocusChain(true);
                        for (let at = next ? next.parent : null; at; at = at.parent) {
                            if (at === parkingList) {
                                root.keysHandedOn = true;
                                next.forceActiveFocus(Qt.TabFocusReason);
                                root.keysHandedOn = false;
                                return;
                            }
                        }
                    }
                    Binding {
                        target: parkingList.item
                        when: parkingList.item !== null
                        property: "sortType"
                        value: root.mapStore.filterParkingState ? root.mapStore.filterParkingState.isSortBy
                                                                : ParkingSortType.ParkingSortType.price
                    }
                    Connections {
                        target: parkingList.item
                        function onOpenTimePicker() {
                            if (root.actions)
                                root.actions.openParkingTimePicker();
                        }
                        function onOpenSortPicker() {
                            root.viewState.showSortByParkingTimePickerPresented = true;
                        }
                        function onParkingTapped(row) {
                            if (root.actions)
                                root.actions.openOffStreetParking(controller.parkingList, row);
                        }
                    }
                }
                PartnerList {
                    id: list
                    y: list.overhang
                    visible: !root.parkingMode
                    width: parent.width
                    controller: controller
                    offers: root.mapStore.offerDiscountStore
                    onAddNewFavourite: if (root.actions) root.actions.handleAddNewFavouriteAction()
                    onSelectFavouriteItem: index => {
                        if (root.coordinator)
                            root.coordinator.quickSelectFavouriteItemAt(index);
                    }
                    onSelectFavouritePOIItem: index => {
                        if (root.coordinator)
                            root.coordinator.quickSelectFavouritePOIItemAt(index);
                    }
                }
            }
        }
    }

    // The filter's side menu, over the whole window (map included) rather than inside the card.
    // It takes the keyboard while open (Escape closes it) and hands it back when it closes.
    Loader {
        id: sideMenu
        parent: root.Window.contentItem ? root.Window.contentItem : root
        anchors.fill: parent
        z: 10
        active: root.parkingViewsMade
        Component.onCompleted: setSource(root.parkingViews + "SideMenuView.qml",
                                         { menu: filterMenu,
                                           parkingFilterPresenter: root.parkingFilterPresenter })
        property Item focusBefore: null
        Connections {
            target: filterMenu
            function onIsOpenChanged() {
                if (filterMenu.isOpen) {
                    sideMenu.focusBefore = sideMenu.Window.activeFocusItem;
                    if (sideMenu.item)
                        sideMenu.item.forceActiveFocus();
                } else if (sideMenu.focusBefore) {
                    sideMenu.focusBefore.forceActiveFocus();
                    sideMenu.focusBefore = null;
                }
            }
        }
    }
}
