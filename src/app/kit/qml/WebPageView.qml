import QtQuick
import QtWebEngine
import Orvel.Kit

// The page itself, drawn by the browser engine. Made once per shown sheet: it reads the state's
// settings once, attaches to the state (installing reload and back), loads the first page (and
// stops it when the state says it ran out of time), reports loading and history back to the
// state, asks the state's navigation policy before every navigation, loads a request for a new
// window in this same view, and tells the state which page it shows.
Item {
    id: root

    required property WebViewState viewState
    readonly property alias page: view

    WebEngineView {
        id: view
        objectName: "webPage"
        anchors.fill: parent

        // The engine reports a load as started before it asks whether the navigation may go
        // ahead; a page counts as loading only once its navigation is let through, so a refused
        // link never shows as loading.
        onNavigationRequested: (request) => {
            if (!root.viewState.acceptsPageNavigation(request.url, request.navigationType)) {
                request.reject();
                return;
            }
            request.accept();
            if (request.isMainFrame)
                root.viewState.didStartProvisionalNavigation();
        }
        onNewWindowRequested: (request) => { view.url = request.requestedUrl; }
        onUrlChanged: root.viewState.pageShown(view.url, view.title)
        onTitleChanged: root.viewState.pageShown(view.url, view.title)
        // The engine updates its history just after it reports a finished load.
        onCanGoBackChanged: root.viewState.pageHistoryChanged(view.canGoBack)
        onLoadingChanged: (info) => {
            if (info.status === WebEngineLoadingInfo.LoadStartedStatus)
                return;
            if (info.status === WebEngineLoadingInfo.LoadSucceededStatus)
                root.viewState.didFinishNavigation(view.canGoBack);
            else
                root.viewState.didFailNavigation(view.canGoBack);
        }
        // The app's own sample backend runs on this machine with a certificate made at build
        // time; its pages are trusted on the loopback address only, and only with the key the app
        // pins for the backend. Every other certificate fault fails the load.
        onCertificateError: (error) => {
            if (root.viewState.acceptsCertificateError(error))
                error.acceptCertificate();
            else
                error.rejectCertificate();
        }
    }

    Connections {
        target: root.viewState
        function onReloadRequested() { view.reload(); }
        function onGoBackRequested() { if (view.canGoBack) view.goBack(); }
        function onStopLoadingRequested() { view.stop(); }
    }

    Component.onCompleted: {
        // Settings are frozen from here on: later changes never reach this page.
        view.settings.javascriptEnabled = root.viewState.javaScriptEnabled;
        view.settings.javascriptCanOpenWindows = root.viewState.javaScriptCanOpenWindowsAutomatically;
        if (root.viewState.attachPage())
            view.url = root.viewState.url;
    }
}
