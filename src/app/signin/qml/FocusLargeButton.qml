import QtQuick
import Orvel.Kit

// The app's large button, reachable with Tab, pressed with Enter, Return or Space, with a visible
// focus ring; a disabled button is drawn at 0.6 opacity and takes no input.
LargeRoundedButton {
    id: root

    activeFocusOnTab: enabled
    opacity: enabled ? 1.0 : 0.6
    Accessible.onPressAction: if (root.enabled) root.clicked()

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            if (root.enabled)
                root.clicked();
            event.accepted = true;
        }
    }

    SignInFocusRing {
        anchors.fill: parent
        radius: height / 2
        visible: root.activeFocus && Theme.keyboardFocusVisible
    }
}
