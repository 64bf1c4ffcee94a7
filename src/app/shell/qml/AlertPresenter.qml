import QtQuick
import Orvel

// The app-wide alert: one dialog at a time over everything (AlertDialog). The dialog, and the
// controls it is made of, are made with the first alert the controller shows, not with the window.
Item {
    id: root

    required property AppHostingController hosting

    // Who gets the keyboard back when the dialog closes: what has it as the dialog opens, or,
    // where a control let go of it on its way to the alert and only the item around that control
    // holds it (the number field that ends its editing as its info button asks for the alert),
    // that control.
    function keyboardOwner() {
        const now = root.Window.activeFocusItem;
        const gone = root._letGo;
        return gone && now === root._last && gone.visible && gone.enabled ? gone : now;
    }
    property Item _last: null
    property Item _letGo: null
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const now = root.Window.activeFocusItem;
            const before = root._last;
            let around = false;
            for (let at = before ? before.parent : null; at && now; at = at.parent) {
                if (at === now) {
                    around = true;
                    break;
                }
            }
            root._letGo = around ? before : null;
            root._last = now;
        }
    }

    Loader {
        id: dialog
        anchors.fill: parent
    }
    Connections {
        target: root.hosting
        function onAlertChanged() {
            if (root.hosting.alertVisible && dialog.item === null)
                dialog.setSource(Qt.resolvedUrl("AlertDialog.qml"),
                                 { hosting: root.hosting, presenter: root });
            if (dialog.item !== null)
                dialog.item.follow();
        }
    }
}
