import QtQuick
import Orvel.Kit
import Orvel.Cards
import Orvel.Stops

// The stop card over the map: a header with the stop's kind, name and address, its disruptions
// button, route-here and favourite buttons and its route chips, above the live departures.
// Clicking a departure focuses it: its details header and the stop-by-stop timetable of its run
// take the card's place until the focus is closed. While the stop loads the header shimmers; a
// failed load closes the card, and the retry banner the store raises opens it again on the stop.
Item {
    id: root
    objectName: "pointOfInterestDetailsCard"

    required property PointOfInterestDetailsStore store
    required property real topPadding
    // Whether the stop is one of the traveller's favourites: the store follows the favourites.
    property bool isFavourited: root.store ? root.store.isFavourite : false
    // The traveller's favourites, whose failed upload of a change made from this card shows here
    // with a retry.
    property var favouriteManager: null

    // The card's close (back button, close button); its close by a swipe down, which the screen
    // animates with the default animation; route here; favourite.
    signal closeRequested()
    signal swipedAway()
    signal routeHereRequested()
    signal favouriteRequested()

    readonly property ScheduledDeparturesStore departures: root.store ? root.store.departures : null
    readonly property ScheduledDepartureListItem focused:
        root.departures ? root.departures.focusedDeparture : null
    readonly property string transportIcon: root.store && root.store.isLoaded
                                            ? Images.transportIconForStop(root.store.typeRaw) : ""

    // The card takes the keyboard when it opens, so Tab starts in it. Escape is the window's: the
    // map screen asks closeFocusedDeparture() first and closes the card only when no departure was
    // focused.
    Component.onCompleted: {
        if (root.store)
            root.store.logShown();
        root.forceActiveFocus();
    }

    MapCardBackButton {
        onClicked: root.closeRequested()
    }

    ExpandableCardView {
        id: card
        anchors.fill: parent
        topPadding: root.topPadding
        onDismissed: root.swipedAway()

        // The list's ground, rounded with the card's top corners.
        RoundedCornerRectangle {
            objectName: "stopListGround"
            anchors.fill: parent
            radius: card.cornerRadius
            corners: 1 | 2
            color: Theme.colors.listViewBackground
        }

        // ---- normal content -------------------------------------------------------------
        Item {
            id: normal
            objectName: "stopNormalContent"
            visible: root.focused === null
            anchors.fill: parent
            // Closing a focused departure fades the stop's header and list back in (the default
            // animation); focusing one swaps at once.
            DefaultAnimation {
                id: unfocusFade
                target: normal
                property: "opacity"
                from: 0
                to: 1
            }

            // The favourite button, where favourites are offered; inert until the stop loads. Made
            // before the header, so Tab reaches it before the header's actions and route chips; it
            // is drawn over the header.
            PressableArea {
                objectName: "stopFavouriteButton"
                visible: root.store !== null && root.store.favouritesEnabled
                enabled: root.store !== null && root.store.isLoaded
                opacity: enabled ? 1 : 0
                anchors.right: parent.right
                anchors.rightMargin: 44
                y: 7
                z: 2
                width: 52
                height: 40
                accessibleName: Strings.text("accessibility_favourite")
                onClicked: root.favouriteRequested()
                OrvelIcon {
                    objectName: "stopFavouriteIcon"
                    anchors.centerIn: parent
                    name: Images.member(root.isFavourited ? "Favourite.favourited_yellow_ic"
                                                          : "Favourite.unfavourite_btn_ic")
                    size: 18
                    tint: root.isFavourited ? Theme.colors.Favourite_favoritedColor
                                            : Theme.colors.Favourite_unFavoritedColor
                }
            }

            CardHeaderView {
                id: header
                objectName: "stopHeader"
                width: parent.width
                cardCornerRadius: card.cornerRadius
                isDraggable: true
                hasCloseAction: true
                onCloseTapped: root.closeRequested()

                Item {
                    width: header.width
                    // At least 120 high, the loaded content at its top.
                    height: root.store && root.store.isLoaded ? Math.max(120, loaded.implicitHeight) : 120

                    // Loading: the shimmering placeholder.
                    ShimmerView {
                        objectName: "stopHeaderLoading"
                        visible: root.store !== null && !root.store.isLoaded
                        x: 16
                        y: 8
                        width: header.width - 32
                        height: 104
                        dimmedOpacity: 0.4
                        running: visible
                        content: Component {
                            OrvelIcon {
                                name: Images.member("POI.header_loading")
                                fillMode: Image.Stretch
                                tint: Theme.colors.systemGray2
                            }
                        }
                    }

                    // Loaded: title, actions and chips.
                    Column {
                        id: loaded
                        visible: root.store !== null && root.store.isLoaded
                        width: header.width
                        spacing: 8

                        Row {
                            x: 16
                            width: parent.width - 32
                            spacing: 4
                            OrvelIcon {
                                y: 2
                                name: root.transportIcon
                                size: 16
                                tint: Theme.colors.appTextColor
                                Accessible.ignored: true
                            }
                            // The name keeps 16 clear of the trailing edge; the address takes
                            // the whole width.
                            Column {
                                width: parent.width - 20
                                spacing: 4
                                SpacedText {
                                    objectName: "stopName"
                                    width: parent.width - 16
                                    text: root.store ? root.store.name : ""
                                    font: Theme.font(16, Font.DemiBold)
                                    color: Theme.colors.appTextColor
                                    wrapMode: Text.WordWrap
                                    Accessible.description: root.store
                                                            ? Strings.text("accessibility_selected_poi") : ""
                                }
                                SpacedText {
                                    objectName: "stopAddress"
                                    width: parent.width
                                    text: root.store ? root.store.address : ""
                                    font: Theme.font(16, Font.Normal)
                                    color: Theme.colors.appTextColor
                                    wrapMode: Text.WordWrap
                                    Accessible.ignored: root.store ? !root.store.hasAddress : true
                                }
                            }
                        }

                        Item {
                            x: 16
                            width: parent.width - 32
                            height: 31
                            PressableArea {
                                id: stopAlerts
                                objectName: "stopAlertsButton"
                                visible: root.store !== null && root.store.disruptionCount > 0
                                y: 4
                                width: stopAlertsRow.implicitWidth + 4
                                height: 27
                                accessibleName: stopAlertsText.text
                                onClicked: root.store.presentDisruptions()
                                Row {
                                    id: stopAlertsRow
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 4
                                    OrvelIcon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: Images.member("Disruption.alert")
                                        size: 12
                                        tint: Theme.colors.Disruption_orange
                                        Accessible.ignored: true
                                    }
                                    Text {
                                        id: stopAlertsText
                                        text: root.store ? root.store.alertsButtonText : ""
                                        font: Theme.font(12, Font.Bold)
                                        color: Theme.colors.Disruption_orange
                                    }
                                }
                            }
                            PressableArea {
                                id: routeHere
                                objectName: "routeHereButton"
                                anchors.right: parent.right
                                y: 4
                                width: 90
                                height: 27
                                radius: 13
                                accessibleName: routeFace.text
                                // The route first, then the log (the route may close this card).
                                onClicked: {
                                    const store = root.store;
                                    root.routeHereRequested();
                                    if (store)
                                        store.logRouteHere();
                                }
                                RouteButtonFace {
                                    id: routeFace
                                    anchors.fill: parent
                                    labelObjectName: "routeHereLabel"
                                    font: Theme.font(13, Font.DemiBold)
                                }
                            }
                        }

                        RoutesFilterSelectionView {
                            x: 16
                            width: parent.width - 32
                            store: root.store
                        }
                        Item { width: 1; height: 0 }
                    }
                }
            }

            ProblemLine {
                id: favouritesProblem
                objectName: "stopFavouritesProblem"
                retryName: "stopFavouritesRetry"
                anchors.top: header.bottom
                x: 16
                width: parent.width - 32
                text: root.favouriteManager !== null && root.favouriteManager.hasSavingError
                      && root.store !== null && root.store.favouritesEnabled
                      ? Strings.text("error_alert_generic_message") : ""
                retryText: root.store ? root.store.actionTitle : ""
                onRetryTapped: root.favouriteManager.retry()
            }

            ScheduledDeparturesView {
                anchors.top: favouritesProblem.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                detailsStore: root.store
            }
        }

        // ---- focused departure -----------------------------------------------------------
        Item {
            id: focusedContent
            objectName: "stopFocusedContent"
            visible: root.focused !== null
            anchors.fill: parent

            CardHeaderView {
                id: focusHeader
                objectName: "focusedHeader"
                width: parent.width
                cardCornerRadius: card.cornerRadius
                isDraggable: true
                hasCloseAction: true
                onCloseTapped: root.closeFocus()

                ScheduledDepartureDetailsInfoView {
                    x: 16
                    width: focusHeader.width - 32
                    bottomPadding: 16
                    departure: root.focused
                    isInQuickPreviewMode: false
                    stopName: ""
                }
            }

            Loader {
                anchors.top: focusHeader.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                active: root.focused !== null && root.store !== null && root.store.isLoaded
                        && root.store.timetableStore !== null
                sourceComponent: DepartureTimetableView {
                    store: root.store.timetableStore
                    transportIcon: root.transportIcon
                }
            }
        }
    }

    // Closes the focused departure: the stop's own content comes back in the default animation.
    function closeFocus() {
        root.departures.clearFocus();
        unfocusFade.restart();
    }

    // The window's Escape closes a focused departure before the card: true when there was one.
    function closeFocusedDeparture() {
        if (root.focused === null)
            return false;
        root.closeFocus();
        return true;
    }
}
