import QtQuick
import QtQuick.Layouts
import Orvel.Kit
import Orvel.AppMap
import Orvel.Guidance

// The trip card's header: time left in large type, then distance left and the arrival clock
// ("850m • 10:45am"), and the End button when an end action is offered. A draggable header lays
// the grab bar over the top of the row, which keeps its 20 points above the texts either way.
// The header casts the card's drop shadow; `topCornerRadius` rounds its top corners with the
// card's.
Item {
    id: root

    required property TurnByTurnNavigationStore store
    property bool hasEndAction: true
    property bool isDraggable: false
    property real topCornerRadius: 0

    signal endTapped()
    // Return, Enter or Space on the focused grab bar: the card opens or closes.
    signal grabBarActivated()

    implicitHeight: row.anchors.topMargin + row.height
    z: 1

    CardShadow {
        objectName: "tbtHeaderShadow"
        anchors.fill: parent
        radius: root.topCornerRadius
        shadowRadius: 17
        offsetY: 0
    }
    RoundedCornerRectangle {
        anchors.fill: parent
        radius: root.topCornerRadius
        corners: 1 | 2
        color: Theme.colors.headerCarBackground
    }
    // The bar's own ground.
    RoundedCornerRectangle {
        anchors.fill: parent
        radius: root.topCornerRadius
        corners: 1 | 2
        color: Theme.colors.cardHeaderViewBackground
    }

    GrabBar {
        id: grab
        objectName: "tbtGrabBar"
        visible: root.isDraggable
        // Over the row, and first of the header's controls for Tab: the keyboard's way to open the
        // card (the bar itself is not announced).
        z: 1
        anchors.horizontalCenter: parent.horizontalCenter
        topPadding: 16
        activeFocusOnTab: visible
        Keys.onReturnPressed: root.grabBarActivated()
        Keys.onEnterPressed: root.grabBarActivated()
        Keys.onSpacePressed: root.grabBarActivated()
        FocusRing {
            visible: grab.activeFocus && Theme.keyboardFocusVisible
            x: -3
            y: grab.topPadding - 3
            width: grab.width + 6
            height: grab.height - grab.topPadding + 6
        }
    }

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 20
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        height: 88
        spacing: 10
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 4
            Text {
                objectName: "tbtRemainTime"
                text: root.store.remainTime
                font: Theme.font(24, Font.DemiBold)
                color: Theme.colors.appTextColor
            }
            Text {
                objectName: "tbtRemainLine"
                text: root.store.remainDistance + root.store.remainDistanceLbl + " \u2022 "
                      + root.store.arrivalTime
                font: Theme.font(18, Font.Medium)
                color: Theme.colors.appTextColor
            }
        }
        // Pushes the End button to the right edge, however short the texts.
        Item { Layout.fillWidth: true }
        GuidanceButton {
            objectName: "tbtEndButton"
            visible: root.hasEndAction
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 88
            Layout.preferredHeight: 44
            text: Strings.text("turnbyturn_end").toUpperCase()
            color: Theme.colors.red
            textColor: "white"
            onClicked: root.endTapped()
        }
    }
}
