import QtQuick
import QtQuick.Layouts
import Orvel.Kit
import Orvel.Guidance

// The guidance screen: the trip's own live map followed by the camera, the instruction banner,
// the sound and locate controls, the trip card with the End button, and the arrival sheet.
// End passes whether the trip was over when it was pressed.
Item {
    id: root

    required property TurnByTurnNavigationStore store
    required property TurnByTurnNavigationViewState viewState
    // Width of the column the cards keep in a wide window (the whole width otherwise).
    property real cardWidth: width

    signal endAction(bool isFinished)

    objectName: "turnByTurnNavigationView"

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

    TbTTopOverlayView {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.topMargin: 16
        anchors.leftMargin: 12
        width: root.cardWidth - 24
        store: root.store
    }
    TbTRightOverlayView {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.bottom: bottomCard.top
        anchors.bottomMargin: 16
        store: root.store
        following: controller.isTracking
        // The trip's map store sends the traveller's position to the map, which re-centres on it.
        onRecenterTapped: root.store.mapStore ? root.store.mapStore.repositionWithUsersLocation()
                                              : controller.recenter()
    }
    TbTBottomOverlayView {
        id: bottomCard
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        width: root.cardWidth
        height: Math.min(260, root.height * 0.38)
        store: root.store
        onEndTapped: root.endAction(root.store.isFinished)
    }

    Rectangle {
        anchors.fill: parent
        visible: root.viewState.showArrivedViewPresented
        color: "black"
        opacity: 0.3
        MouseArea { anchors.fill: parent }
    }
    TurnByTurnNavigationArrivedView {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        width: root.cardWidth
        visible: root.viewState.showArrivedViewPresented
        store: root.store
        onDoneTapped: root.endAction(true)
    }
}
