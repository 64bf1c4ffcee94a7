import QtQuick
import Orvel
import Orvel.Kit

// A modal view sent on the modal channel, over the whole app on the modal background. It takes
// the keyboard while shown, so Escape reaches the view first; an Escape the view leaves alone
// goes up to the window's Escape, which closes the topmost layer: this view. Closing hands the
// keyboard back to whatever had it before.
Rectangle {
    id: root

    required property AppHostingController hosting

    visible: hosting.modalVisible
    color: Theme.colors.modalBackground
    opacity: visible ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 200 } }

    // Tab and Shift+Tab go round the view's own controls; the app behind the dim is out of reach.
    // A Tab on the view itself (no control focused yet) goes to its first or last control. A
    // control moves on itself along the window's chain: past the view's last control (or before
    // its first) it lands on a guard, which hands the focus round to the other end.
    Keys.onTabPressed: event => {
        root.focusControlAtEnd(true);
        event.accepted = true;
    }
    Keys.onBacktabPressed: event => {
        root.focusControlAtEnd(false);
        event.accepted = true;
    }
    function focusControlAtEnd(first) {
        const control = first ? startGuard.nextItemInFocusChain(true) : endGuard.nextItemInFocusChain(false);
        if (control && control !== startGuard && control !== endGuard)
            control.forceActiveFocus(first ? Qt.TabFocusReason : Qt.BacktabFocusReason);
        else
            content.forceActiveFocus(); // a view without controls keeps the keyboard itself
    }

    PointerStop {} // the app behind takes no press and no wheel turn

    Item {
        id: startGuard
        activeFocusOnTab: true
        onActiveFocusChanged: if (activeFocus) root.focusControlAtEnd(false)
    }
    Loader {
        id: content
        anchors.fill: parent
        focus: true
        onLoaded: {
            // A view that took the keyboard itself keeps it.
            if (!item.activeFocus)
                content.forceActiveFocus();
        }
    }
    Item {
        id: endGuard
        activeFocusOnTab: true
        onActiveFocusChanged: if (activeFocus) root.focusControlAtEnd(true)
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
