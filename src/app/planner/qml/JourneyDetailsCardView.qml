import QtQuick
import QtQuick.Controls.Basic
import Orvel.Kit
import Orvel.AppMap
import Orvel.Cards
import Orvel.Planner

// The trip details card over the map: a back button at the top left and a card that rests at
// three heights (it starts minimised, with its header showing). A cycling trip shows its
// duration, distance and arrival, the climb, the start of guidance and its directions; any other
// trip its destination, arrival, chain and badges and the leg timeline. Above the header, in a band
// 120 high with a known position of the traveller (else 60) and a 16-point blank under it, the
// map's legend and locate-me buttons ride with the card.
// Mouse: drag the card anywhere on it; keyboard: Up and Down on the focused header move the card,
// Escape is the host's.
Item {
    id: root
    objectName: "journeyDetailsCard"

    // The shared trip as the card store hands it over.
    required property var item
    property real columnWidth: width
    // The map under the card: its controls ride in the band above the header.
    property MapStore mapStore: null
    property bool hasUserLocation: root.mapStore ? root.mapStore.hasUserLocation : false
    readonly property alias controller: controller
    readonly property JourneyCardGesture gesture: container.gesture

    // The back button closes the card in the card animation; the header's close button closes it
    // at once.
    signal closeTapped(bool animated)
    signal startGuidance(var item)

    JourneyDetailsController {
        id: controller
        item: root.item
        onStartGuidanceRequested: item => root.startGuidance(item)
    }

    // A: the space above the card proper, where the map stays visible.
    readonly property real extraHeight: root.hasUserLocation ? 120 : 60
    // The blank between the band and the header, where the map shows.
    readonly property real blankHeight: 16
    readonly property real headerHeight: header.height + root.blankHeight

    Component.onCompleted: controller.screenShown()

    MapCardBackButton {
        objectName: "tripBackButton"
        onClicked: root.closeTapped(true)
    }

    // The header's drop shadow lies outside the card's container, whose area clips, so its sides
    // show in full beside a card column in a wide window. It rides with the header.
    CardShadow {
        objectName: "tripHeaderShadow"
        x: header.x
        y: container.content.y + header.y
        width: header.width
        height: header.height
        radius: 10
        shadowRadius: 17
        offsetY: 0
    }

    // A press-drag anywhere on the card moves it; the timeline or directions scroll under it at
    // full screen (the container shares the drag with them).
    JourneyExpandableCardView {
        id: container
        // Sized by bindings, not anchors: the header and the body lay out at the card's width as
        // they are created, before the first frame.
        width: root.width
        height: root.height
        cardWidth: root.columnWidth
        contentObjectName: "tripCardContent"
        topExtraAppendingViewHeight: root.extraHeight
        topBlankHeight: root.blankHeight
        list: body
        // Minimised keeps the header in view: on a desktop the header is the handle to drag.
        topPaddingForMinimized: Math.max(0, root.height - root.extraHeight - root.headerHeight)
        topPaddingForNormal: Math.min(0.3 * root.height, topPaddingForMinimized)
        topPaddingForFullScreen: -root.extraHeight

        Item {
            y: header.y
            width: parent.width
            height: parent.height - y
            PointerStop {}
        }

        // The band of map controls: the extra space above the card, from the padding down to the
        // blank above the header.
        Loader {
            objectName: "tripMapControls"
            active: root.mapStore !== null
            // Wholly above the window (full screen), nothing of the band shows: the locate disc's
            // shadow would reach into the strip of map above the header.
            visible: container.content.y > 0
            y: -height
            width: parent.width
            height: root.extraHeight
            sourceComponent: MapOverlayControlsView { store: root.mapStore }
        }

        // The header's ground, under the header band (its shadow is drawn outside the container).
        RoundedCornerRectangle {
            anchors.fill: header
            radius: 10
            corners: 1 | 2
            color: Theme.colors.cardHeaderViewBackground
        }
        // The body's ground, over the header's shadow.
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: header.y + header.height
            color: Theme.colors.listViewBackground
        }
        CardHeaderView {
            id: header
            objectName: "tripHeader"
            y: root.blankHeight
            width: parent.width
            isDraggable: true
            hasCloseAction: !controller.isCycleJourney
            onCloseTapped: root.closeTapped(false)
            activeFocusOnTab: true
            Accessible.role: Accessible.Grouping
            Keys.onUpPressed: root.gesture.setViewPosition(
                root.gesture.viewMode === JourneyCardGesture.Minimized ? JourneyCardGesture.Normal
                                                                        : JourneyCardGesture.FullScreen)
            Keys.onDownPressed: root.gesture.setViewPosition(
                root.gesture.viewMode === JourneyCardGesture.FullScreen ? JourneyCardGesture.Normal
                                                                         : JourneyCardGesture.Minimized)

            Loader {
                width: parent.width
                sourceComponent: controller.isCycleJourney ? cyclingHeader : otherHeader
            }

        }
        FocusRing {
            anchors.fill: header
            visible: header.activeFocus && Theme.keyboardFocusVisible
            radius: 10
        }
        FocusRing {
            anchors.fill: body
            anchors.margins: 2 // inside the card, which clips
            visible: body.activeFocus && Theme.keyboardFocusVisible
            z: 1
        }

        Flickable {
            id: body
            objectName: "tripBody"
            anchors.top: header.bottom
            width: parent.width
            height: Math.max(0, root.height - container.content.y - header.y - header.height)
            contentHeight: bodyLoader.height + 24
            clip: true
            // Press-drags are the card's (it scrolls the body at full screen); so is the wheel.
            interactive: false
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            // Keyboard: the body takes focus by Tab and scrolls with the arrows and pages.
            activeFocusOnTab: contentHeight > height
            Accessible.role: Accessible.List
            function scrollBy(dy) {
                contentY = Math.max(0, Math.min(contentHeight - height, contentY + dy));
            }
            Keys.onUpPressed: scrollBy(-40)
            Keys.onDownPressed: scrollBy(40)
            Keys.onPressed: event => {
                if (event.key === Qt.Key_PageUp)
                    scrollBy(-(height - 40));
                else if (event.key === Qt.Key_PageDown)
                    scrollBy(height - 40);
                else if (event.key === Qt.Key_Home)
                    scrollBy(-contentY);
                else if (event.key === Qt.Key_End)
                    scrollBy(contentHeight);
                else
                    return;
                event.accepted = true;
            }
            Loader {
                id: bodyLoader
                width: body.width
                sourceComponent: controller.isCycleJourney ? directionsList : timeline
            }
        }
    }

    Component {
        id: cyclingHeader
        Item {
            objectName: "cyclingHeader"
            width: parent ? parent.width : 0
            height: 108
            // The texts and the button, padded 15 above and 30 below, stand in the middle of
            // the 108: a stack lower than the frame keeps its middle at 15 + (108 - 45) / 2.
            Column {
                id: texts
                x: 16
                y: 15 + (parent.height - 15 - 30 - height) / 2
                width: parent.width - 32 - (startButton.visible ? startButton.width + 20 : 0)
                spacing: 4
                Text {
                    objectName: "tripDuration"
                    text: controller.durationText
                    font: Theme.font(20, Font.DemiBold)
                    color: Theme.colors.appTextColor
                }
                Text {
                    objectName: "tripDistance"
                    text: controller.distanceArrivalText
                    font: Theme.font(18, Font.Medium)
                    color: Theme.colors.appTextColor
                }
                Row {
                    objectName: "tripElevation"
                    visible: controller.showsElevation
                    Text {
                        rightPadding: 8
                        text: Strings.text("Route_elevation")
                        font: Theme.font(15, Font.Normal)
                        color: Theme.colors.secondaryAppTextColor
                    }
                    ElevationLine {
                        ascentText: controller.ascentText
                        descentText: controller.descentText
                    }
                }
            }
            ChromeButton {
                id: startButton
                objectName: "startGuidanceButton"
                visible: controller.showsStartButton
                anchors.right: parent.right
                anchors.rightMargin: 16
                // Level with the middle of the texts beside it.
                anchors.verticalCenter: texts.verticalCenter
                width: 88
                height: 44
                radius: 22
                accessibleName: Strings.upper("journey_start_turn_by_turn")
                onClicked: controller.startGuidance()
                Rectangle {
                    anchors.fill: parent
                    radius: 22
                    color: Theme.colors.appTextColor
                    border.width: 2
                    border.color: Theme.colors.appTextColor
                }
                Row {
                    anchors.centerIn: parent
                    spacing: Defaults.spacing
                    OrvelIcon {
                        id: startIcon
                        name: "icnStartWhite"
                        size: 14
                        anchors.verticalCenter: parent.verticalCenter
                        tint: Theme.colors.whiteTextColor
                    }
                    Text {
                        text: Strings.upper("journey_start_turn_by_turn")
                        font: Theme.font(15, Font.Medium)
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 8
                        width: Math.min(implicitWidth, 88 - 32 - startIcon.width - Defaults.spacing)
                        // Shrunk to fit, the label keeps the middle of its line, level with the icon.
                        anchors.verticalCenter: parent.verticalCenter
                        verticalAlignment: Text.AlignVCenter
                        color: Theme.colors.whiteTextColor
                    }
                }
            }
        }
    }

    Component {
        id: otherHeader
        Column {
            objectName: "otherHeader"
            width: parent ? parent.width : 0
            leftPadding: 16
            rightPadding: 16
            bottomPadding: 16
            spacing: 4
            SpacedText {
                objectName: "tripDestination"
                width: parent.width - 32 - 70
                text: controller.destinationName
                font: Theme.font(20, Font.DemiBold)
                color: Theme.colors.appTextColor
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Item {
                width: parent.width - 32
                height: Math.max(address.implicitHeight, arrival.implicitHeight + 4)
                SpacedText {
                    id: address
                    visible: controller.destinationAddress !== ""
                    width: parent.width - arrival.width - 8
                    text: controller.destinationAddress
                    font: Theme.font(13, Font.Normal)
                    color: Theme.colors.secondaryAppTextColor
                    wrapMode: Text.WordWrap
                    maximumLineCount: 4
                }
                SpacedText {
                    id: arrival
                    objectName: "tripArrival"
                    anchors.right: parent.right
                    width: Math.min(implicitWidth, 120)
                    horizontalAlignment: Text.AlignHCenter
                    text: controller.arrivalText
                    font: Theme.font(13, Font.Normal)
                    color: Theme.colors.appTextColor
                    wrapMode: Text.WordWrap
                }
            }
            // A drag up or down on the chain moves the card (a drag along it scrolls the chain).
            Item {
                width: parent.width - 32
                height: chain.height + 16
                JourneyTripChainView {
                    id: chain
                    y: 8
                    width: parent.width
                    pills: controller.tripChain
                }
            }
            JourneyBadgeRow {
                visible: controller.badges.length > 0
                badges: controller.badges
            }
        }
    }

    // The manoeuvres of a cycling trip, one row each between the origin and the destination, with
    // a separator across the full width between rows.
    Component {
        id: directionsList
        Column {
            Repeater {
                model: controller.directionRows
                delegate: Item {
                    required property var modelData
                    required property int index
                    objectName: "directionRow_" + index
                    width: bodyLoader.width
                    height: cell.implicitHeight
                    Accessible.role: Accessible.ListItem
                    Accessible.name: modelData.title + ", " + modelData.subtitle
                    JourneyDirectionCell {
                        id: cell
                        x: 16
                        width: parent.width - 32
                        row: parent.modelData
                        Accessible.ignored: true
                    }
                    Rectangle {
                        visible: parent.index > 0
                        width: parent.width
                        height: 1
                        color: Theme.colors.appTextColor
                        opacity: 0.1
                    }
                }
            }
        }
    }

    Component {
        id: timeline
        JourneyDetailsListView {
            objectName: "legTimeline"
            controller: root.controller
        }
    }
}
