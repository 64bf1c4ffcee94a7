import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Orvel
import Orvel.Kit

// The app-wide alert's dialog (AlertPresenter makes it with the first alert): one dialog at a time
// over everything. Its texts are taken when it opens, so they stay while it fades out. However the
// dialog closes, the queue hears of it.
// Keyboard: Enter presses the default button (the first that is not a cancel button, else the
// only one), Escape the cancel button where there is one, Tab moves between the buttons (with a
// focus ring) and Space presses the focused one.
Item {
    id: root

    required property AppHostingController hosting
    // Tells who has the keyboard as the dialog opens (AlertPresenter.keyboardOwner()).
    property Item presenter: null

    Popup {
        id: dialog
        objectName: "alertDialog"

        property int serial: -1
        property int hidingSerial: -1
        property string title: ""
        property string message: ""
        property bool actionSheet: false
        // The buttons as { title, role }, set in one piece: a title never meets the role of
        // another alert's button while the list changes.
        property var buttons: []
        readonly property int defaultIndex: {
            const at = buttons.findIndex(button => button.role !== AppHostingController.CancelRole);
            return at >= 0 || buttons.length === 0 ? at : 0;
        }
        readonly property int cancelIndex:
            buttons.findIndex(button => button.role === AppHostingController.CancelRole)

        function press(index) {
            if (index >= 0 && dialog.opened)
                root.hosting.buttonTapped(dialog.serial, index);
        }

        parent: root
        modal: true
        focus: true
        closePolicy: Popup.NoAutoClose
        // An action sheet sits at the foot of the cards' column (all of a narrow window); an
        // alert in the middle of the window.
        width: dialog.actionSheet ? root.hosting.cardColumnWidth(root.width) - 16
                                  : Math.min(300, root.width - 48)
        // On whole points, so its one-point lines fall on a row of pixels.
        x: dialog.actionSheet ? 8 : Math.round((root.width - width) / 2)
        y: Math.round(dialog.actionSheet ? root.height - height - 16 : (root.height - height) / 2)
        padding: 0

        T.Overlay.modal: Rectangle { color: Theme.colors.modalBackground }
        enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120 } }
        exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 80 } }

        background: Item {
            CardShadow { anchors.fill: parent; radius: 14 }
            Rectangle {
                anchors.fill: parent
                radius: 14
                color: Theme.colors.cardHeaderViewBackground
            }
        }

        contentItem: ColumnLayout {
            id: content
            spacing: 0
            focus: true
            Keys.onReturnPressed: dialog.press(dialog.defaultIndex)
            Keys.onEnterPressed: dialog.press(dialog.defaultIndex)
            Keys.onEscapePressed: dialog.press(dialog.cancelIndex)

            ColumnLayout {
                Layout.fillWidth: true
                Layout.margins: 20
                spacing: 6
                Text {
                    objectName: "alertTitle"
                    Layout.fillWidth: true
                    text: dialog.title
                    font: Theme.font(17, Font.DemiBold)
                    color: Theme.colors.appTextColor
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                }
                Text {
                    objectName: "alertMessage"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: dialog.message
                    font: Theme.font(14, Font.Normal)
                    color: Theme.colors.secondaryAppTextColor
                    // A long link has no blanks to break at: it breaks anywhere rather than
                    // running past the dialog's edges.
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    horizontalAlignment: Text.AlignHCenter
                    lineHeight: 1.15
                }
            }
            Repeater {
                model: dialog.buttons
                delegate: ColumnLayout {
                    id: buttonRow
                    required property int index
                    required property var modelData
                    readonly property int role: modelData.role
                    Layout.fillWidth: true
                    spacing: 0
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 1
                        color: Theme.colors.searchbarBackground
                    }
                    Item {
                        objectName: "alertButton" + buttonRow.index
                        Layout.fillWidth: true
                        implicitHeight: 48
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Button
                        Accessible.name: buttonRow.modelData.title
                        Keys.onSpacePressed: dialog.press(buttonRow.index)
                        Keys.onReturnPressed: dialog.press(buttonRow.index)
                        Keys.onEnterPressed: dialog.press(buttonRow.index)
                        FocusRing {
                            objectName: "focusRing"
                            anchors.fill: parent
                            anchors.margins: 3
                            radius: 8
                            visible: parent.activeFocus && Theme.keyboardFocusVisible
                        }
                        Rectangle {
                            anchors.fill: parent
                            color: Theme.dark ? "white" : "black"
                            opacity: press.pressed ? 0.06 : 0
                        }
                        Text {
                            anchors.centerIn: parent
                            width: parent.width - 24
                            text: buttonRow.modelData.title
                            font: Theme.font(16, buttonRow.role === AppHostingController.CancelRole
                                                 ? Font.DemiBold : Font.Medium)
                            color: buttonRow.role === AppHostingController.DestructiveRole
                                   ? Theme.colors.red : Theme.colors.highlightLinkColor
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                        }
                        MouseArea {
                            id: press
                            anchors.fill: parent
                            onClicked: root.hosting.buttonTapped(dialog.serial, buttonRow.index)
                        }
                    }
                }
            }
        }

        // A screen that comes up under the open dialog (the welcome screen after the splash) takes
        // the keyboard as it comes: the dialog takes it back, so Enter and Escape stay its own.
        Connections {
            target: root.Window.window
            enabled: dialog.visible && root.hosting.alertVisible
            function onActiveFocusItemChanged() {
                for (let at = root.Window.activeFocusItem; at; at = at.parent) {
                    if (at === content)
                        return;
                }
                content.forceActiveFocus();
            }
        }

        // The serial of the alert going away, even if the next one is already being shown.
        onAboutToHide: dialog.hidingSerial = dialog.serial
        onClosed: {
            root.hosting.alertClosed(dialog.hidingSerial);
            // Closed, a popup leaves the keyboard with the window's root item, where no Escape
            // handler hears it: it goes back to what had it before the first of these alerts.
            if (!dialog.visible && root.keyboardBefore !== null) {
                const back = root.keyboardBefore;
                root.keyboardBefore = null;
                if (back.visible)
                    back.forceActiveFocus();
            }
        }
    }

    // What had the keyboard when the dialog opened, kept across alerts shown one after another.
    property Item keyboardBefore: null

    // Follows the controller: opens the dialog with the alert it shows now, or closes it.
    function follow() {
        if (root.hosting.alertVisible) {
            dialog.serial = root.hosting.alertSerial;
            dialog.title = root.hosting.alertTitle;
            dialog.message = root.hosting.alertMessage;
            dialog.actionSheet = root.hosting.alertIsActionSheet;
            const roles = root.hosting.alertButtonRoles;
            dialog.buttons = root.hosting.alertButtonTitles.map(
                (title, i) => ({ title: title, role: roles[i] }));
            if (!dialog.visible && root.keyboardBefore === null)
                root.keyboardBefore = root.presenter ? root.presenter.keyboardOwner()
                                                     : root.Window.activeFocusItem;
            dialog.open();
            content.forceActiveFocus();
        } else if (dialog.visible) {
            // Also while it still fades in: a button pressed then has answered it.
            dialog.close();
        }
    }
}
