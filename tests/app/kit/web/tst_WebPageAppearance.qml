import QtQuick
import QtTest
import Orvel.Kit

// Pages are told the app's appearance: a page styled for the dark preference shows dark in a
// dark app. The page engine takes the appearance when it starts, with the first page of the run.
Item {
    id: host
    width: 480
    height: 800

    Component {
        id: sheet
        WebView {
            anchors.fill: parent
            viewState: WebViewState { url: pagesFolder + "/appearance.html" }
        }
    }

    TestCase {
        name: "WebPageAppearance"
        when: windowShown

        function initTestCase() { Theme.appearanceOverride = "dark"; }
        function cleanupTestCase() { Theme.appearanceOverride = ""; }

        function test_aDarkAppAsksPagesForDark() {
            const view = createTemporaryObject(sheet, host);
            tryCompare(view.viewState, "isLoading", false, 20000);
            let seen = null;
            findChild(view, "webPage").runJavaScript(
                "[matchMedia('(prefers-color-scheme: dark)').matches, "
                + "getComputedStyle(document.body).backgroundColor]",
                function (result) { seen = result; });
            tryVerify(function () { return seen !== null; }, 20000);
            compare(seen[0], true, "the page is asked for dark");
            compare(seen[1], "rgb(21, 24, 31)", "and draws its dark style");
        }
    }
}
