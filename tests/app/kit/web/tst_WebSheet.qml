import QtQuick
import QtTest
import Orvel.Kit

// The web sheet with real pages drawn by the page engine: the loading state, back, reload, new
// windows, the navigation policy, closing, and the sheet where no page can be drawn.
Item {
    id: host
    width: 480
    height: 800

    readonly property string firstPage: pagesFolder + "/first.html"
    readonly property string secondPage: pagesFolder + "/second.html"

    Component {
        id: openSheet
        WebView {
            anchors.fill: parent
            title: "Terms of use"
            viewState: WebViewState { url: host.firstPage }
        }
    }
    Component {
        id: restrictedSheet
        WebView {
            anchors.fill: parent
            viewState: WebViewState { url: host.firstPage; canNavigate: false }
        }
    }
    Component {
        id: browserOnlySheet
        WebView {
            anchors.fill: parent
            pagesAvailable: false
            viewState: WebViewState { url: "https://example.org/terms" }
        }
    }
    Component {
        id: layer
        WebSheetLayer {
            anchors.fill: parent
            store: WebSheetStore {}
        }
    }
    Component {
        id: spy
        SignalSpy {}
    }
    // The sheet over a screen that holds the keyboard and counts the Escapes it gets.
    Component {
        id: screenUnderSheet
        Item {
            anchors.fill: parent
            readonly property alias sheets: sheets
            readonly property alias control: control
            FocusScope {
                id: screen
                anchors.fill: parent
                Item {
                    id: control
                    focus: true
                    property int escapes: 0
                    Keys.onEscapePressed: escapes += 1
                }
            }
            WebSheetLayer {
                id: sheets
                anchors.fill: parent
                store: WebSheetStore {}
                focusFallback: screen
            }
        }
    }

    TestCase {
        name: "WebSheet"
        when: windowShown

        function page(view) { return findChild(view, "webPage"); }
        function pageName(view) {
            const url = page(view).url.toString();
            return url.substring(url.lastIndexOf("/") + 1);
        }
        // Clicks a link as the traveller would (the engine keeps no history for scripted clicks).
        function click(view, id) {
            let centre = null;
            page(view).runJavaScript("(function () { const r = document.getElementById('" + id +
                                     "').getBoundingClientRect(); " +
                                     "return [r.left + r.width / 2, r.top + r.height / 2]; })()",
                                     function (result) { centre = result; });
            tryVerify(function () { return centre !== null; }, 20000);
            mouseClick(page(view), centre[0], centre[1]);
        }
        function loaded(view) {
            tryCompare(view.viewState, "isLoading", false, 20000);
        }

        function test_loadingStateBackAndReload() {
            const view = createTemporaryObject(openSheet, host);
            verify(page(view) !== null, "the page engine draws the page here");
            verify(view.viewState.isLoading, "loading from the start");
            verify(!findChild(view, "reloadButton").enabled, "no reload during the first load");
            verify(findChild(view, "closeButton").enabled);
            compare(findChild(view, "sheetTitle").text, "Terms of use");
            loaded(view);
            compare(pageName(view), "first.html");
            verify(findChild(view, "reloadButton").enabled);
            verify(!findChild(view, "backButton").enabled, "no previous page yet");

            click(view, "next");
            tryCompare(view.viewState, "canGoBack", true, 20000);
            compare(pageName(view), "second.html");
            verify(findChild(view, "backButton").enabled);
            mouseClick(findChild(view, "backButton"));
            tryVerify(function () { return pageName(view) === "first.html"; }, 20000);
            tryCompare(view.viewState, "canGoBack", false, 20000);
            loaded(view); // the way back has finished loading before the reload is counted

            const loadings = createTemporaryObject(spy, host,
                                                   { target: view.viewState,
                                                     signalName: "isLoadingChanged" });
            mouseClick(findChild(view, "reloadButton"));
            tryCompare(loadings, "count", 2, 20000); // on, then off again
            verify(!view.viewState.isLoading);
            compare(pageName(view), "first.html");
        }

        // The bar shows the link's title over its own page and a followed page's own title.
        function test_theTitleFollowsThePageShown() {
            const view = createTemporaryObject(openSheet, host);
            const title = findChild(view, "sheetTitle");
            loaded(view);
            compare(title.text, "Terms of use");
            click(view, "next");
            tryCompare(title, "text", "Second", 20000);
            tryCompare(view.viewState, "canGoBack", true, 20000);
            mouseClick(findChild(view, "backButton"));
            tryCompare(title, "text", "Terms of use", 20000);
        }

        // A "maps:" link shows the app's own map: the sheet over it closes.
        function test_aMapLinkClosesTheSheet() {
            const sheets = createTemporaryObject(layer, host);
            sheets.store.presentPage("Questions", host.firstPage);
            const view = findChild(sheets, "webView");
            loaded(view);
            click(view, "map");
            tryCompare(sheets.store, "isPresented", false, 20000);
        }

        function test_aNewWindowOpensInTheSameSheet() {
            const view = createTemporaryObject(openSheet, host);
            loaded(view);
            click(view, "window");
            tryVerify(function () { return pageName(view) === "second.html"; }, 20000);
            tryCompare(view.viewState, "canGoBack", true, 20000);
            mouseClick(findChild(view, "backButton"));
            tryVerify(function () { return pageName(view) === "first.html"; }, 20000);
        }

        // Restricted: the first page loads and reloads; following any link, even to the first
        // page itself, is refused.
        function test_restrictedNavigationRefusesLinks() {
            const view = createTemporaryObject(restrictedSheet, host);
            loaded(view);
            const requests = createTemporaryObject(spy, host,
                                                   { target: page(view), signalName: "navigationRequested" });
            const loadings = createTemporaryObject(spy, host,
                                                   { target: view.viewState,
                                                     signalName: "isLoadingChanged" });
            click(view, "next");
            tryCompare(requests, "count", 1, 20000);
            click(view, "self");
            tryCompare(requests, "count", 2, 20000);
            verify(!view.viewState.isLoading, "nothing started loading");
            compare(pageName(view), "first.html");
            verify(!view.viewState.canGoBack);
            mouseClick(findChild(view, "reloadButton"));
            tryCompare(requests, "count", 3, 20000);
            loaded(view);
            compare(pageName(view), "first.html");
            // The engine reports a refused navigation as a load started and stopped; by the time
            // the reload is done, those reports are in. Only the reload showed as loading.
            compare(loadings.count, 2, "the refused links never showed as loading");
        }

        function test_closeButtonAndEscapeClose() {
            const view = createTemporaryObject(openSheet, host);
            const closes = createTemporaryObject(spy, host, { target: view, signalName: "closeRequested" });
            mouseClick(findChild(view, "closeButton"));
            compare(closes.count, 1, "close works while the page loads");
            view.forceActiveFocus();
            keyClick(Qt.Key_Escape);
            compare(closes.count, 2);
        }

        function test_theLayerShowsAFreshPageForEachPresentation() {
            const sheets = createTemporaryObject(layer, host);
            verify(!sheets.visible);
            sheets.store.presentPage("Privacy notice", host.firstPage);
            verify(sheets.visible);
            const view = findChild(sheets, "webView");
            verify(view !== null);
            compare(findChild(view, "sheetTitle").text, "Privacy notice");
            loaded(view);
            keyClick(Qt.Key_Escape);
            verify(!sheets.visible, "Escape closes the sheet");
            compare(sheets.store.isPresented, false);
        }

        // Page after page opened and closed in one process, as a traveller reads the settings'
        // pages in turn: each shows its own title, loads and closes, and the process lives on to
        // the last (each torn-down page used to damage the allocator's heap a little more until
        // the process crashed).
        function test_manyPagesOpenedAndClosedInTurn() {
            const sheets = createTemporaryObject(layer, host);
            for (let round = 1; round <= 12; ++round) {
                const title = "Page " + round;
                sheets.store.presentPage(title, round % 2 ? host.firstPage : host.secondPage);
                const view = findChild(sheets, "webView");
                compare(findChild(view, "sheetTitle").text, title);
                loaded(view);
                mouseClick(findChild(view, "closeButton"));
                verify(!sheets.visible, title + " closed");
                tryVerify(function () { return findChild(sheets, "webView") === null; }, 5000,
                          title + "'s page is gone");
            }
        }

        // Clicked into, the page has the keyboard: Escape still closes the sheet, and the screen
        // beneath has the keyboard again (its next Escape is its own).
        function test_escapeFromInsideThePageClosesTheSheetAndTheScreenGetsTheKeyboardBack() {
            const app = createTemporaryObject(screenUnderSheet, host);
            app.control.forceActiveFocus();
            app.sheets.store.presentPage("Terms of use", host.firstPage);
            const view = findChild(app.sheets, "webView");
            loaded(view);
            mouseClick(page(view), 20, 20);
            const inPage = function () {
                for (let at = host.Window.activeFocusItem; at; at = at.parent)
                    if (at === page(view))
                        return true;
                return false;
            };
            tryVerify(inPage, 20000, "the page takes the keyboard when clicked");
            keyClick(Qt.Key_Escape);
            tryCompare(app.sheets.store, "isPresented", false, 5000);
            verify(app.control.activeFocus, "the screen has the keyboard again");
            keyClick(Qt.Key_Escape);
            compare(app.control.escapes, 1);
        }

        function test_withoutThePageEngineTheBrowserIsOffered() {
            const view = createTemporaryObject(browserOnlySheet, host);
            compare(page(view), null);
            verify(findChild(view, "pageUnavailable").visible);
            verify(!view.viewState.isLoading);
            verify(findChild(view, "reloadButton").enabled);
            mouseClick(findChild(view, "openInBrowserButton"));
            verify(!findChild(view, "browserFailed").visible, "the test's desktop took the page");
        }

        // The offer names the app the traveller is using.
        function test_theBrowserOfferNamesTheFlavour_data() {
            return [ { tag: "orvel", name: "Orvel" }, { tag: "zelvi", name: "Zelvi" },
                     { tag: "pell", name: "Pell" } ];
        }
        function test_theBrowserOfferNamesTheFlavour(data) {
            const before = Theme.flavour;
            Theme.flavour = data.tag;
            const view = createTemporaryObject(browserOnlySheet, host);
            const text = findChild(view, "pageUnavailableText").text;
            Theme.flavour = before;
            compare(text, "This page cannot be shown inside " + data.name + " here.");
        }
    }
}
