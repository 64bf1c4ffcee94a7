import QtQuick
import Orvel
import Orvel.Kit

// A modal view sent on the modal channel, over the whole app on the modal background.
Rectangle {
    id: root

    required property AppHostingController hosting

    visible: hosting.modalVisible
    color: Theme.colors.modalBackground
    opacity: visible ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 200 } }

    MouseArea { anchors.fill: parent } // the app behind does not take taps

    Loader {
        id: content
        anchors.fill: parent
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
}
