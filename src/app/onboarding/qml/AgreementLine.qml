import QtQuick
import Orvel
import Orvel.Kit

// The two-line agreement under the sign-in and welcome actions: "By continuing you agree to our",
// then the terms of use and the privacy policy as underlined links. Both links are reached with
// Tab (with a focus ring) and pressed with Enter, Return or Space as well as the mouse; `links`
// decides where they lead. On the zelvi welcome blue the whole line is white, so the links keep a
// readable contrast and stand out by their underline.
Item {
    id: root

    required property string termsAgreeText
    required property string termsOfUseText
    required property string privacyPolicyText
    required property string joiningText
    property bool onWelcome: false
    property font font: Theme.font(13, Font.Normal)
    property TermsLinks links: null

    readonly property bool onZelviBlue: onWelcome && Theme.isZelviFlavour
    readonly property color bodyColor: onZelviBlue ? "white" : Theme.colors.appTextColor
    readonly property color linkColor: onZelviBlue ? "white" : Theme.colors.highlightLinkColor

    signal linkPressed()

    implicitWidth: 360
    implicitHeight: column.implicitHeight

    function openTerms() {
        root.linkPressed();
        if (root.links)
            root.links.openTerms();
    }
    function openPrivacy() {
        root.linkPressed();
        if (root.links)
            root.links.openPrivacy();
    }

    Column {
        id: column
        width: root.width
        spacing: 4

        Text {
            width: parent.width
            text: root.termsAgreeText
            font: root.font
            color: root.bodyColor
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            TextLinkButton {
                objectName: "termsLink"
                text: root.termsOfUseText
                font: root.font
                color: root.linkColor
                underline: true
                maximumLineCount: 1
                onClicked: root.openTerms()
            }
            Text {
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                text: root.joiningText
                font: root.font
                color: root.bodyColor
            }
            TextLinkButton {
                objectName: "privacyLink"
                text: root.privacyPolicyText
                font: root.font
                color: root.linkColor
                underline: true
                maximumLineCount: 1
                onClicked: root.openPrivacy()
            }
        }
    }
}
