import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvel
import Orvel.Kit

// The first step of the sign-in sheet: the mobile number after a fixed "+61", an info button,
// Continue (enabled for a valid number while no request runs) and the terms line. The number
// field takes the focus 0.3 s after the step shows, unless a request is still running then; the
// end of a later request leaves the focus where it is.
Item {
    id: root
    objectName: "signInPhoneStep"

    required property SignInViewState viewState
    readonly property var texts: viewState.texts
    // While the step's request runs the sheet lays its waiting layer, with this text, over the
    // whole window.
    readonly property bool waiting: root.viewState.isVerifyingPhoneNumber
    readonly property string waitingTitle: root.texts.validatingNumber

    Component.onCompleted: appeared()
    // Each time the sheet shows this step, the step made afresh or kept from an earlier showing.
    function appeared() {
        if (!root.viewState.isVerifyingPhoneNumber)
            focusOnAppearance.restart();
    }
    Timer {
        id: focusOnAppearance
        objectName: "focusOnAppearance"
        interval: 300
        onTriggered: {
            if (!root.visible)
                return; // the sheet closed meanwhile: the keyboard stays where it is
            numberField.isResponder = true;
            // The flag may still read true from the last showing, when the field lost the
            // keyboard with its sheet: take it all the same.
            numberField.field.forceActiveFocus();
        }
    }

    KeepFocusedFieldInView { view: scroll }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: Defaults.padding
        anchors.leftMargin: Defaults.padding
        anchors.rightMargin: Defaults.padding
        spacing: 8
        enabled: !root.viewState.isVerifyingPhoneNumber
        Accessible.ignored: root.viewState.isVerifyingPhoneNumber

        SignInCloseButton {
            viewState: root.viewState
            Layout.alignment: Qt.AlignLeft | Qt.AlignTop
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: parent.width
            text: root.texts.heading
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

                ColumnLayout {
                    spacing: 16
                    Layout.fillWidth: true
                    SpacedText {
                        objectName: "signInPhoneInstruction"
                        Layout.fillWidth: true
                        text: root.texts.enterPhoneNumber
                        font: Theme.font(15, Font.Normal)
                        color: Theme.colors.appTextColor
                        wrapMode: Text.WordWrap
                        lineSpacing: 5
                    }
                    Item {
                        id: info
                        objectName: "signInPhoneInfo"
                        Layout.fillWidth: true
                        implicitHeight: infoRow.implicitHeight
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Button
                        Accessible.name: root.texts.infoTitle
                        Keys.onPressed: event => {
                            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                                || event.key === Qt.Key_Space) {
                                info.press();
                                event.accepted = true;
                            }
                        }
                        function press() {
                            numberField.isResponder = false;
                            root.viewState.showPhoneNumberInfo();
                        }
                        RowLayout {
                            id: infoRow
                            spacing: 6
                            OrvelIcon {
                                // A fixed 16-point glyph at every scale.
                                Layout.preferredWidth: 16
                                Layout.preferredHeight: 16
                                name: "info.circle.fill"
                                size: 16
                                tint: Theme.colors.secondaryAppTextColor
                            }
                            Text {
                                Layout.fillWidth: true
                                text: root.texts.infoTitle
                                font: Theme.font(15, Font.Normal)
                                color: Theme.colors.secondaryAppTextColor
                                wrapMode: Text.WordWrap
                            }
                        }
                        MouseArea {
                            anchors.fill: infoRow
                            cursorShape: Qt.PointingHandCursor
                            onClicked: info.press()
                        }
                        FocusRing {
                            anchors.fill: infoRow
                            visible: info.activeFocus && Theme.keyboardFocusVisible
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Text {
                        text: root.texts.prefix
                        font: Theme.font(17, Font.Bold)
                        color: Theme.colors.appTextColor
                    }
                    SignInTextField {
                        id: numberBox
                        objectName: "signInPhoneField"
                        Layout.fillWidth: true
                        placeholderText: root.texts.mobileNumber
                        inputMethodHints: Qt.ImhDialableCharactersOnly
                        text: root.viewState.phoneNumber
                        field.onTextEdited: root.viewState.phoneNumber = numberBox.text
                        field.onEditingChanged: root.viewState.fieldEditingChanged()
                        // Accepted but never called: Return presses the button instead.
                        field.commitAction: function () { root.viewState.fieldCommitted(); }
                        field.onAccepted: {
                            if (root.viewState.canContinue)
                                continueButton.clicked();
                        }
                    }
                }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 4
            spacing: 16
            FocusLargeButton {
                id: continueButton
                objectName: "signInContinue"
                Layout.fillWidth: true
                text: root.texts.continue
                enabled: root.viewState.canContinue
                foregroundColor: Theme.colors.appSystemBackground
                foregroundColorDark: Theme.colors.appSystemBackground
                backgroundColor: Theme.colors.appTextColor
                backgroundColorDark: Theme.colors.appTextColor
                boarderColor: "transparent"
                boarderColorDark: "white"
                onClicked: {
                    numberField.isResponder = false;
                    root.viewState.continueWithPhoneNumber();
                }
            }
            SignInTermsLine {
                Layout.fillWidth: true
                viewState: root.viewState
                textField: numberBox.field
            }
        }
    }

    property alias numberField: numberBox
}
