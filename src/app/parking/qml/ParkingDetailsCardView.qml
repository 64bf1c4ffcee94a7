import QtQuick
import Orvel.Kit
import Orvel.AppMap
import Orvel.Cards
import Orvel.Parking

// The parking card: the place (name, address, entry height, hours for the chosen window), the
// your-rate box, then the week's hours, the rate bands and the live availability. A placeholder
// shows while the first load runs, an error view with a retry after a failed one. The route button
// asks for a trip to the car park; the rate bands show the first one and expand in place.
ExpandableCardView {
    id: root
    objectName: "parkingDetailsCard"

    required property POIParkingDetailsStore store
    // The distance line (the card screen's distance info).
    property string etaText: ""
    property bool etaWalking: false
    property bool showsEta: false
    property real etaCost: -1

    signal closeTapped()
    signal editTime()
    // The route button: a trip from the traveller to this place.
    signal routeTapped()

    onDismissed: root.closeTapped()

    ParkingCardModel { id: card; detailsStore: root.store }
    MyRateModel { id: rate; detailsStore: root.store; etaCost: root.etaCost }

    property bool viewMoreOpenHours: false
    // The rate bands: only the first one until expanded.
    property bool showMoreRates: false

    Component.onCompleted: card.cardShown()

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            width: parent.width
            spacing: 0

            CardHeaderView {
                width: parent.width
                hasCloseAction: true
                onCloseTapped: root.closeTapped()

                Column {
                    width: parent.width
                    visible: card.hasParking
                    spacing: 8
                    Item { width: 1; height: 8 }
                    Row {
                        x: 16
                        width: parent.width - 32
                        spacing: 6
                        OrvelIcon {
                            name: card.isOnStreet ? "icn_parking_onstreet" : "map_filter_parking_icon"
                            size: 22
                            tint: Theme.colors.appTextColor
                        }
                        Column {
                            width: parent.width - 28
                            spacing: 4
                            Item {
                                width: parent.width
                                height: Math.max(nameText.implicitHeight, routeButton.height)
                            Text {
                                id: nameText
                                objectName: "parkingCardName"
                                width: parent.width - routeButton.width - 8
                                text: card.name
                                wrapMode: Text.WordWrap
                                font: Theme.font(16, Font.DemiBold)
                                color: Theme.colors.appTextColor
                            }
                            ChromeButton {
                                id: routeButton
                                objectName: "parkingRouteButton"
                                anchors.right: parent.right
                                width: 90
                                height: 27
                                radius: 13
                                accessibleName: routeText.text
                                onClicked: root.routeTapped()
                                Rectangle {
                                    anchors.fill: parent
                                    radius: 13
                                    color: Theme.color("Map.ParkingDetail.routeBtnBg")
                                    border.width: 2
                                    border.color: color
                                }
                                Row {
                                    anchors.centerIn: parent
                                    spacing: 4
                                    OrvelIcon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: "Journey_RouteTo_Icon"
                                        width: 11
                                        height: 16
                                        tint: Theme.colors.appSystemBackground
                                    }
                                    Text {
                                        id: routeText
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: ParkingStrings.text("parking_detail_route").toUpperCase()
                                        font: Theme.font(12, Font.Normal)
                                        color: Theme.colors.appSystemBackground
                                    }
                                }
                            }
                            }
                            Text {
                                width: parent.width
                                visible: card.showsAddress && card.address !== ""
                                text: card.address
                                wrapMode: Text.WordWrap
                                font: Theme.font(16, Font.Normal)
                                color: Theme.colors.appTextColor
                            }
                            Text {
                                visible: card.entryHeightText !== ""
                                text: card.entryHeightText
                                font: Theme.font(12, Font.Normal)
                                color: Theme.colors.appTextColor
                            }
                            Text {
                                visible: !card.hasHours
                                text: ParkingStrings.text("parking_time_not_available")
                                font: Theme.font(12, Font.Normal)
                                color: Theme.colors.secondaryAppTextColor
                            }
                            Row {
                                visible: card.hasHours
                                spacing: 0
                                Text {
                                    objectName: "parkingCardStatus"
                                    text: card.statusKey === "" ? "" : ParkingStrings.text(card.statusKey)
                                    font: Theme.font(12, Font.Medium)
                                    color: card.statusKey === "open" ? "#157E64"
                                         : card.statusKey === "closes_soon" ? "#BA9259" : "#BF1722"
                                }
                                Text {
                                    text: card.hoursText
                                    font: Theme.font(12, Font.Normal)
                                    color: Theme.colors.appTextColor
                                }
                                ChromeButton {
                                    objectName: "parkingViewMoreHours"
                                    width: 26
                                    height: 16
                                    radius: 4
                                    accessibleName: ParkingStrings.text("parking_detail_view_more")
                                    onClicked: root.viewMoreOpenHours = !root.viewMoreOpenHours
                                    OrvelIcon {
                                        anchors.centerIn: parent
                                        name: "Arrow_down"
                                        size: 12
                                        rotation: root.viewMoreOpenHours ? 180 : 0
                                        tint: Theme.colors.highlightLinkColor
                                    }
                                }
                            }
                            Repeater {
                                model: root.viewMoreOpenHours ? card.weekHours : []
                                Item {
                                    required property var modelData
                                    width: 220
                                    height: 18
                                    Text {
                                        text: parent.modelData.day
                                        font: Theme.font(12, Font.Normal)
                                        color: Theme.colors.secondaryAppTextColor
                                    }
                                    Text {
                                        anchors.right: parent.right
                                        text: parent.modelData.times
                                        font: Theme.font(12, Font.Normal)
                                        color: Theme.colors.secondaryAppTextColor
                                    }
                                }
                            }
                        }
                    }
                    Rectangle { width: parent.width; height: 1; color: Qt.rgba(0x3C / 255, 0x3C / 255, 0x43 / 255, 0.36) }
                    MyRateView {
                        x: 18
                        width: parent.width - 36
                        model: rate
                        etaText: root.etaText
                        etaWalking: root.etaWalking
                        showsEta: root.showsEta
                        onEditTime: root.editTime()
                        onBookNow: url => Qt.openUrlExternally(url)
                    }
                    Item { width: 1; height: 16 }
                }
                Item {
                    width: parent.width
                    height: 90
                    visible: !card.hasParking
                    Column {
                        anchors.centerIn: parent
                        visible: root.store !== null && root.store.hasError
                        spacing: 8
                        ErrorText {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: ParkingStrings.text(root.store && root.store.isNotConnectedError ? "error_POI_API_timeout" : "error_POI_API_error")
                        }
                        ChromeButton {
                            objectName: "parkingRetry"
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: retryText.implicitWidth + 16
                            height: 30
                            radius: 6
                            accessibleName: retryText.text
                            onClicked: root.store.fetchDetails()
                            Text {
                                id: retryText
                                anchors.centerIn: parent
                                text: ParkingStrings.titleText("error_POI_Action_title")
                                font: Theme.font(16, Font.Normal)
                                color: Theme.colors.highlightLinkColor
                            }
                        }
                    }
                    Column {
                        visible: root.store === null || !root.store.hasError
                        x: 16
                        y: 8
                        spacing: 10
                        Repeater {
                            model: 3
                            Rectangle {
                                required property int index
                                width: (content.width - 32) * (index === 0 ? 0.6 : index === 1 ? 0.9 : 0.4)
                                height: 14
                                radius: 4
                                color: Theme.colors.searchbarBackground
                            }
                        }
                    }
                }
            }

            Column {
                visible: card.hasParking
                x: 18
                width: parent.width - 36
                spacing: 8
                topPadding: 12
                Text {
                    visible: card.availabilityText !== ""
                    text: ParkingStrings.text("parking_detail_availability") + "  " + card.availabilityText
                    font: Theme.font(13, Font.Medium)
                    color: Theme.colors.appTextColor
                }
                Item {
                    width: parent.width
                    height: Math.max(ratesTitle.implicitHeight, ratesToggle.height)
                    Text {
                        id: ratesTitle
                        topPadding: 5
                        text: ParkingStrings.text("title_rates")
                        font: Theme.font(12, Font.Normal)
                        color: Theme.color("Parking.secondaryTextColor")
                    }
                    // View more with two bands or more; show less whenever expanded.
                    ChromeButton {
                        id: ratesToggle
                        objectName: "parkingRatesToggle"
                        anchors.right: parent.right
                        visible: root.showMoreRates || card.rates.length > 1
                        width: toggleRow.implicitWidth + 8
                        height: 24
                        radius: 4
                        accessibleName: toggleText.text
                        onClicked: root.showMoreRates = !root.showMoreRates
                        Row {
                            id: toggleRow
                            anchors.centerIn: parent
                            spacing: 4
                            Text {
                                id: toggleText
                                objectName: "parkingRatesToggleText"
                                anchors.verticalCenter: parent.verticalCenter
                                text: ParkingStrings.text(root.showMoreRates ? "title_less" : "parking_detail_view_more")
                                font: Theme.font(13, Font.Normal)
                                color: Theme.color("ParkingDetail.activeLinkColor")
                            }
                            OrvelIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "Arrow_down"
                                width: 8
                                height: 6
                                rotation: root.showMoreRates ? 180 : 0
                                tint: Theme.color("ParkingDetail.activeLinkColor")
                            }
                        }
                    }
                }
                Repeater {
                    model: root.showMoreRates ? card.rates : card.rates.slice(0, 1)
                    Column {
                        required property var modelData
                        required property int index
                        objectName: "parkingRateBand_" + index
                        width: parent.width
                        topPadding: index > 0 ? 8 : 0
                        bottomPadding: index > 0 ? 8 : 0
                        spacing: 2
                        Text {
                            text: parent.modelData.name + (parent.modelData.times !== "" ? "  " + parent.modelData.times : "")
                            font: Theme.font(15, Font.Medium)
                            color: Theme.colors.appTextColor
                        }
                        Text {
                            visible: parent.modelData.notes !== ""
                            text: parent.modelData.notes
                            font: Theme.font(12, Font.Normal)
                            color: Theme.colors.secondaryAppTextColor
                        }
                        Repeater {
                            model: parent.modelData.prices
                            Item {
                                required property var modelData
                                width: parent.width
                                height: 18
                                Text { text: parent.modelData.label; font: Theme.font(13, Font.Normal); color: Theme.colors.appTextColor }
                                Text { anchors.right: parent.right; text: parent.modelData.price; font: Theme.font(13, Font.Normal); color: Theme.colors.appTextColor }
                            }
                        }
                        // A divider after each expanded band but the last.
                        Item {
                            visible: parent.index > 0 && parent.index < card.rates.length - 1
                            width: parent.width
                            height: 9
                            Rectangle {
                                y: 8
                                width: parent.width
                                height: 1
                                color: Theme.color("ParkingDetail.lineSeperator")
                                opacity: Theme.dark ? 0.15 : 1 // faint on a dark background
                            }
                        }
                    }
                }
            }
        }
    }
}
