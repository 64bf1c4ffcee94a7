import QtQuick
import QtQuick.Layouts
import Orvel
import Orvel.Kit

// The welcome screen: sign in with a mobile number, or continue as a guest, under the
// terms-and-privacy line. The zelvi flavour shows it on its own blue with its logo.
Rectangle {
    id: root
    objectName: "welcome"

    required property UserOnboardingController controller
    readonly property bool zelvi: Theme.isZelviFlavour

    // The catalogue blue lightens in dark mode; the white texts need the deep one there.
    color: zelvi ? (Theme.dark ? "#1C2D6E" : Theme.colors.blue) : Theme.colors.appSystemBackground

    // A calm header: the brand gradient with our mark, or zelvi's swirl.
    Rectangle {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: parent.height * 0.54
        visible: !root.zelvi
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.dark ? "#07202F" : "#0B4F6C" }
            GradientStop { position: 1.0; color: Theme.dark ? "#0A3A40" : "#12888F" }
        }
        BrandMark {
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -18
            size: 104
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 44
            text: "Orvel"
            font: Theme.font(34, Font.Bold)
            color: "white"
        }
    }
    Rectangle {
        // The sheet's rounded top over the header.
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
        visible: root.zelvi
        anchors.top: parent.top
        anchors.right: parent.right
        width: parent.width * 0.9
        height: width
        source: visible ? Images.url("zelvi_swirl", Theme.dark) : ""
        sourceSize: Qt.size(width, height)
        fillMode: Image.PreserveAspectFit
        opacity: 0.55
    }
    OrvelIcon {
        visible: root.zelvi
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height * 0.2
        name: "ZELVI_userOnboardingLogo"
        size: 150
    }

    ColumnLayout {
        id: actions
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: terms.top
        anchors.leftMargin: 28
        anchors.rightMargin: 28
        anchors.bottomMargin: 28
        spacing: 14

        Text {
            Layout.fillWidth: true
            Layout.bottomMargin: 10
            text: root.controller.infoText
            font: Theme.font(22, Font.Bold)
            color: root.zelvi ? "white" : Theme.colors.appTextColor
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        LargeRoundedButton {
            objectName: "welcomeSignIn"
            Layout.fillWidth: true
            text: root.controller.signInText
            icon: "icn-call"
            foregroundColor: root.zelvi ? Theme.colors.blue : "white"
            foregroundColorDark: root.zelvi ? Theme.colors.blue : "#0D1014"
            backgroundColor: root.zelvi ? "white" : Theme.colors.highlightLinkColor
            backgroundColorDark: root.zelvi ? "white" : Theme.colors.highlightLinkColor
            boarderColor: "transparent"
            boarderColorDark: "transparent"
            onClicked: root.controller.signIn()
        }
        LargeRoundedButton {
            objectName: "continueAsGuest"
            Layout.fillWidth: true
            text: root.controller.guestText
            hasBoarder: true
            foregroundColor: root.zelvi ? "white" : Theme.colors.appTextColor
            foregroundColorDark: root.zelvi ? "white" : Theme.colors.appTextColor
            backgroundColor: "transparent"
            backgroundColorDark: "transparent"
            boarderColor: root.zelvi ? "white" : Theme.colors.grayTextColor
            boarderColorDark: root.zelvi ? "white" : Theme.colors.grayTextColor
            onClicked: root.controller.continueAsGuest()
        }
        Text {
            Layout.fillWidth: true
            text: root.controller.noPasswordText
            font: Theme.font(13, Font.Normal)
            color: root.zelvi ? Qt.rgba(1, 1, 1, 0.8) : Theme.colors.secondaryAppTextColor
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
    }

    TermsAndConditionsView {
        id: terms
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 32
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 48
        isUserOnboarding: true
        termsAgreeText: root.controller.termsAgreeText
        termsOfUseText: root.controller.termsOfUseText
        privacyPolicyText: root.controller.privacyText
        joiningText: root.controller.joiningText
        links: TermsLinks {
            flavour: Theme.flavour
            termsUrl: root.controller.termsUrl
            privacyUrl: root.controller.privacyUrl
            termsArticleId: root.controller.termsArticleId
            privacyArticleId: root.controller.privacyArticleId
            termsTitle: root.controller.termsOfUseText
            privacyTitle: root.controller.privacyText
            onWebViewItemRequested: (item) => root.controller.openWebPage(item.url)
            onChatArticleRequested: (articleId) => root.controller.openChatArticle(articleId)
        }
    }
}
