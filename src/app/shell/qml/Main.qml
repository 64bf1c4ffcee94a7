import QtQuick
import QtQuick.Window
import Orvel
import Orvel.Kit

// The one window of the app: the root container, and over it the modal views and the alerts.
Window {
    id: root

    required property AppContainer container
    required property AppHostingController hosting

    width: 430
    height: 900
    minimumWidth: 360
    minimumHeight: 640
    visible: true
    title: "Orvel"
    color: Theme.colors.appSystemBackground

    AppContainerView {
        anchors.fill: parent
        container: root.container
    }
    ModalHost {
        anchors.fill: parent
        hosting: root.hosting
    }
    AlertPresenter {
        anchors.fill: parent
        hosting: root.hosting
    }
}
