import QtQuick
import QtQuick.Layouts
import Orvel
import Orvel.Kit

// The welcome screen, one design in every flavour: indigo with the swirl over it (gone while the
// sign-in sheet is up), the logo, the info text, sign in with a mobile number (the sign-in sheet
// opens over it), "no password needed", "OR", continue as a guest, and the terms-and-privacy
// line. Tab reaches both buttons and both links.
Rectangle {
    id: root

    required property UserOnboardingController controller
    property bool signInPresented: false

    color: Theme.colors.ZELVI_indigo
    focus: true

    Component.onCompleted: {
        root.controller.appeared();
        root.forceActiveFocus();
    }
    // Back from the sign-in sheet, the keyboard works here again.
    onSignInPresentedChanged: if (!root.signInPresented) root.forceActiveFocus()

    Image {
        objectName: "welcomeSwirl"
        visible: !root.signInPresented
        anchors.fill: parent
        source: visible ? Images.url("zelvi_swirl", Theme.dark) : ""
        sourceSize: Qt.size(Math.ceil(width), Math.ceil(height))
        fillMode: Image.PreserveAspectCrop
    }

    ColumnLayout {
        id: content
        // A phone-like column inside the default padding, however wide the window; the two spacers
        // give up their room first when the window is short.
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Defaults.padding, 448)
        height: Math.min(parent.height - 2 * Defaults.padding, implicitHeight + 60 + 195)
        spacing: 0

        Item { Layout.fillHeight: true; Layout.maximumHeight: 60 }
        Image {
            objectName: "welcomeLogo"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredHeight: 70
            Layout.preferredWidth: implicitHeight > 0 ? 70 * implicitWidth / implicitHeight : 70
            Layout.bottomMargin: 35
            source: Images.url("ZELVI_userOnboardingLogo", Theme.dark)
            sourceSize.height: 70
            fillMode: Image.PreserveAspectFit
        }
        Text {
            objectName: "welcomeInfo"
            Layout.fillWidth: true
            // 42 in from the column's own padding.
            Layout.leftMargin: 42
            Layout.rightMargin: 42
            text: root.controller.infoText
            font: Theme.font(18, Font.Normal)
            color: "white"
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        Item { Layout.fillHeight: true; Layout.maximumHeight: 195 }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: Defaults.padding
            Layout.bottomMargin: Defaults.padding
            spacing: 16

            FocusLargeButton {
                objectName: "welcomeSignIn"
                accessibilityIdentifier: "sign-in-with-mobile-button"
                Layout.fillWidth: true
                text: root.controller.signInText
                foregroundColor: Theme.colors.ZELVI_indigo
                foregroundColorDark: Theme.colors.ZELVI_indigo
                backgroundColor: "white"
                backgroundColorDark: "white"
                boarderColor: "transparent"
                boarderColorDark: "white"
                onClicked: root.controller.signIn()
            }
            Text {
                objectName: "welcomeNoPassword"
                Layout.fillWidth: true
                text: root.controller.noPasswordText
                font: Theme.font(13, Font.Normal)
                color: "white"
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
            }
            Text {
                objectName: "welcomeOr"
                Layout.fillWidth: true
                text: root.controller.orText
                font: Theme.font(13, Font.Normal)
                color: "white"
                horizontalAlignment: Text.AlignHCenter
            }
            FocusLargeButton {
                objectName: "continueAsGuest"
                accessibilityIdentifier: "continue-as-guest-button"
                Layout.fillWidth: true
                text: root.controller.guestText
                hasBoarder: true
                foregroundColor: "white"
                foregroundColorDark: "white"
                backgroundColor: "transparent"
                backgroundColorDark: "transparent"
                boarderColor: "white"
                boarderColorDark: "white"
                onClicked: root.controller.continueAsGuest()
            }
        }
        TermsAndConditionsView {
            Layout.fillWidth: true
            termsAgreeText: root.controller.termsAgreeText
            termsOfUseText: root.controller.termsOfUseText
            privacyPolicyText: root.controller.privacyText
            joiningText: root.controller.joiningText
            isUserOnboarding: true
            font: Theme.font(13, Font.Normal)
            links: TermsLinks {
                flavour: Theme.flavour
                termsUrl: root.controller.termsUrl
                privacyUrl: root.controller.privacyUrl
                termsArticleId: root.controller.termsArticleId
                privacyArticleId: root.controller.privacyArticleId
                onChatArticleRequested: articleId => root.controller.openChatArticle(articleId)
            }
        }
        Item { Layout.preferredHeight: 32 }
    }
}
