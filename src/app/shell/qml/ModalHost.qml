import QtQuick
import Orvel
import Orvel.Kit

// A modal view sent on the modal channel, over the whole app on the modal background. It takes
// the keyboard while shown, so Escape reaches the view first; an Escape the view leaves alone
// closes it here. Closing hands the keyboard back to whatever had it before.
Rectangle {
    id: root

    required property AppHostingController hosting

    visible: hosting.modalVisible
    color: Theme.colors.modalBackground
    opacity: visible ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 200 } }

    Keys.onEscapePressed: event => {
        root.hosting.dismissModal();
        event.accepted = true;
    }

    MouseArea { anchors.fill: parent } // the app behind does not take taps
    WheelStop {}

    Loader {
        id: content
        objectName: "modalContent"
        anchors.fill: parent
        focus: true
        onLoaded: {
            // A view that took the keyboard itself keeps it.
            if (!item.activeFocus)
                content.forceActiveFocus();
        }
    }
    Connections {
        target: root.hosting
        function onModalChanged() {
            if (root.hosting.modalVisible)
                content.setSource(root.hosting.modalView, root.hosting.modalProperties);
            else
                content.source = "";
        }
    }
    FocusReturn {
        sheet: root
        shown: root.hosting.modalVisible
    }
}
