import QtQuick
import QtQuick.Layouts
import Orvel.Kit
import Orvel.Planner
import Orvel.Guidance

// The trip card at the bottom of the guidance screen: its header with the End button rests at the
// bottom; dragged up (or its grab bar pressed) it opens to full screen, `fullScreenTop` below the top, over
// the steps still ahead: the origin row while nothing is passed, one row per step, the
// destination row. Where a drag takes it is the journey card's rule, with normal and minimised
// at the same rest.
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

    JourneyExpandableCardView {
        id: container
        objectName: "tbtCardContainer"
        anchors.fill: parent
        topPaddingForFullScreen: root.openY
        topPaddingForNormal: root.restingY
        topPaddingForMinimized: root.restingY

        CardShadow {
            anchors.fill: card
            radius: card.radius
        }
        Rectangle {
            id: card
            objectName: "tbtBottomCard"
            width: root.width
            height: root.height - root.openY
            radius: 20
            // The named header colour lies behind the whole card; the grab bar and the header row
            // lie on the card header's own ground above it.
            color: Theme.colors.headerCarBackground

            PointerStop {}
            Rectangle {
                width: parent.width
                height: dragArea.height
                radius: card.radius
                color: Theme.colors.cardHeaderViewBackground
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: card.radius
                    color: parent.color
                }
            }

            // Dragging the header moves the card.
            JourneyCardDragArea {
                id: dragArea
                card: container
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: root.handleHeight
            }

            ColumnLayout {
                anchors.fill: parent
                spacing: 0
                TbTCardHeaderView {
                    id: header
                    Layout.fillWidth: true
                    store: root.store
                    isDraggable: true
                    onEndTapped: root.endTapped()
                    onGrabBarActivated: root.moveTo(!root.expanded)
                }
                Rectangle {
                    Layout.fillWidth: true
                    height: 1
                    color: Theme.colors.secondaryAppTextColor
                    opacity: 0.2
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    color: Theme.colors.listViewBackground
                    ListView {
                        objectName: "tbtStepList"
                        anchors.fill: parent
                        clip: true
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
}
