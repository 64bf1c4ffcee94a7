import QtQuick
import Orvel.Kit

// The window's web sheet over everything else: the page of `store`'s item on a sheet of phone
// width (at most 480 px) rising from the bottom over a dimmed app. Each presentation gets a fresh
// page state (JavaScript on, no script-opened windows, open navigation). The close button,
// Escape or a click on the dimmed app close it. Closed, it hands the keyboard back to what had it
// before, or to `focusFallback` when that is gone.
Item {
    id: root

    required property WebSheetStore store
    property Item focusFallback: null

    visible: store.isPresented

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.modalBackground
        PointerStop {}
        MouseArea { anchors.fill: parent; onClicked: root.store.close() }
    }

    Item {
        id: sheet
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: -12 // the lower rounded corners sit under the window's edge
        width: Math.min(parent.width, 480)
        height: parent.height - 36
        focus: true
        // A new page for each presentation, even of the same kind of page (each one is a new
        // model), and none once closed: a closed sheet keeps no page alive behind it.
        Repeater {
            model: root.store.isPresented ? [root.store.presentation] : []
            delegate: sheetComponent
            onItemAdded: (index, item) => item.forceActiveFocus()
        }
    }

    FocusReturn {
        sheet: root
        shown: root.store.isPresented
        fallback: root.focusFallback
    }

    Component {
        id: sheetComponent
        WebView {
            objectName: "webView"
            anchors.fill: parent
            title: root.store.title
            viewState: WebViewState {
                url: root.store.url
                javaScriptEnabled: true
                javaScriptCanOpenWindowsAutomatically: false
                canNavigate: true
            }
            onAppeared: root.store.contentAppeared()
            onCloseRequested: root.store.close()
        }
    }
}
