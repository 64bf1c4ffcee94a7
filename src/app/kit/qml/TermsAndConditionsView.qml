import QtQuick
import Orvel.Kit

// The two-line agreement under the sign-in and welcome actions: the agreement cut to one line,
// then the terms of use and the privacy policy as underlined links. A link is pressed with the
// mouse, or reached with Tab (a focus ring shows) and pressed with Enter, Return or Space. A press
// first takes the focus from the screen's text field (closing its keyboard), then asks `links`
// (if given) to open the page, and tells the caller. On the welcome screen the line is white in
// every flavour, with links that read on its dark ground; on zelvi's the links are French pink.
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
    // The welcome screen's background is the flavour's dark art in either appearance: its body
    // text is white there, as the app text colour cannot be read on it in the light appearance.
    readonly property color bodyColor: isUserOnboarding ? "white" : Theme.colors.appTextColor
    // Its links there take the link colour's dark-appearance value, which reads on that dark
    // ground (the light one is made for white cards).
    readonly property color linkColor: _onZelviWelcome ? Theme.colors.ZELVI_frenchPink
                                       : isUserOnboarding
                                         ? (Theme.flavour, Theme.color("highlightLinkColor", true))
                                       : Theme.colors.highlightLinkColor
    // A link's focus ring stands apart from the link: on the welcome screen's dark ground it is
    // drawn in the white of the body text, elsewhere in the link colour.
    readonly property color focusRingColor: isUserOnboarding ? bodyColor : linkColor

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
    function openTerms() {
        root._resignTextField();
        if (root.links)
            root.links.openTerms();
        root.termsTapped();
    }
    function openPrivacy() {
        root._resignTextField();
        if (root.links)
            root.links.openPrivacy();
        root.privacyTapped();
    }

    component Link: Text {
        id: link
        signal pressed()
        font.family: root.font.family
        font.pixelSize: root.font.pixelSize
        font.weight: root.font.weight
        font.underline: true
        color: root.linkColor
        activeFocusOnTab: true
        Accessible.role: Accessible.Link
        Accessible.name: text
        Accessible.onPressAction: link.pressed()
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                link.pressed();
                event.accepted = true;
            }
        }
        MouseArea {
            anchors.fill: parent
            anchors.margins: -6
            cursorShape: Qt.PointingHandCursor
            onClicked: link.pressed()
        }
        FocusRing {
            objectName: "focusRing"
            anchors.fill: parent
            anchors.margins: -3
            radius: 4
            border.color: root.focusRingColor
            visible: link.activeFocus && Theme.keyboardFocusVisible
        }
    }

    Column {
        id: column
        width: root.width
        spacing: 4

        Text {
            objectName: "termsAgree"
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

            Link {
                id: termsLink
                objectName: "termsLink"
                text: root.termsOfUseText
                onPressed: root.openTerms()
            }
            Text {
                objectName: "termsJoining"
                text: root.joiningText
                font: root.font
                color: root.bodyColor
                anchors.baseline: termsLink.baseline
            }
            Link {
                objectName: "privacyLink"
                text: root.privacyPolicyText
                anchors.baseline: termsLink.baseline
                onPressed: root.openPrivacy()
            }
        }
    }
}
