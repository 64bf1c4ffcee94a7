import QtQuick
import Orvel.Kit
import Orvel.AppMap
import Orvel.Cards
import Orvel.Parking

// The parking card: the place (name, address, entry height, hours for the chosen window) and the
// your-rate box, then the live availability, the rate bands of a car park or the restrictions of a
// street segment, what is good to know and the contact number. A shimmering placeholder shows while
// the first load runs, an error view with a retry after a failed one. The route button hands a
// driving trip to a maps application; the rate bands show the first one and expand in place.
ExpandableCardView {
    id: root

    required property POIParkingDetailsStore store
    // The distance line's figures (the map screen's distance info: text, walking, nearbyDestination
    // and cost) and whether the traveller's position is known.
    property var etaInfo: null
    property bool userLocationVisible: false
    // The figures as they were when the card first showed its car park, kept while it stays: later
    // values of etaInfo do not replace them. Another car park in the card takes its own.
    property var shownEta: null
    function takeEta() {
        const eta = root.etaInfo;
        root.shownEta = eta ? { text: eta.text, walking: eta.walking,
                                nearbyDestination: eta.nearbyDestination, cost: eta.cost } : null;
    }
    onStoreChanged: takeEta()

    signal closeTapped()
    // A swipe down closed the card: the screen animates it with the default animation.
    signal swipedAway()
    signal editTime()

    // The loaded header casts a white shadow (0.1, 7 soft, 4 down) from what it draws: a faint
    // light edge under the route button, the divider and the rate box, which shows in the dark.
    // Laid under the shape that casts it (`sourceOpacity`: how opaque that shape is). The texts'
    // and icons' strokes are too thin to cast one that shows at 0.1 over 7 points.
    component ContentShadow: CardShadow {
        property real sourceOpacity: 1
        anchors.fill: parent
        z: -1
        layers: 7
        shadowRadius: 7
        offsetY: 4
        color: Qt.rgba(1, 1, 1, 0.1 * sourceOpacity)
    }

    onDismissed: root.swipedAway()

    ParkingCardModel { id: card; detailsStore: root.store; dark: Theme.dark }
    MyRateModel { id: rate; detailsStore: root.store; etaCost: root.shownEta ? root.shownEta.cost : -1 }

    property bool viewMoreOpenHours: false

    Component.onCompleted: {
        takeEta();
        card.cardShown();
    }

    MapCardBackButton {
        objectName: "parkingBackButton"
        parent: root
        z: 1
        onClicked: root.closeTapped()
    }

    Flickable {
        id: scroll
        objectName: "parkingCardScroll"
        anchors.fill: parent
        contentHeight: content.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        // The list's ground under the header: every row of the content, and the card below the
        // last one, however short the content is.
        Rectangle {
            y: header.height
            width: parent.width
            height: Math.max(scroll.contentHeight, scroll.height) - header.height
            color: Theme.colors.listViewBackground
        }

        Column {
            id: content
            width: parent.width
            spacing: 0

            CardHeaderView {
                id: header
                objectName: "parkingHeader"
                width: parent.width
                cardCornerRadius: root.cornerRadius
                // The height of the header's loading placeholder and of its error view.
                readonly property real expectedMinimumHeight: 90

                // Stacked in a column, so the header is as high as the view that shows: a
                // hidden one takes no room.
                Column {
                    width: parent.width

                    Column {
                        id: loadedHeader
                        width: parent.width
                        visible: card.hasParking
                        spacing: 8
                        Item { width: 1; height: 8 }
                        Row {
                            x: Defaults.padding
                            width: parent.width - 2 * Defaults.padding
                            spacing: 6
                            OrvelIcon {
                                id: placeIcon
                                name: card.isOnStreet ? "icn_parking_onstreet" : "map_filter_parking_icon"
                                width: card.isOnStreet ? 17 : 22
                                height: card.isOnStreet ? 24 : 22
                                y: -3
                                tint: Theme.colors.appTextColor
                                Accessible.ignored: true
                            }
                            Column {
                                objectName: "parkingTextColumn"
                                width: parent.width - placeIcon.width - parent.spacing
                                spacing: 4
                                bottomPadding: 5
                                // The name and the address beside the route button.
                                Item {
                                    width: parent.width
                                    height: Math.max(nameAndAddress.implicitHeight, routeButton.height)
                                    Column {
                                        id: nameAndAddress
                                        width: parent.width - routeButton.width
                                        spacing: 4
                                        SpacedText {
                                            id: nameText
                                            objectName: "parkingCardName"
                                            // 16 clear of the route button.
                                            width: parent.width - 16
                                            text: card.name
                                            wrapMode: Text.WordWrap
                                            font: Theme.font(16, Font.DemiBold)
                                            color: Theme.colors.appTextColor
                                            Accessible.description: Strings.text("accessibility_selected_poi")
                                        }
                                        SpacedText {
                                            objectName: "parkingCardAddress"
                                            width: parent.width
                                            visible: card.showsAddress && card.address !== ""
                                            text: card.address
                                            wrapMode: Text.WordWrap
                                            font: Theme.font(16, Font.Normal)
                                            color: Theme.colors.appTextColor
                                        }
                                    }
                                    ChromeButton {
                                        id: routeButton
                                        objectName: "parkingRouteButton"
                                        anchors.right: parent.right
                                        width: 90
                                        height: 27
                                        radius: 13
                                        accessibleName: routeFace.text
                                        onClicked: root.store.openRoute()
                                        ContentShadow {
                                            objectName: "parkingRouteShadow"
                                            radius: 13
                                        }
                                        RouteButtonFace {
                                            id: routeFace
                                            anchors.fill: parent
                                            labelObjectName: "parkingRouteLabel"
                                            font: Theme.font(12, Font.Normal)
                                            fill: Theme.colors.Map_ParkingDetail_routeBtnBg
                                        }
                                    }
                                }
                                Text {
                                    visible: card.entryHeightText !== ""
                                    text: card.entryHeightText
                                    font: Theme.font(12, Font.Normal)
                                    color: Theme.colors.appTextColor
                                }
                                Text {
                                    objectName: "parkingHoursNotAvailable"
                                    visible: !card.hasHours
                                    topPadding: 3
                                    text: Strings.text("parking_time_not_available")
                                    font: Theme.font(12, Font.Normal)
                                    color: Theme.colors.Parking_secondaryTextColor
                                }
                                Row {
                                    objectName: "parkingHoursLine"
                                    visible: card.hasHours
                                    topPadding: 3
                                    spacing: 0
                                    OpenStatusText {
                                        statusKey: card.statusKey
                                        font: Theme.font(12, Font.Normal)
                                    }
                                    Text {
                                        text: card.hoursText
                                        font: Theme.font(12, Font.Normal)
                                        color: Theme.colors.appTextColor
                                    }
                                    ChromeButton {
                                        objectName: "parkingViewMoreHours"
                                        // The arrow with 8 on either side, on the card's ground
                                        // as high as the arrow; the presses are taken a little
                                        // above and below it too.
                                        width: 8 + 8 + 8
                                        height: 16
                                        radius: 4
                                        accessibleName: Strings.text("parking_detail_view_more")
                                        onClicked: root.viewMoreOpenHours = !root.viewMoreOpenHours
                                        Rectangle {
                                            objectName: "parkingViewMoreHoursGround"
                                            anchors.centerIn: parent
                                            width: parent.width
                                            height: 6
                                            z: -1
                                            color: Theme.colors.appSystemBackground
                                        }
                                        OrvelIcon {
                                            anchors.centerIn: parent
                                            name: "Arrow_down"
                                            // The chevron fills half its box: 16 by 12 draws it 8 by 6.
                                            width: 16
                                            height: 12
                                            rotation: root.viewMoreOpenHours ? 180 : 0
                                            tint: Theme.colors.ParkingDetail_activeLinkColor
                                            Behavior on rotation { DefaultAnimation {} }
                                        }
                                    }
                                }
                                // The week unfolded: each day across the text column, its times in a
                                // column at the trailing edge. It opens and closes with the default
                                // animation, the rows fading as the fold grows and shrinks.
                                Item {
                                    objectName: "parkingWeek"
                                    width: parent.width
                                    height: root.viewMoreOpenHours ? week.implicitHeight : 0
                                    visible: height > 0
                                    clip: true
                                    Behavior on height { DefaultAnimation {} }
                                    Column {
                                        id: week
                                        width: parent.width
                                        spacing: 4
                                        opacity: root.viewMoreOpenHours ? 1 : 0
                                        Behavior on opacity { DefaultAnimation {} }
                                        Repeater {
                                            model: card.weekHours
                                            // 3 above each row; the day and its times on one line.
                                            Item {
                                                required property var modelData
                                                required property int index
                                                objectName: "parkingWeekRow_" + index
                                                width: parent.width
                                                height: 3 + dayText.implicitHeight
                                                Text {
                                                    id: dayText
                                                    y: 3
                                                    text: parent.modelData.day
                                                    font: Theme.font(12, Font.Normal)
                                                    color: Theme.colors.Parking_secondaryTextColor
                                                }
                                                // The times in a column of their own, leading-aligned,
                                                // shrinking to half size before they are cut.
                                                Text {
                                                    objectName: "parkingWeekTimes"
                                                    anchors.right: parent.right
                                                    y: 3
                                                    width: 102
                                                    height: dayText.implicitHeight
                                                    horizontalAlignment: Text.AlignLeft
                                                    verticalAlignment: Text.AlignVCenter
                                                    text: parent.modelData.times
                                                    font: Theme.font(12, Font.Normal)
                                                    fontSizeMode: Text.HorizontalFit
                                                    minimumPixelSize: 6
                                                    elide: Text.ElideRight
                                                    color: Theme.colors.appTextColor
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                        }
                        Rectangle {
                            id: headerDivider
                            objectName: "parkingHeaderDivider"
                            width: parent.width
                            height: 1
                            color: Theme.colors.ParkingDetail_headerDivider
                            ContentShadow {
                                radius: 0
                                sourceOpacity: headerDivider.color.a
                            }
                        }
                        MyRateView {
                            id: rateView
                            x: 18
                            width: parent.width - 36
                            model: rate
                            etaText: root.shownEta ? root.shownEta.text : ""
                            etaWalking: root.shownEta ? root.shownEta.walking : false
                            showsEta: root.shownEta !== null
                                      && (root.shownEta.nearbyDestination || root.userLocationVisible)
                            onEditTime: root.editTime()
                            onBookNow: rate.bookNow()
                            ContentShadow {
                                objectName: "parkingRateBoxShadow"
                                parent: rateView.box
                                radius: rateView.box.radius
                                sourceOpacity: rateView.box.color.a
                            }
                        }
                        Item { width: 1; height: 16 }
                    }
                    Item {
                        width: parent.width
                        height: header.expectedMinimumHeight
                        visible: !card.hasParking
                        // The message with the default padding all round, Try Again under it
                        // at the default spacing; the button takes presses a little around its
                        // label.
                        Column {
                            objectName: "parkingErrorView"
                            width: parent.width
                            visible: root.store !== null && root.store.hasError
                            topPadding: Defaults.padding
                            spacing: Defaults.padding + Defaults.spacing - retryButton.labelInset
                            ErrorText {
                                objectName: "parkingErrorText"
                                x: Defaults.padding
                                width: parent.width - 2 * Defaults.padding
                                text: Strings.text(root.store && root.store.isNotConnectedError
                                                   ? "error_POI_API_timeout" : "error_POI_API_error")
                            }
                            ChromeButton {
                                id: retryButton
                                objectName: "parkingRetry"
                                readonly property real labelInset: 6
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: retryText.implicitWidth + 2 * labelInset
                                height: retryText.implicitHeight + 2 * labelInset
                                radius: 6
                                accessibleName: retryText.text
                                onClicked: root.store.retryFromErrorView()
                                Text {
                                    id: retryText
                                    objectName: "parkingRetryLabel"
                                    anchors.centerIn: parent
                                    text: Strings.capitalized("error_POI_Action_title")
                                    font: Theme.font(16, Font.Normal)
                                    color: Theme.colors.highlightLinkColor
                                }
                            }
                        }
                        ShimmerView {
                            objectName: "parkingLoading"
                            visible: root.store === null || !root.store.hasError
                            x: 16
                            y: 8
                            width: parent.width - 32
                            height: header.expectedMinimumHeight - 16
                            dimmedOpacity: 0.4
                            content: Component {
                                OrvelIcon {
                                    name: "POI_Details_Header_Loading"
                                    fillMode: Image.Stretch
                                    tint: Theme.colors.systemGray2
                                }
                            }
                        }
                    }
                }
            }

            ParkingDetailsContentView {
                visible: card.hasParking
                width: parent.width
                details: card
            }
        }
    }
}
