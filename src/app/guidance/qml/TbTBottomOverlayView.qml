import QtQuick
import QtQuick.Layouts
import Orvel.Kit
import Orvel.Planner
import Orvel.Guidance

// The trip card at the bottom of the guidance screen: its header with the End button rests at the
// bottom; dragged up anywhere on it (or its grab bar pressed) it opens to full screen,
// `fullScreenTop` below the top, over the steps still ahead: the origin row while nothing is
// passed, one row per step, the destination row. Where a drag takes it is the journey card's
// rule, with normal and minimised at the same rest.
Item {
    id: root
    objectName: "tbtTripCard"

    required property TurnByTurnNavigationStore store
    // The space kept free above the card when it is open (the guidance screen's top space).
    required property real fullScreenTop
    readonly property bool expanded: container.gesture.viewMode === JourneyCardGesture.FullScreen
    // At rest the grab bar and the header show.
    readonly property real restingY: root.height - handleHeight
    readonly property real openY: Math.min(root.fullScreenTop, root.restingY)
    readonly property real handleHeight: header.implicitHeight

    signal endTapped()

    // Open, or back to rest.
    function moveTo(open) {
        container.gesture.setViewPosition(open ? JourneyCardGesture.FullScreen
                                               : JourneyCardGesture.Minimized);
    }

    // The card's drop shadow lies outside the container, whose area clips, so its sides and top
    // show in full however wide the window.
    CardShadow {
        objectName: "tbtBottomCardShadow"
        y: container.content.y
        width: card.width
        height: card.height
        radius: card.radius
        shadowRadius: 17
        offsetY: 0
    }

    JourneyExpandableCardView {
        id: container
        objectName: "tbtCardContainer"
        anchors.fill: parent
        topPaddingForFullScreen: root.openY
        topPaddingForNormal: root.restingY
        topPaddingForMinimized: root.restingY
        list: steps

        RoundedCornerRectangle {
            id: card
            objectName: "tbtBottomCard"
            width: root.width
            height: root.height - root.openY
            radius: 10
            corners: 1 | 2
            color: Theme.colors.listViewBackground

            PointerStop {}

            ColumnLayout {
                anchors.fill: parent
                spacing: 0
                TbTCardHeaderView {
                    id: header
                    Layout.fillWidth: true
                    store: root.store
                    isDraggable: true
                    topCornerRadius: card.radius
                    onEndTapped: root.endTapped()
                    onGrabBarActivated: root.moveTo(!root.expanded)
                }
                ListView {
                    id: steps
                    objectName: "tbtStepList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    // Press-drags and the wheel are the card's, which scrolls the list when open.
                    interactive: false
                    boundsBehavior: Flickable.StopAtBounds
                    model: root.store.stepRows
                    // Passed steps simply drop out: nothing slides.
                    delegate: JourneyDirectionCell {
                        x: 20
                        width: ListView.view.width - 40
                        titleFont: Theme.font(15, Font.DemiBold)
                        subTitleFont: Theme.font(12, Font.Normal)
                        subTitleColor: Theme.colors.gray
                    }
                }
            }
        }
    }
}
