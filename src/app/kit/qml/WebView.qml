import QtQuick
import QtQuick.Layouts
import Orvel.Kit

// The web page sheet: a compact bar (back, the title, reload and close) over the page. The page
// is drawn by the browser engine where it can start; elsewhere the sheet says so and offers the
// desktop's browser. Back is enabled while the page has a previous page, reload once loading has
// ended, close always. Escape closes the sheet. The bar shows `title` over the first page and the
// page's own title over any page a link led to.
Rectangle {
    id: root

    property string title: ""
    required property WebViewState viewState
    readonly property int buttonFrame: 24
    // Whether the page can be drawn here (tests may turn it off).
    property bool pagesAvailable: WebPageEngine.available

    signal closeRequested()
    signal appeared() // each time the sheet's content comes on screen (its analytics screen state)

    color: Theme.colors.appSystemBackground
    implicitWidth: 430
    implicitHeight: 600
    radius: 12
    clip: true

    Component.onCompleted: root.appeared()
    Binding {
        target: root.viewState
        property: "firstPageTitle"
        value: root.title
    }

    Keys.onEscapePressed: (event) => { root.closeRequested(); event.accepted = true; }
    // The page keeps every key it is given, Escape included (and takes it ahead of any shortcut):
    // while it has the keyboard, Escape closes the sheet before the page sees it.
    PageEscape {
        target: page
        onEscapePressed: root.closeRequested()
    }

    // The grab bar over the navigation bar.
    GrabBar {
        objectName: "webGrabBar"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        topPadding: 4
        z: 1
    }

    component BarButton: Rectangle {
        id: button
        property string icon: ""
        property real iconOffsetY: 0
        signal pressed()
        width: root.buttonFrame + 12
        height: root.buttonFrame + 12
        radius: 8
        color: "transparent"
        opacity: enabled ? 1 : 0.35
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Keys.onReturnPressed: if (enabled) button.pressed()
        Keys.onEnterPressed: if (enabled) button.pressed()
        Keys.onSpacePressed: if (enabled) button.pressed()
        OrvelIcon {
            anchors.centerIn: parent
            anchors.verticalCenterOffset: button.iconOffsetY
            width: root.buttonFrame
            height: root.buttonFrame
            name: button.icon
            tint: Theme.colors.highlightLinkColor
        }
        MouseArea { anchors.fill: parent; onClicked: button.pressed() }
        FocusRing {
            anchors.fill: parent
            anchors.margins: 0
            visible: button.activeFocus && Theme.keyboardFocusVisible
        }
    }

    Item {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 12
        height: 44

        BarButton {
            id: back
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            icon: "chevron.left"
            enabled: root.viewState.canGoBack
            Accessible.name: Strings.text("shared_back")
            onPressed: root.viewState.goBack()
        }

        Text {
            objectName: "sheetTitle"
            anchors.centerIn: parent
            width: parent.width - 2 * 100
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: root.viewState.title
            font: Theme.font(16, Font.Normal)
            color: Theme.colors.appTextColor
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            spacing: Defaults.spacing

            BarButton {
                objectName: "reloadButton"
                icon: "arrow.clockwise"
                iconOffsetY: -1
                enabled: !root.viewState.isLoading
                Accessible.name: Strings.text("web_view_reload")
                onPressed: root.viewState.refresh()
            }
            BarButton {
                objectName: "closeButton"
                icon: "xmark"
                Accessible.name: Strings.capitalized("shared_close")
                onPressed: root.closeRequested()
            }
        }
    }

    DividerLine {
        id: separator
        anchors.top: bar.bottom
        width: parent.width
    }

    Loader {
        id: page
        anchors.top: separator.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        Component.onCompleted: {
            if (root.pagesAvailable) {
                WebPageEngine.prepareForPages(Theme.dark);
                page.setSource("WebPageView.qml", { viewState: root.viewState });
            }
            else
                root.viewState.pageUnavailable();
        }
    }

    // Where the page cannot be drawn here: say so, and offer the browser.
    ColumnLayout {
        objectName: "pageUnavailable"
        visible: !root.pagesAvailable
        anchors.centerIn: page
        width: parent.width - 64
        spacing: 16
        OrvelIcon {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            name: "icnExternalLink"
            size: 40
            tint: Theme.colors.secondaryAppTextColor
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            objectName: "pageUnavailableText"
            text: Strings.format("web_view_page_unavailable", [Theme.appName])
            font: Theme.font(16, Font.DemiBold)
            color: Theme.colors.appTextColor
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAnywhere
            text: root.viewState.url.toString()
            font: Theme.font(14, Font.Normal)
            color: Theme.colors.secondaryAppTextColor
        }
        Rectangle {
            id: browserButton
            objectName: "openInBrowserButton"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: browserLabel.implicitWidth + 40
            implicitHeight: 44
            radius: 22
            color: Theme.colors.highlightLinkColor
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: browserLabel.text
            property bool failed: false
            function press() { failed = !root.viewState.openInBrowser(); }
            Keys.onReturnPressed: press()
            Keys.onEnterPressed: press()
            Keys.onSpacePressed: press()
            Text {
                id: browserLabel
                anchors.centerIn: parent
                text: Strings.text("web_view_open_in_browser")
                font: Theme.font(16, Font.DemiBold)
                // The dark look's link colour is light: the label takes the background colour there.
                color: Theme.dark ? Theme.colors.appSystemBackground : "white"
            }
            MouseArea { anchors.fill: parent; onClicked: browserButton.press() }
            FocusRing {
                anchors.fill: parent
                radius: height / 2
                visible: browserButton.activeFocus && Theme.keyboardFocusVisible
            }
        }
        Text {
            objectName: "browserFailed"
            Layout.fillWidth: true
            visible: browserButton.failed
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: Strings.text("web_view_browser_failed")
            font: Theme.font(14, Font.Normal)
            color: Theme.colors.secondaryAppTextColor
        }
    }
}
