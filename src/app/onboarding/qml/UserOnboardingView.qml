import QtQuick
import QtQuick.Layouts
import Orvel
import Orvel.Kit

// The welcome screen: sign in with a mobile number (the sign-in sheet opens over it), "no
// password needed", "OR", continue as a guest, and the terms-and-privacy line. The orvel flavour
// shows it under our mark on the brand gradient; zelvi on its indigo with its logo and swirl (the
// swirl goes while the sign-in sheet is up). Tab reaches both buttons and both links.
Rectangle {
    id: root
    objectName: "welcome"

    required property UserOnboardingController controller
    property bool signInPresented: false
    readonly property bool zelvi: Theme.isZelviFlavour
    readonly property color onBackground: zelvi ? "white" : Theme.colors.appTextColor

    color: zelvi ? "#1C2F5E" : Theme.colors.appSystemBackground
    focus: true

    Component.onCompleted: {
        root.controller.appeared();
        root.forceActiveFocus();
    }
    // Back from the sign-in sheet, the keyboard works here again.
    onSignInPresentedChanged: if (!root.signInPresented) root.forceActiveFocus()

    // The orvel header: the brand gradient with our mark.
    Rectangle {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: content.top
        anchors.bottomMargin: 8
        visible: !root.zelvi
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.dark ? "#07202F" : "#0B4F6C" }
            GradientStop { position: 1.0; color: Theme.dark ? "#0A3A40" : "#12888F" }
        }
        Column {
            anchors.centerIn: parent
            spacing: 14
            BrandMark {
                anchors.horizontalCenter: parent.horizontalCenter
                size: Math.min(104, header.height * 0.45)
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Orvel"
                font: Theme.font(34, Font.Bold)
                color: "white"
            }
        }
    }
    Rectangle {
        // The panel's rounded top over the header.
        visible: !root.zelvi
        anchors.top: header.bottom
        anchors.topMargin: -24
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        radius: 24
        color: Theme.colors.appSystemBackground
    }
    Image {
        objectName: "welcomeSwirl"
        visible: root.zelvi && !root.signInPresented
        anchors.fill: parent
        source: visible ? Images.url("zelvi_swirl", Theme.dark) : ""
        sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio), Math.ceil(height * Screen.devicePixelRatio))
        fillMode: Image.PreserveAspectCrop
    }

    ColumnLayout {
        id: content
        // A phone-like column, however wide the window.
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        width: Math.min(parent.width - 32, 448)
        anchors.bottomMargin: 32
        spacing: 0

        Image {
            visible: root.zelvi
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredHeight: 70
            Layout.preferredWidth: 70
            Layout.bottomMargin: 35
            source: visible ? Images.url("ZELVI_userOnboardingLogo", Theme.dark) : ""
            sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio), Math.ceil(height * Screen.devicePixelRatio))
            fillMode: Image.PreserveAspectFit
        }
        Text {
            Layout.fillWidth: true
            Layout.leftMargin: 26
            Layout.rightMargin: 26
            text: root.controller.infoText
            font: Theme.font(18, Font.Normal)
            color: root.onBackground
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(root.zelvi ? 195 : 48, Math.max(16, root.height * 0.08))
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            spacing: 16

            FocusLargeButton {
                objectName: "welcomeSignIn"
                Layout.fillWidth: true
                text: root.controller.signInText
                foregroundColor: root.zelvi ? "#1C2F5E" : Theme.colors.appSystemBackground
                foregroundColorDark: root.zelvi ? "#1C2F5E" : Theme.colors.appSystemBackground
                backgroundColor: root.zelvi ? "white" : Theme.colors.appTextColor
                backgroundColorDark: root.zelvi ? "white" : Theme.colors.appTextColor
                boarderColor: "transparent"
                boarderColorDark: "white"
                onClicked: root.controller.signIn()
            }
            Text {
                objectName: "welcomeNoPassword"
                Layout.fillWidth: true
                text: root.controller.noPasswordText
                font: Theme.font(13, Font.Normal)
                color: root.onBackground
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
            }
            Text {
                objectName: "welcomeOr"
                Layout.fillWidth: true
                text: root.controller.orText
                font: Theme.font(13, Font.Normal)
                color: root.onBackground
                horizontalAlignment: Text.AlignHCenter
            }
            FocusLargeButton {
                objectName: "continueAsGuest"
                Layout.fillWidth: true
                text: root.controller.guestText
                hasBoarder: true
                foregroundColor: root.onBackground
                foregroundColorDark: root.onBackground
                backgroundColor: "transparent"
                backgroundColorDark: "transparent"
                boarderColor: root.zelvi ? "white" : Theme.colors.appTextColor
                boarderColorDark: root.zelvi ? "white" : Theme.colors.appTextColor
                onClicked: root.controller.continueAsGuest()
            }
        }
        AgreementLine {
            Layout.fillWidth: true
            termsAgreeText: root.controller.termsAgreeText
            termsOfUseText: root.controller.termsOfUseText
            privacyPolicyText: root.controller.privacyText
            joiningText: root.controller.joiningText
            onWelcome: true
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
    }
}
