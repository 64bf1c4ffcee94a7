import QtQuick
import Orvel.Kit
import Orvel.AppMap
import Orvel.Parking

// The lower part of the parking card, a plain list of up to four sections: the live availability
// (always), the rate bands of a car park or the restrictions of a street segment (when the record
// has bands), what is good to know (when there is any) and the contact number with its call
// button (when there is a number to call).
Column {
    id: root

    required property ParkingCardModel details
    // The rate bands: only the first one until expanded.
    property bool showMoreRates: false

    readonly property color titleColor: Theme.colors.Parking_secondaryTextColor
    readonly property color valueColor: Theme.colors.appTextColor

    spacing: 0
    bottomPadding: 24

    // ---- availability ----------------------------------------------------------------------
    Column {
        objectName: "parkingAvailability"
        x: 16
        width: parent.width - 32
        topPadding: 8
        bottomPadding: 8
        spacing: 5
        Text {
            text: Strings.text("parking_detail_availability")
            font: Theme.font(12, Font.Normal)
            color: root.titleColor
        }
        Row {
            spacing: 0
            Text {
                text: root.details.availabilityText
                font: Theme.font(12, Font.Normal)
                color: root.details.availabilityColor
            }
            // The live mark, 2 to the right of the headline and 7 up, inside the row.
            Item {
                visible: liveIcon.name !== ""
                width: 2 + liveIcon.width
                height: liveIcon.height
                OrvelIcon {
                    id: liveIcon
                    name: root.details.availabilityKind === "vacancies" ? "icn_live_green"
                        : root.details.availabilityKind === "full" ? "icn_live_red" : ""
                    x: 2
                    y: -7
                    size: 14
                    tint: root.details.availabilityColor
                }
            }
        }
        Text {
            topPadding: 1
            text: root.details.lastUpdatedText
            font.family: Theme.fontFamily
            font.pixelSize: 10
            font.italic: true
            color: root.titleColor
        }
    }

    // ---- rate bands (car parks) -------------------------------------------------------------
    Column {
        objectName: "parkingRates"
        visible: !root.details.isOnStreet && root.details.rates.length > 0
        x: 16
        width: parent.width - 32
        topPadding: 8
        bottomPadding: 8
        spacing: 8
        Item {
            width: parent.width
            height: Math.max(ratesTitle.implicitHeight, ratesToggle.height)
            Text {
                id: ratesTitle
                topPadding: 5
                text: Strings.text("title_rates")
                font: Theme.font(12, Font.Normal)
                color: root.titleColor
            }
            // View more with two bands or more; show less whenever expanded.
            ChromeButton {
                id: ratesToggle
                objectName: "parkingRatesToggle"
                anchors.right: parent.right
                visible: root.showMoreRates || root.details.rates.length > 1
                // The text, the default spacing and the 8-wide arrow, which ends at the section's
                // edge.
                width: toggleText.implicitWidth + Defaults.spacing + 8
                height: 24
                radius: 4
                accessibleName: toggleText.text
                onClicked: root.showMoreRates = !root.showMoreRates
                Text {
                    id: toggleText
                    objectName: "parkingRatesToggleText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: Strings.text(root.showMoreRates ? "title_less" : "parking_detail_view_more")
                    font: Theme.font(13, Font.Normal)
                    color: Theme.colors.ParkingDetail_activeLinkColor
                }
                // The chevron fills half its box and stands 4 clear of either side of it: a 16 by
                // 12 box draws it 8 by 6.
                OrvelIcon {
                    objectName: "parkingRatesToggleArrow"
                    x: toggleText.implicitWidth + Defaults.spacing - 4
                    anchors.verticalCenter: parent.verticalCenter
                    name: "Arrow_down"
                    width: 16
                    height: 12
                    rotation: root.showMoreRates ? 180 : 0
                    tint: Theme.colors.ParkingDetail_activeLinkColor
                }
            }
        }
        Repeater {
            model: root.showMoreRates ? root.details.rates : root.details.rates.slice(0, 1)
            // In the expanded list each band has 8 above and below it, and a divider follows every
            // band but the last, at the list's spacing on either side.
            Column {
                id: band
                required property var modelData
                required property int index
                objectName: "parkingRateBand_" + index
                width: parent.width
                spacing: Defaults.spacing
                Column {
                    width: parent.width
                    topPadding: band.index > 0 ? 8 : 0
                    bottomPadding: band.index > 0 ? 8 : 0
                    spacing: 4
                    // One price: beside the name, without its label. A long name wraps beside the
                    // price, which stays level with the name's middle.
                    Item {
                        visible: band.modelData.singlePrice
                        width: parent.width
                        height: visible ? Math.max(singleName.implicitHeight, singlePrice.implicitHeight) : 0
                        Text {
                            id: singleName
                            objectName: "parkingRateSingleName"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - singlePrice.implicitWidth - 8
                            wrapMode: Text.Wrap
                            text: band.modelData.name
                            font: Theme.font(15, Font.Medium)
                            color: root.valueColor
                        }
                        Text {
                            id: singlePrice
                            objectName: "parkingRateSinglePrice"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: band.modelData.price
                            font: Theme.font(15, Font.Medium)
                            color: root.valueColor
                        }
                    }
                    Text {
                        visible: !band.modelData.singlePrice
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: band.modelData.name
                        font: Theme.font(15, Font.Medium)
                        color: root.valueColor
                    }
                    SpacedText {
                        objectName: "parkingRateNotes"
                        visible: band.modelData.notes !== ""
                        width: parent.width
                        lineSpacing: band.modelData.singlePrice ? 4 : 5
                        wrapMode: Text.WordWrap
                        text: band.modelData.notes
                        font: Theme.font(12, Font.Normal)
                        color: root.titleColor
                    }
                    Item { visible: !band.modelData.singlePrice; width: 1; height: 10 }
                    Column {
                        visible: !band.modelData.singlePrice
                        width: parent.width
                        spacing: 10
                        Repeater {
                            model: band.modelData.singlePrice ? [] : band.modelData.prices
                            Item {
                                required property var modelData
                                width: parent.width
                                height: priceLabel.implicitHeight
                                Text {
                                    id: priceLabel
                                    text: parent.modelData.label
                                    font: Theme.font(15, Font.Normal)
                                    color: root.valueColor
                                }
                                Text {
                                    anchors.right: parent.right
                                    text: parent.modelData.price
                                    font: Theme.font(15, Font.Medium)
                                    color: root.valueColor
                                }
                            }
                        }
                    }
                }
                DividerLine {
                    objectName: "parkingRateDivider"
                    visible: band.index > 0 && band.index < root.details.rates.length - 1
                    width: parent.width
                    color: Theme.colors.ParkingDetail_lineSeperator
                }
            }
        }
    }

    // ---- restrictions (street segments) -----------------------------------------------------
    Column {
        objectName: "parkingRestrictions"
        visible: root.details.restrictions.length > 0
        x: 36
        width: parent.width - 36
        topPadding: 12
        bottomPadding: 4
        spacing: 10
        Text {
            text: Strings.text("parking_detail_restrictions")
            font: Theme.font(12, Font.Normal)
            color: root.titleColor
        }
        Repeater {
            model: root.details.restrictions
            Column {
                id: restriction
                required property var modelData
                required property int index
                objectName: "parkingRestriction_" + index
                width: parent.width
                spacing: 10
                Item {
                    width: parent.width
                    height: Math.max(whenColumn.implicitHeight, whatColumn.implicitHeight)
                    Column {
                        id: whenColumn
                        // The room left of the right column, its 16 of trailing padding and a gap.
                        width: parent.width - whatColumn.width - 16 - 8
                        spacing: 5
                        Text {
                            width: parent.width
                            text: restriction.modelData.days
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 8
                            font: Theme.font(15, Font.Normal)
                            color: root.valueColor
                        }
                        Text {
                            width: parent.width
                            wrapMode: Text.WordWrap
                            text: restriction.modelData.times
                            font: Theme.font(15, Font.Normal)
                            color: root.valueColor
                        }
                    }
                    Column {
                        id: whatColumn
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        width: Math.min(119, Math.max(nameText.implicitWidth, notesText.implicitWidth))
                        spacing: 5
                        Text {
                            id: nameText
                            width: parent.width
                            wrapMode: Text.WordWrap
                            text: restriction.modelData.name
                            font: Theme.font(15, Font.Medium)
                            color: root.valueColor
                        }
                        Text {
                            id: notesText
                            width: parent.width
                            wrapMode: Text.WordWrap
                            text: restriction.modelData.notes
                            font: Theme.font(15, Font.Medium)
                            color: root.valueColor
                        }
                    }
                }
                // The divider spans the band's full width, past the right column's trailing padding.
                Rectangle {
                    objectName: "parkingRestrictionDivider"
                    visible: restriction.modelData.separator
                    width: parent.width
                    height: 0.5
                    color: Theme.colors.ParkingDetail_lineSeperator
                }
            }
        }
    }

    // ---- good to know ----------------------------------------------------------------------
    Column {
        objectName: "parkingGoodToKnow"
        visible: root.details.goodToKnow.length > 0
        x: 16
        width: parent.width - 32
        topPadding: 8
        bottomPadding: 8
        spacing: 5
        Text {
            text: Strings.text("parking_detail_good_to_know")
            font: Theme.font(12, Font.Normal)
            color: root.titleColor
        }
        Column {
            width: parent.width
            topPadding: 3
            spacing: 5
            Repeater {
                model: root.details.goodToKnow
                Text {
                    required property string modelData
                    objectName: "parkingGoodToKnowText"
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: modelData
                    font: Theme.font(15, Font.Normal)
                    color: root.valueColor
                }
            }
        }
    }

    // ---- contact ---------------------------------------------------------------------------
    Item {
        visible: root.details.showsContact
        x: 16
        width: parent.width - 32
        height: visible ? contactText.implicitHeight + 16 : 0
        Column {
            id: contactText
            y: 8
            spacing: 4
            Text {
                text: Strings.text("title_contact_details")
                font: Theme.font(12, Font.Normal)
                color: root.titleColor
            }
            Text {
                objectName: "parkingPhoneNumber"
                text: root.details.phoneDisplayText
                font: Theme.font(15, Font.Medium)
                color: root.valueColor
            }
        }
        ChromeButton {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: callRow.implicitWidth + 5 + 12
            height: 30
            radius: 15
            accessibleName: callText.text
            onClicked: root.details.call()
            Rectangle {
                anchors.fill: parent
                radius: 15
                color: "transparent"
                border.width: 1
                border.color: root.valueColor
            }
            Row {
                id: callRow
                x: 5
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                OrvelIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "icn-call"
                    size: 20
                    tint: root.valueColor
                }
                Text {
                    id: callText
                    anchors.verticalCenter: parent.verticalCenter
                    text: Strings.text("call")
                    font: Theme.font(13, Font.Medium)
                    color: root.valueColor
                }
            }
        }
    }
}
