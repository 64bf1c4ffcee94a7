import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvel
import Orvel.Kit

// The create-account step: full name and e-mail (prefilled from the account), a message under
// each while it is refused, the consent tick, and Create, enabled once both are accepted and the
// tick is set. Cancel asks before leaving sign-up as a guest. The name field takes the focus
// 0.3 s after the step shows.
Item {
    id: root
    objectName: "signUpStep"

    required property SignUpViewState viewState
    readonly property var texts: viewState.texts
    // While the step's request runs the sheet lays its waiting layer, with this text, over the
    // whole window.
    readonly property bool waiting: root.viewState.isUpdatingProfile
    readonly property string waitingTitle: root.texts.creating
    readonly property bool orvel: viewState.flavour === "orvel"

    function releaseFields() {
        nameBox.isResponder = false;
        emailBox.isResponder = false;
    }
    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
    }

    Component.onCompleted: root.viewState.appeared()
    Timer {
        interval: 300
        running: true
        onTriggered: nameBox.isResponder = true
    }

    // The consent tick, which Create waits for, comes into view with the field being typed into,
    // above the on-screen keyboard.
    KeepFocusedFieldInView {
        view: scroll
        alsoShow: consent
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: Defaults.padding
        anchors.leftMargin: Defaults.padding
        anchors.rightMargin: Defaults.padding
        spacing: 8
        enabled: !root.viewState.isUpdatingProfile
        Accessible.ignored: root.viewState.isUpdatingProfile

        TextLinkButton {
            objectName: "signUpCancel"
            Layout.alignment: Qt.AlignLeft | Qt.AlignTop
            text: root.texts.cancel
            font: Theme.font(15, Font.Normal)
            onClicked: {
                root.releaseFields();
                root.viewState.cancel();
            }
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: root.texts.title
            font: Theme.font(17, Font.DemiBold)
            color: Theme.colors.appTextColor
        }
        SpacedText {
            objectName: "signUpExplanation"
            visible: !root.orvel
            Layout.fillWidth: true
            Layout.topMargin: 30
            text: root.texts.extraInfo
            font: Theme.font(15, Font.Normal)
            color: Theme.colors.appTextColor
            wrapMode: Text.WordWrap
            lineSpacing: 7
        }
        Flickable {
            id: scroll
            // Reaches 4 points past the column on each side, so the fields' focus rings are not
            // cut off by its clip.
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: -4
            Layout.rightMargin: -4
            contentHeight: form.implicitHeight + 24
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: form
                x: 4
                y: 24
                width: parent.width - 8
                spacing: 0

                SignInTextField {
                    id: nameBox
                    objectName: "signUpNameField"
                    Layout.fillWidth: true
                    Layout.bottomMargin: 4
                    placeholderText: root.texts.fullName
                    text: root.viewState.displayName
                    field.onTextEdited: root.viewState.displayName = nameBox.text
                }
                Text {
                    objectName: "signUpNameMessage"
                    Layout.fillWidth: true
                    Layout.bottomMargin: 16
                    text: root.texts.invalidName
                    font: Theme.font(13, Font.Normal)
                    // Always laid out; only its colour shows whether the name is refused.
                    color: root.viewState.isDisplayNameValid ? "transparent"
                                                             : Theme.colors.secondaryAppTextColor
                    wrapMode: Text.WordWrap
                }
                SignInTextField {
                    id: emailBox
                    objectName: "signUpEmailField"
                    Layout.fillWidth: true
                    Layout.bottomMargin: 4
                    placeholderText: root.texts.email
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                    text: root.viewState.email
                    field.onTextEdited: root.viewState.email = emailBox.text
                }
                Text {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 16
                    text: root.texts.invalidEmail
                    font: Theme.font(13, Font.Normal)
                    color: root.viewState.isEmailValid ? "transparent" : Theme.colors.secondaryAppTextColor
                    wrapMode: Text.WordWrap
                }

                // The consent row: the tick box, and the consent text whose link opens the privacy
                // notice; a click anywhere else on the row sets or clears the tick.
                Item {
                    id: consent
                    objectName: "signUpConsentRow"
                    Layout.fillWidth: true
                    implicitHeight: consentRow.implicitHeight

                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.viewState.toggleConsent()
                    }
                    RowLayout {
                        id: consentRow
                        width: parent.width
                        spacing: 16

                        Item {
                            id: checkbox
                            objectName: "signUpConsentBox"
                            Layout.alignment: Qt.AlignTop
                            Layout.topMargin: 2
                            Layout.leftMargin: 1
                            Layout.preferredWidth: 16
                            Layout.preferredHeight: 16
                            activeFocusOnTab: true
                            Accessible.role: Accessible.CheckBox
                            Accessible.checkable: true
                            Accessible.checked: root.viewState.marketingConsent
                            Accessible.name: root.texts.consent
                            Keys.onPressed: event => {
                                if (event.key === Qt.Key_Space || event.key === Qt.Key_Return
                                    || event.key === Qt.Key_Enter) {
                                    root.viewState.toggleConsent();
                                    event.accepted = true;
                                }
                            }
                            readonly property bool ticked: root.viewState.marketingConsent

                            Rectangle {
                                anchors.fill: parent
                                radius: 3
                                color: checkbox.ticked ? Theme.colors.greenCheckedBox : "transparent"
                                border.width: 1
                                border.color: checkbox.ticked && !root.orvel ? Theme.colors.greenCheckedBox
                                                                              : Theme.colors.appTextColor
                            }
                            // The tick: two strokes in the background colour.
                            Item {
                                anchors.centerIn: parent
                                width: 12
                                height: 12
                                visible: checkbox.ticked
                                Rectangle {
                                    x: 1; y: 6
                                    width: 5; height: 2
                                    radius: 1
                                    rotation: 45
                                    color: Theme.colors.appSystemBackground
                                }
                                Rectangle {
                                    x: 3; y: 5
                                    width: 9; height: 2
                                    radius: 1
                                    rotation: -50
                                    color: Theme.colors.appSystemBackground
                                }
                            }
                            MouseArea {
                                anchors.fill: parent
                                anchors.margins: -6
                                cursorShape: Qt.PointingHandCursor
                                onClicked: root.viewState.toggleConsent()
                            }
                            FocusRing {
                                anchors.fill: parent
                                radius: 5
                                visible: checkbox.activeFocus && Theme.keyboardFocusVisible
                            }
                        }
                        Item {
                            id: consentText
                            objectName: "signUpConsentText"
                            Layout.fillWidth: true
                            implicitHeight: consentLabel.implicitHeight
                            activeFocusOnTab: true
                            Accessible.role: Accessible.Link
                            Accessible.name: consentLabel.text
                            function press() {
                                root.releaseFields();
                                root.viewState.openPrivacyNotice();
                            }
                            Keys.onPressed: event => {
                                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                                    || event.key === Qt.Key_Space) {
                                    consentText.press();
                                    event.accepted = true;
                                }
                            }
                            SpacedText {
                                id: consentLabel
                                objectName: "signUpConsentLabel"
                                width: parent.width
                                textFormat: Text.StyledText
                                wrapMode: Text.WordWrap
                                text: root.orvel
                                      ? root.escaped(root.texts.consent) + " "
                                        + root.escaped(root.texts.clickToView)
                                        + " <b>" + root.escaped(root.texts.privacyNotice) + "</b>"
                                      : root.escaped(root.texts.consent) + " <font color=\""
                                        + Theme.colors.highlightLinkColor + "\">"
                                        + root.escaped(root.texts.privacyPolicy) + ".</font>"
                                font: Theme.font(root.orvel ? 15 : 13, Font.Normal)
                                // The orvel text sets no spacing of its own.
                                lineSpacing: root.orvel ? 0 : 5
                                color: Theme.colors.appTextColor
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: consentText.press()
                            }
                            FocusRing {
                                anchors.fill: parent
                                radius: 6
                                visible: consentText.activeFocus && Theme.keyboardFocusVisible
                            }
                        }
                    }
                }
            }
        }
        FocusLargeButton {
            objectName: "signUpCreate"
            Layout.fillWidth: true
            Layout.bottomMargin: 4
            text: root.texts.create
            enabled: root.viewState.canContinue
            foregroundColor: Theme.colors.appSystemBackground
            foregroundColorDark: Theme.colors.appSystemBackground
            backgroundColor: Theme.colors.appTextColor
            backgroundColorDark: Theme.colors.appTextColor
            boarderColor: "transparent"
            boarderColorDark: "white"
            onClicked: {
                root.releaseFields();
                root.viewState.createAccount();
            }
        }
    }
}
