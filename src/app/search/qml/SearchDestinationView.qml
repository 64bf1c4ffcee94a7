import QtQuick
import QtQuick.Controls.Basic
import Orvel.Kit
import Orvel.AppMap
import Orvel.Search

// The destination search sheet: back button, search field and the your-location row (when
// offered) stand fixed at its top; below them one list scrolls, with its scroll bar: the favourites
// strip (when favourites are on) first, so that it scrolls away with the results, then the results
// area, whose section the controller chooses: the failure text, the nothing-found text, the
// results, the recent searches or only the find-on-map link.
//
// Keyboard: the field takes the keys 0.3 s after the sheet appears; Down moves into the list,
// Up and Down move in it, Enter or Space picks the current row, Up on the first row goes back to
// the field. Tab reaches every control.
Item {
    id: root

    property SearchDestinationStore store: null
    property QtObject cardStore: null
    property QtObject viewState: null
    property QtObject favouriteManager: null
    property bool allowsUserLocationSelection: false
    property bool searchForOrigin: false
    // The on-screen keyboard's frame: its height pads the sheet's bottom, so the last results and
    // "Find it on the map" scroll above the keyboard.
    property KeyboardObserver keyboardObserver: null
    readonly property alias kbHeight: keyboard.height
    // Shown as a sheet of its own (the planner's place search): 16 points more above the header.
    property bool isPresentedAsModal: false
    readonly property alias controller: controller

    KeyboardHeight {
        id: keyboard
        observer: root.keyboardObserver
    }

    // A picked place that is the saved favourite at `index`.
    signal favouriteSelected(int index)
    // The sheet closed itself (back, find on map, view on map).
    signal closed()

    SearchDestinationViewController {
        id: controller
        store: root.store
        cardStore: root.cardStore
        viewState: root.viewState
        favouriteManager: root.favouriteManager
        searchForOrigin: root.searchForOrigin
        onFavouriteSelected: index => root.favouriteSelected(index)
        onClosed: root.closed()
    }

    Component.onCompleted: controller.trackAppearance()
    Timer {
        interval: 300
        running: true
        onTriggered: searchBar.isResponder = true
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.appSystemBackground
        PointerStop {}
    }

    Column {
        id: header
        x: 16
        y: root.isPresentedAsModal ? 16 : Defaults.topEdgeClearance
        width: parent.width - 32
        spacing: 16

        BackSearchButton {
            objectName: "searchBackButton"
            onClicked: controller.back()
        }
        SearchBarView {
            id: searchBar
            objectName: "searchDestinationBar"
            width: parent.width
            placeholderText: controller.placeholder
            cancelText: Strings.text("shared_cancel")
            clearAccessibleName: Strings.text("clear")
            onSearchTextChanged: {
                if (root.store && root.store.searchText !== searchText)
                    root.store.searchText = searchText;
            }
            // The field follows the store too (the planner fills it in; opening the sheet clears it).
            Binding on searchText {
                value: root.store ? root.store.searchText : ""
                restoreMode: Binding.RestoreNone
            }
            Keys.onDownPressed: event => {
                if (list.count > 0) {
                    list.currentIndex = 0;
                    list.forceActiveFocus();
                    event.accepted = true;
                }
            }
            Keys.onReturnPressed: event => {
                if (list.count > 0) {
                    root.pick(0);
                    event.accepted = true;
                }
            }
        }
        ChromeButton {
            objectName: "yourLocationRow"
            visible: root.allowsUserLocationSelection
            width: parent.width
            height: visible ? 32 : 0
            radius: 6
            accessibleName: yourLocationLabel.text
            onClicked: controller.selectUserLocation()
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                OrvelIcon { name: "Journey_Your_Location_Icon"; size: 20; Accessible.ignored: true }
                Text {
                    id: yourLocationLabel
                    anchors.verticalCenter: parent.verticalCenter
                    text: Strings.text("search_your_location")
                    font: Theme.font(16, Font.Normal)
                    color: Theme.colors.appTextColor
                }
            }
        }
    }

    function pick(row) {
        if (controller.content === SearchDestinationViewController.Results)
            controller.selectResult(row);
        else if (controller.content === SearchDestinationViewController.Recents)
            controller.selectRecent(row);
    }

    ListView {
        id: list
        objectName: "searchResultsList"
        anchors.top: header.bottom
        anchors.topMargin: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Math.max(0, root.kbHeight)
        width: parent.width
        clip: true
        enabled: !controller.selectionDisabled
        activeFocusOnTab: count > 0
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { objectName: "searchScrollBar" }
        model: controller.content === SearchDestinationViewController.Results ? controller.results
             : controller.content === SearchDestinationViewController.Recents ? controller.recents
             : null
        // A new answer, or another section, starts at the top with its header in view: the view
        // would otherwise keep its place and leave a header that appears above it out of sight.
        function showTop() { positionViewAtBeginning(); }
        onModelChanged: Qt.callLater(showTop)
        onCountChanged: Qt.callLater(showTop)
        // The list is one Tab stop that gives the keys to its current row; the links in its header
        // and footer take them inside the list too. When the keys leave the list from a link, the
        // current row is again the one the list hands them to, so the next Tab round reaches the
        // rows rather than going to that link and past them.
        onActiveFocusChanged: {
            if (!activeFocus && currentItem)
                currentItem.focus = true;
        }
        Keys.onReturnPressed: root.pick(currentIndex)
        Keys.onEnterPressed: root.pick(currentIndex)
        Keys.onSpacePressed: root.pick(currentIndex)
        Keys.onUpPressed: event => {
            if (currentIndex <= 0) {
                searchBar.isResponder = true;
                event.accepted = true;
            } else {
                event.accepted = false;
            }
        }

        header: Column {
            width: list.width
            onHeightChanged: Qt.callLater(list.showTop)

            // The favourites strip, before the results and scrolled with them; without favourites
            // it has nothing to show and takes no room. The default spacing parts it from them.
            Item {
                width: parent.width
                height: favouritesStrip.visible ? favouritesStrip.height + Defaults.spacing : 0
                ListView {
                    id: favouritesStrip
                    objectName: "favouritesStrip"
                    visible: controller.showsFavourites && count > 0
                    x: 16
                    width: parent.width - 32
                    height: 40
                    orientation: ListView.Horizontal
                    spacing: 8
                    clip: true
                    model: controller.favouriteNames
                    // A vertical wheel turn scrolls the row too, while the row can move; else the
                    // turn goes on to the list around it.
                    SidewaysWheel { parent: favouritesStrip; flickable: favouritesStrip }
                    delegate: ChromeButton {
                        id: pill
                        required property int index
                        required property string modelData
                        objectName: "favouritePill" + index
                        height: 40
                        width: pillRow.implicitWidth + 26
                        // The strip clips at the pill's edges: the ring keeps inside the pill, whole.
                        focusRingInset: 3
                        accessibleName: modelData
                        onClicked: controller.selectFavourite(index)
                        ThinOutline {
                            border.color: Theme.colors.Favourite_favouritePillBorderColor
                        }
                        Row {
                            id: pillRow
                            anchors.centerIn: parent
                            spacing: 9
                            OrvelIcon {
                                name: controller.favouriteIcons[pill.index]
                                width: 18
                                height: 24
                                tint: Theme.colors.appTextColor
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: pill.modelData
                                font: Theme.font(15, Font.DemiBold)
                                color: Theme.colors.appTextColor
                            }
                        }
                    }
                }
            }

            // Failure and nothing-found texts, with the default padding all round.
            Item {
                visible: controller.content === SearchDestinationViewController.Failure
                         || controller.content === SearchDestinationViewController.NothingFound
                width: parent.width
                height: visible ? errorText.implicitHeight + 2 * Defaults.padding : 0
                ErrorText {
                    id: errorText
                    objectName: "searchErrorText"
                    x: Defaults.padding
                    y: Defaults.padding
                    width: parent.width - 2 * Defaults.padding
                    text: controller.errorText
                    subtext: controller.errorSubtext
                }
            }
            // "Results" with "View on map", or "Recent searches" with "Clear": the title 8 above and
            // below, "View on map" 15 above and below, "Clear" without padding.
            Item {
                objectName: "searchListHeader"
                visible: controller.content === SearchDestinationViewController.Results
                         || controller.content === SearchDestinationViewController.Recents
                width: parent.width
                height: visible ? Math.max(listTitle.implicitHeight + 2 * 8, listLink.implicitHeight) + 1 : 0
                Text {
                    id: listTitle
                    x: 16
                    // Centred on the row above the divider.
                    y: (parent.height - 1 - height) / 2
                    text: controller.content === SearchDestinationViewController.Results
                          ? Strings.text("results") : Strings.text("recent_searches")
                    font: Theme.font(16, Font.Medium)
                    color: Theme.colors.appTextColor
                }
                SearchLinkButton {
                    id: listLink
                    objectName: controller.content === SearchDestinationViewController.Results
                                ? "viewOnMapButton" : ""
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: listTitle.verticalCenter
                    fontSize: controller.content === SearchDestinationViewController.Results ? 13 : 16
                    verticalPadding: controller.content === SearchDestinationViewController.Results ? 15 : 0
                    // The list clips at the header's top: the ring stays round the text, inside.
                    focusRingVerticalInset: verticalPadding > 0 ? verticalPadding - 6 : 0
                    text: controller.content === SearchDestinationViewController.Results
                          ? Strings.text("view_on_map") : Strings.text("clear")
                    onClicked: controller.content === SearchDestinationViewController.Results
                               ? controller.viewOnMap() : controller.clearRecentSearch()
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: Theme.colors.secondaryAppTextColor
                    opacity: 0.2
                }
            }
        }

        delegate: SearchDestinationListItemView {
            required property int index
            objectName: "searchRow" + index
            width: list.width
            onClicked: root.pick(index)
        }

        footer: Column {
            width: list.width
            visible: controller.content !== SearchDestinationViewController.Failure
            topPadding: 20
            bottomPadding: 20
            spacing: 0

            SpacedText {
                objectName: "notFoundLine"
                visible: controller.showsNotFoundLine
                lineSpacing: 9
                x: 16
                width: parent.width - 32
                horizontalAlignment: Text.AlignHCenter
                text: Strings.text("not_found_what_looking_for")
                font: Theme.font(13, Font.Normal)
                color: Theme.colors.secondaryAppTextColor
                wrapMode: Text.WordWrap
            }
            SearchLinkButton {
                objectName: "findOnMapButton"
                anchors.horizontalCenter: parent.horizontalCenter
                verticalPadding: 8
                horizontalPadding: 16
                // Brought into view at the list's foot, which clips: the ring keeps inside the
                // padding above and below, so the list's edge never cuts it.
                focusRingVerticalInset: 3
                text: Strings.text("find_on_map")
                onClicked: controller.findOnMap()
            }
        }
    }
}
