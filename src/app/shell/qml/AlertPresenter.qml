import QtQuick
import Orvel

// The app-wide alert: one dialog at a time over everything (AlertDialog). The dialog, and the
// controls it is made of, are made with the first alert the controller shows, not with the window.
Item {
    id: root

    required property AppHostingController hosting

    Loader {
        id: dialog
        anchors.fill: parent
    }
    Connections {
        target: root.hosting
        function onAlertChanged() {
            if (root.hosting.alertVisible && dialog.item === null)
                dialog.setSource(Qt.resolvedUrl("AlertDialog.qml"), { hosting: root.hosting });
            if (dialog.item !== null)
                dialog.item.follow();
        }
    }
}
