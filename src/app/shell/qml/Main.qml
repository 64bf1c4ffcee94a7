import QtQuick
import QtQuick.Window
import Orvel
import Orvel.Kit

// The one window of the app: the root container, and over it the modal views, the web sheet and
// the alerts. It opens phone-sized (430 x 900, less on a small screen); the composition root moves
// it to where it was last time. Ctrl+Q quits.
Window {
    id: root

    required property AppContainer container
    required property AppHostingController hosting

    // A headless run has no real screen to fit (its stand-in is 800 x 600): it keeps the full size.
    readonly property bool _fitsScreen: Qt.platform.pluginName !== "offscreen"
                                        && Screen.desktopAvailableHeight > 0
    width: _fitsScreen ? Math.min(430, Screen.desktopAvailableWidth) : 430
    height: _fitsScreen ? Math.min(900, Screen.desktopAvailableHeight) : 900
    minimumWidth: Math.min(360, width)
    minimumHeight: Math.min(640, height)
    visible: true
    title: Theme.appName
    color: Theme.colors.appSystemBackground

    // One binding: the desktop's Quit key is Ctrl+Q here too, and a key bound twice is ambiguous
    // and never fires.
    Shortcut {
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        onActivated: Qt.quit()
    }

    // Whatever the keyboard reaches scrolls into view, in every layer.
    FocusInView {}

    // Escape closes the topmost sheet or card, whatever holds the keyboard.
    WindowEscape {
        anchors.fill: parent
        closeTopmost: root.closeTopmost

        AppContainerView {
            id: appView
            anchors.fill: parent
            container: root.container
        }
        ModalHost {
            anchors.fill: parent
            hosting: root.hosting
        }
        WebSheetLayer {
            anchors.fill: parent
            store: WebSheetStore {
                id: webSheet
            }
            focusFallback: appView.screen
        }
        AlertPresenter {
            anchors.fill: parent
            hosting: root.hosting
        }
    }

    // From the top: an alert and the sign-in sheet keep the keyboard while shown and take their
    // own Escape; then the web sheet, the modal view, and the map screen's own stack.
    function closeTopmost() {
        if (root.hosting.alertVisible || root.container.showSignInSheet)
            return false;
        if (webSheet.isPresented) {
            webSheet.close();
            return true;
        }
        if (root.hosting.modalVisible) {
            root.hosting.dismissModal();
            return true;
        }
        const screen = appView.screen.item;
        return !!(screen && screen.layers && screen.layers.closeTopmost());
    }
}
