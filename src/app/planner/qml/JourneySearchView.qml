import QtQuick
import QtQuick.Controls.Basic
import Orvel.Kit
import Orvel.AppMap
import Orvel.Cards
import Orvel.Search
import Orvel.Planner

// The journey planner screen: back button, the two ends and the time row, the transport pills,
// and the results (loading placeholder, error with retry, no-journeys text or the trips sorted by
// arrival). Over it: the time sheet, the sort sheet and the place search for one end. No control
// of the screen opens the sort sheet: requests go out as fastest and the list is sorted by
// arrival, so a sort choice would change nothing the traveller sees.
// Keyboard: Tab reaches every control; Escape closes the open sheet first (the host closes the
// planner otherwise).
Item {
    id: root
    objectName: "journeySearchView"

    required property JourneySearchStore store
    // The planner's JourneySearchType: it picks the first transport pill.
    property int searchType: JourneySearchType.JourneySearchType.all
    // The width of the card column in a wide window.
    property real columnWidth: width
    property real topInset: 0
    // The traveller's favourites, offered in the place search of either end.
    property QtObject favouriteManager: null
    // The map screen's card store and flags: the place search's "Find on map" and "View on map"
    // hand the pick over to the map through them.
    property QtObject cardStore: null
    property QtObject viewState: null
    // Not read here: handed on to the place search, which keeps clear of the on-screen keyboard.
    property KeyboardObserver keyboardObserver: null
    property bool isTimePickerPresented: false
    property bool showSortByPicker: false
    readonly property bool searchShown: root.store !== null && root.store.isSearchPresented
    readonly property alias controller: controller

    // The back button: the host clears the planner's flag and goes back to the map.
    signal backTapped()

    JourneyPlannerController {
        id: controller
        store: root.store
        searchType: root.searchType
    }

    Component.onCompleted: controller.screenShown()
    // Escape closes the open sheet; with none open it goes on to the host, which closes the planner.
    Keys.onEscapePressed: event => { event.accepted = root.closeTopmostSheet(); }

    function closeSortSheet() {
        root.showSortByPicker = false;
    }

    // Escape: the open sheet first; false when none was open.
    function closeTopmostSheet() {
        if (root.store && root.store.isSearchPresented) {
            root.store.isSearchPresented = false;
            return true;
        }
        if (root.showSortByPicker) {
            root.closeSortSheet();
            return true;
        }
        if (root.isTimePickerPresented) {
            timeSheetLoader.item.cancel();
            return true;
        }
        return false;
    }

    Item {
        id: column
        width: Math.min(root.width, root.columnWidth)
        height: root.height

        Rectangle {
            anchors.fill: parent
            color: Theme.colors.listViewBackground
            PointerStop {}
        }

        Column {
            id: main
            width: parent.width
            enabled: !root.searchShown
            Accessible.ignored: root.isTimePickerPresented

            Rectangle {
                id: header
                width: parent.width
                height: headerColumn.implicitHeight + root.topInset
                color: Theme.colors.appSystemBackground
                z: 1
                // Black at 0.3 with a radius of 3, a point up: it falls over the pills below.
                CardShadow {
                    anchors.fill: parent
                    radius: 0
                    layers: 3
                    shadowRadius: 3
                    offsetY: -1
                    color: Qt.rgba(0, 0, 0, 0.3)
                    z: -1
                }
                Column {
                    id: headerColumn
                    y: root.topInset
                    width: parent.width
                    Item {
                        width: parent.width
                        height: back.height + 8
                        BackSearchButton {
                            id: back
                            objectName: "plannerBackButton"
                            x: 16
                            onClicked: root.backTapped()
                        }
                    }
                    JourneySearchFieldsView {
                        id: fieldsView
                        objectName: "plannerFields"
                        width: parent.width
                        store: root.store
                        controller: controller
                        onTimeRowTapped: root.isTimePickerPresented = true
                    }
                    Item { width: 1; height: 8 }
                    Rectangle {
                        width: parent.width
                        height: 1
                        color: Theme.colors.appTextColor
                        opacity: 0.12
                    }
                }
            }

            FilterTransportView {
                objectName: "filterTransportView"
                width: parent.width
                height: implicitHeight
                controller: controller
            }
        }

        Item {
            id: results
            anchors.top: main.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            enabled: !root.searchShown
            readonly property int state: controller.resultsState

            // Loading: five placeholder rows.
            Column {
                objectName: "loadingView"
                visible: results.state === JourneyPlannerController.Loading
                width: parent.width
                opacity: 0.7
                Repeater {
                    model: 5
                    delegate: Item {
                        width: results.width
                        height: 90
                        ShimmerView {
                            x: 16
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 32
                            height: 48 * (parent.width - 32) / 343
                            dimmedOpacity: 0.6
                            running: results.state === JourneyPlannerController.Loading
                            content: Component {
                                OrvelIcon {
                                    name: Images.member("Journey.search_loading")
                                    fillMode: Image.Stretch
                                    tint: Theme.colors.systemGray2
                                }
                            }
                        }
                    }
                }
            }

            Column {
                objectName: "errorView"
                visible: results.state === JourneyPlannerController.Error
                width: parent.width
                // The error text's own padding above and below it; the retry button right under.
                topPadding: Defaults.padding
                spacing: Defaults.padding
                ErrorText {
                    x: 16
                    width: parent.width - 32
                    text: Strings.text("error_rerouting_failed_heading")
                    subtext: Strings.text("error_rerouting_failed_subtitle")
                }
                SheetTextButton {
                    objectName: "retryButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Strings.capitalized("shared_retry")
                    fontSize: 16
                    color: Theme.colors.highlightLinkColor
                    onClicked: controller.refresh()
                }
            }

            ErrorText {
                objectName: "noJourneysView"
                visible: results.state === JourneyPlannerController.NoJourneys
                x: 16
                y: 16
                width: parent.width - 32
                text: controller.noJourneysText
            }

            RefreshableScrollView {
                id: list
                objectName: "journeyList"
                visible: results.state === JourneyPlannerController.List
                anchors.fill: parent
                showsIndicators: false
                onRefresh: {
                    controller.refresh();
                    refreshDone.restart();
                }
                // The spinner stays 1.5 s, whatever the search does meanwhile.
                Timer {
                    id: refreshDone
                    interval: 1500
                    onTriggered: list.complete()
                }

                ErrorText {
                    visible: controller.results.count === 0
                    x: 16
                    width: list.width - 32
                    topPadding: 16
                    text: controller.noJourneysText
                }
                Rectangle {
                    visible: controller.results.count > 0
                    width: list.width
                    height: 1
                    color: Theme.colors.appTextColor
                    opacity: 0.12
                }
                Repeater {
                    model: controller.results
                    delegate: JourneyListItemView {
                        required property int index
                        objectName: "journeyRow_" + index
                        width: list.width
                        onClicked: controller.chooseTrip(index)
                    }
                }
                Item { width: 1; height: 24 }
            }
        }

        // The time sheet over a dimmed screen.
        Rectangle {
            objectName: "timeBackdrop"
            anchors.fill: parent
            color: "black"
            opacity: root.isTimePickerPresented ? 0.5 : 0
            visible: opacity > 0
            // It fades with the sheet's move: the card animation, ease-in over 0.3 s.
            Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InQuad } }
            MouseArea { anchors.fill: parent; enabled: parent.visible }
        }
        // The sheet moves in from the bottom edge and out to it.
        CardLayer {
            id: timeSheetLoader
            objectName: "timeSheetLayer"
            anchors.fill: parent
            alwaysSlides: true
            // Each opening edits a fresh working copy.
            keepsWhileLeaving: false
            shown: root.isTimePickerPresented
            sourceComponent: JourneySearchTimePicker {
                objectName: "journeyTimePicker"
                store: root.store
                focus: true
                Component.onCompleted: forceActiveFocus()
                onClosed: {
                    root.isTimePickerPresented = false;
                    fieldsView.focusTimeRow(); // the keyboard goes back where the sheet came from
                }
            }
        }

        Loader {
            anchors.fill: parent
            active: root.showSortByPicker
            sourceComponent: SortByPickerView {
                objectName: "sortByPicker"
                sortItems: controller.sortItems
                currentSelectedItem: controller.sortType
                focus: true
                Component.onCompleted: forceActiveFocus()
                onCancelBtnClick: root.closeSortSheet()
                onApplyBtnClick: sortType => {
                    root.closeSortSheet();
                    controller.applySort(sortType);
                }
            }
        }

        // The place search for one end, over the whole planner: it has the keyboard while it shows
        // (the planner under it takes none, nor a place in the Tab chain), and gives it back to
        // the field of its end when it closes.
        CardLayer {
            objectName: "placeSearchLayer"
            anchors.fill: parent
            slides: false
            takesKeyboard: true
            shown: root.searchShown
            onShownChanged: if (!shown && root.store) fieldsView.focusEnd(root.store.searchResultFor)
            sourceComponent: SearchDestinationView {
                id: placeSearch
                objectName: "plannerPlaceSearch"
                isPresentedAsModal: true
                store: root.store.searchDestinationStore
                cardStore: root.cardStore
                viewState: root.viewState
                keyboardObserver: root.keyboardObserver
                allowsUserLocationSelection: root.store.allowsUserLocationSelectionInSearch
                searchForOrigin: root.store.searchResultFor === JourneySearchStore.SearchResultFor.from
                favouriteManager: root.favouriteManager
                Component.onCompleted: root.store.pickPlacesFrom(placeSearch.controller)
                onFavouriteSelected: index => root.controller.selectFavourite(root.favouriteManager, index)
                onClosed: root.store.isSearchPresented = false
                Keys.onEscapePressed: event => {
                    root.store.isSearchPresented = false;
                    event.accepted = true;
                }
            }
        }
    }
}
