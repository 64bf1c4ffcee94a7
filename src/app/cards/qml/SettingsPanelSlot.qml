import QtQuick
import QtQuick.Controls.Basic
import Orvel.Kit
import Orvel.AppMap
import Orvel.Cards
import Orvel.Dashboard
import Orvel.Search

// The settings panel's place: it covers the screen on the app's background, with a back button
// that closes it and the settings menu in a scroll view below. The menu's web pages show in a
// sheet over the panel; closing the sheet clears them.
Rectangle {
    id: root

    property SettingsViewState viewState: null

    signal back()

    color: Theme.colors.appSystemBackground
    PointerStop {}

    Column {
        width: parent.width
        topPadding: Defaults.topEdgeClearance
        spacing: 30

        BackSearchButton {
            objectName: "settingsBack"
            x: 16
            onClicked: root.back()
        }
        Flickable {
            objectName: "settingsMenu"
            width: parent.width
            // The rest of the panel, below the back button.
            height: root.height - y
            contentHeight: menu.height
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar { objectName: "settingsScrollBar" }
            Loader {
                id: menu
                x: 16
                width: parent.width - 32
                active: root.viewState !== null
                sourceComponent: SettingDashBoardView {
                    objectName: "settingsContent"
                    width: menu.width
                    viewState: root.viewState
                }
            }
        }
    }

    Item {
        id: webSheet
        anchors.fill: parent
        visible: root.viewState !== null && root.viewState.presentedSheet === "webView"
        Rectangle {
            anchors.fill: parent
            color: Theme.colors.modalBackground
            MouseArea { anchors.fill: parent; onClicked: root.viewState.dismissSheet() }
        }
        Loader {
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 480)
            height: parent.height - 36
            active: parent.visible
            // The sheet takes the keyboard when it opens, so Escape closes it and not the
            // settings; closed, the keyboard goes back to the screen.
            onLoaded: item.forceActiveFocus()
            sourceComponent: WebView {
                objectName: "webView"
                title: root.viewState.webPageTitle
                viewState: WebViewState {
                    url: root.viewState.webPageUrl
                    javaScriptEnabled: true
                    javaScriptCanOpenWindowsAutomatically: false
                    canNavigate: true
                }
                onCloseRequested: root.viewState.dismissSheet()
            }
        }
    }
    FocusReturn {
        sheet: webSheet
        shown: webSheet.visible
        fallback: root
    }
}
