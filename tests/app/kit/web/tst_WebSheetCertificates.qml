import QtQuick
import QtTest
import QtWebEngine
import Orvel.Kit

// The web sheet on the app's own backend over TLS: its pages load with the build's certificate,
// whose key the app pins, and an impostor's certificate on the same address fails the load, as
// does the pinned key in a certificate for another name.
Item {
    id: host
    width: 480
    height: 800

    property string pageUrl

    Component {
        id: termsSheet
        WebView {
            anchors.fill: parent
            viewState: WebViewState { url: host.pageUrl }
        }
    }
    Component {
        id: spy
        SignalSpy {}
    }

    TestCase {
        name: "WebSheetCertificates"
        when: windowShown

        // Opens the sheet on the backend's terms of use; the load's outcome and the page's title.
        function openTerms(origin) {
            verify(origin !== "", "the sample backend serves");
            host.pageUrl = origin + "/pages/terms";
            const view = createTemporaryObject(termsSheet, host);
            const page = findChild(view, "webPage");
            verify(page !== null, "the page engine draws the page here");
            const loads = createTemporaryObject(spy, host, { target: page, signalName: "loadingChanged" });
            let outcome = null;
            tryVerify(function () {
                for (const args of loads.signalArguments)
                    if (args[0].status !== WebEngineLoadingInfo.LoadStartedStatus)
                        outcome = args[0].status;
                return outcome !== null;
            }, 20000, "the load ends");
            tryCompare(view.viewState, "isLoading", false, 20000);
            const result = { status: outcome, title: page.title };
            view.destroy();
            return result;
        }

        function test_onlyThePinnedKeyLoads() {
            // Each twice, and the genuine one again after each other.
            const certificates = ["genuine", "genuine", "impostor", "impostor", "genuine", "elsewhere",
                                  "elsewhere", "genuine"];
            for (const certificate of certificates) {
                const result = openTerms(backendPages.serve(certificate));
                if (certificate === "genuine") {
                    compare(result.status, WebEngineLoadingInfo.LoadSucceededStatus, "the backend's own page");
                    compare(result.title, "Orvel terms of use");
                } else {
                    compare(result.status, WebEngineLoadingInfo.LoadFailedStatus, certificate);
                    verify(result.title !== "Orvel terms of use", "none of the page shows: " + certificate);
                }
            }
        }
    }
}
