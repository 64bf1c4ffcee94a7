import QtQuick
import QtQuick.Layouts
import Orvel.Kit
import Orvel.Guidance

// The guidance screen over the whole window: the trip's own live map followed by the camera, and
// over it either the instruction banner, the locate and sound controls and the trip card with the
// End button, or, once arrived (and while there is a journey), the arrival sheet alone. In a wide
// window the overlays keep the card column, placed as in a narrow window. End passes whether the
// trip was over when it was pressed.
Item {
    id: root

    required property TurnByTurnNavigationStore store
    required property TurnByTurnNavigationViewState viewState
    // Width of the column the cards keep in a wide window (the whole width otherwise).
    property real cardWidth: width
    // The space kept free at the top when the trip card is open to full screen.
    readonly property real topPaddingForFullscreen: 116
    readonly property bool showsArrival: root.store.hasJourney && root.viewState.showArrivedViewPresented

    signal endAction(bool isFinished)

    // Guidance takes the keyboard as it comes (the arrival sheet takes it as it shows): Tab goes
    // through its controls.
    Component.onCompleted: if (!root.showsArrival) forceActiveFocus()

    Rectangle { anchors.fill: parent; color: Theme.colors.appSystemBackground }

    // The trip's own map, followed by the camera; a gesture on it stops the following.
    OrvelTbTViewRepresentable {
        id: controller
        objectName: "guidanceMap"
        anchors.fill: parent
        store: root.store
        viewState: root.viewState
        darkAppearance: Theme.dark
    }

    Item {
        objectName: "tbtOverlays"
        width: Math.min(root.cardWidth, root.width)
        height: root.height
        visible: !root.showsArrival

        // The banner at the top, the controls at the foot above a space of the full-screen top
        // space and 8 (less a bottom safe area, which a desktop window does not have).
        ColumnLayout {
            anchors.fill: parent
            spacing: 0
            TbTTopOverlayView {
                Layout.fillWidth: true
                store: root.store
            }
            Item { Layout.preferredWidth: 1; Layout.preferredHeight: 10 }
            Item { Layout.fillHeight: true }
            TbTRightOverlayView {
                Layout.alignment: Qt.AlignRight
                Layout.rightMargin: 10
                store: root.store
                // The trip's map store sends the traveller's position to the map, which re-centres on it.
                onRecenterTapped: root.store.mapStore ? root.store.mapStore.repositionWithUsersLocation()
                                                      : controller.recenter()
            }
            Item { Layout.preferredWidth: 1; Layout.preferredHeight: root.topPaddingForFullscreen + 8 }
        }
        TbTBottomOverlayView {
            id: bottomCard
            anchors.fill: parent
            fullScreenTop: root.topPaddingForFullscreen
            store: root.store
            onEndTapped: root.endAction(root.store.isFinished)
        }
    }

    TurnByTurnNavigationArrivedView {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        width: Math.min(root.cardWidth, root.width)
        visible: root.showsArrival
        store: root.store
        onDoneTapped: root.endAction(true)
    }
}
