import QtQuick
import Orvel.Kit

// The two-line agreement under the sign-in and welcome actions, with the terms of use and the
// privacy policy as underlined links. A tap first takes the focus from the screen's text field
// (closing its keyboard), then asks `links` (if given) to open the page, and tells the caller.
Item {
    id: root

    required property string termsAgreeText
    required property string termsOfUseText
    required property string privacyPolicyText
    required property string joiningText      // the localised " and ", spaces included
    property bool isUserOnboarding: false
    property font font: Theme.font(13, Font.Normal)
    property Item textField: null
    property TermsLinks links: null

    readonly property bool _onZelviWelcome: isUserOnboarding && Theme.isZelviFlavour
    readonly property color bodyColor: _onZelviWelcome ? "white" : Theme.colors.appTextColor
    readonly property color linkColor: _onZelviWelcome ? Theme.colors.ZELVI_frenchPink : Theme.colors.highlightLinkColor

    signal termsTapped()
    signal privacyTapped()

    implicitWidth: 360
    implicitHeight: column.implicitHeight

    function _resignTextField() {
        if (root.textField !== null && root.textField.isResponder !== undefined)
            root.textField.isResponder = false;
        else if (root.textField !== null)
            root.textField.focus = false;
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
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 0

            Text {
                id: termsLink
                objectName: "termsLink"
                text: root.termsOfUseText
                font.family: root.font.family
                font.pixelSize: root.font.pixelSize
                font.weight: root.font.weight
                font.underline: true
                color: root.linkColor
                Accessible.role: Accessible.Link
                Accessible.name: text
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -6
                    onClicked: {
                        root._resignTextField();
                        if (root.links)
                            root.links.openTerms();
                        root.termsTapped();
                    }
                }
            }
            Text {
                text: root.joiningText
                font: root.font
                color: root.bodyColor
                anchors.baseline: termsLink.baseline
            }
            Text {
                objectName: "privacyLink"
                text: root.privacyPolicyText
                font.family: root.font.family
                font.pixelSize: root.font.pixelSize
                font.weight: root.font.weight
                font.underline: true
                color: root.linkColor
                anchors.baseline: termsLink.baseline
                Accessible.role: Accessible.Link
                Accessible.name: text
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -6
                    onClicked: {
                        root._resignTextField();
                        if (root.links)
                            root.links.openPrivacy();
                        root.privacyTapped();
                    }
                }
            }
        }
    }
}
