import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvel
import Orvel.Kit

// The second step of the sign-in sheet: the code sent by SMS to the normalised number, Verify
// (enabled once a code is typed and no sign-in runs) and the way back to change the number. The
// code field takes the focus at once.
Item {
    id: root
    objectName: "signInCodeStep"

    required property SignInViewState viewState
    readonly property var texts: viewState.texts
    // While the step's request runs the sheet lays its waiting layer, with this text, over the
    // whole window.
    readonly property bool waiting: root.viewState.isSigningIn
    readonly property string waitingTitle: root.texts.validatingCode

    Component.onCompleted: codeBox.isResponder = true

    // When the keyboard is left with nothing (the alert of a refused code closed), the code field
    // takes it back, so the traveller can correct the code at once.
    function reclaimFocus() {
        const window = root.Window.window;
        if (!root.visible || root.viewState.isSigningIn || !window)
            return;
        if (window.activeFocusItem === null || window.activeFocusItem === window.contentItem)
            codeBox.field.forceActiveFocus();
    }
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() { root.reclaimFocus(); }
    }

    KeepFocusedFieldInView { view: scroll }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: Defaults.padding
        anchors.leftMargin: Defaults.padding
        anchors.rightMargin: Defaults.padding
        spacing: 8
        enabled: !root.viewState.isSigningIn
        Accessible.ignored: root.viewState.isSigningIn

        SignInCloseButton {
            viewState: root.viewState
            Layout.alignment: Qt.AlignLeft | Qt.AlignTop
        }
        Text {
            objectName: "signInCodeHeading"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: parent.width
            text: root.viewState.codeHeading
            font: Theme.font(17, Font.DemiBold)
            color: Theme.colors.appTextColor
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        Flickable {
            id: scroll
            // Reaches 4 points past the column on each side, so the fields' focus rings are not
            // cut off by its clip.
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: -4
            Layout.rightMargin: -4
            contentHeight: form.implicitHeight + 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: form
                x: 4
                y: 32
                width: parent.width - 8
                spacing: 32
                SpacedText {
                    objectName: "signInCodeInstruction"
                    Layout.fillWidth: true
                    text: root.texts.enterCode
                    font: Theme.font(15, Font.Normal)
                    color: Theme.colors.appTextColor
                    wrapMode: Text.WordWrap
                    lineSpacing: 5
                }
                SignInTextField {
                    id: codeBox
                    objectName: "signInCodeField"
                    Layout.fillWidth: true
                    placeholderText: root.texts.verificationCode
                    inputMethodHints: Qt.ImhDigitsOnly
                    text: root.viewState.verificationCode
                    field.onTextEdited: root.viewState.verificationCode = codeBox.text
                    field.onEditingChanged: root.viewState.fieldEditingChanged()
                    // Accepted but never called: Return presses the button instead.
                    field.commitAction: function () { root.viewState.fieldCommitted(); }
                    field.onAccepted: {
                        if (root.viewState.canVerify)
                            verifyButton.clicked();
                    }
                }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 4
            spacing: 16
            FocusLargeButton {
                id: verifyButton
                objectName: "signInVerify"
                Layout.fillWidth: true
                text: root.texts.verify
                enabled: root.viewState.canVerify
                foregroundColor: Theme.colors.appSystemBackground
                foregroundColorDark: Theme.colors.appSystemBackground
                backgroundColor: Theme.colors.appTextColor
                backgroundColorDark: Theme.colors.appTextColor
                boarderColor: "transparent"
                boarderColorDark: "white"
                onClicked: {
                    codeBox.isResponder = false;
                    root.viewState.verifyCode();
                }
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 4
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: root.texts.didNotReceiveCode
                    font: Theme.font(13, Font.Normal)
                    color: Theme.colors.appTextColor
                }
                TextLinkButton {
                    objectName: "signInReEnterMobile"
                    Layout.alignment: Qt.AlignHCenter
                    text: root.texts.reEnterMobile
                    font: Theme.font(13, Font.Normal)
                    horizontalAlignment: Text.AlignHCenter
                    enabled: !root.viewState.isSigningIn
                    onClicked: root.viewState.reEnterMobile()
                }
            }
        }
    }
}
