/*
 * Holds what a sheet and its page view need to agree on about one web page. Settings enter through
 * setters, the page view reports starts, ends, history and titles through the callbacks, and
 * requests to the view leave as signals once attachPage has succeeded. Each navigation goes
 * through acceptsPageNavigation, which translates the engine's number and lets decidePolicy judge
 * it. m_url stands for the first page throughout: the policy, the title choice and openInBrowser
 * all compare with it or use it, whatever page is shown now.
 */
#include "WebViewState.h"

#include "WebPageCertificate.h"
#include "app/common/UrlOpener.h"
#include "app/common/WebPages.h"
#include "platform/reactive/MainLoopScheduler.h"

#include <QHostAddress>

namespace orvel::kit {

WebViewState::WebViewState(QObject* parent)
    : QObject(parent)
    , m_scheduler(&rx::MainLoopScheduler::shared()) {}

WebViewState::WebViewState(const QUrl& url, bool javaScriptEnabled,
                           bool javaScriptCanOpenWindowsAutomatically, bool canNavigate, QObject* parent)
    : QObject(parent)
    , m_url(url)
    , m_javaScriptEnabled(javaScriptEnabled)
    , m_javaScriptCanOpenWindows(javaScriptCanOpenWindowsAutomatically)
    , m_canNavigate(canNavigate)
    , m_scheduler(&rx::MainLoopScheduler::shared()) {}

// Ignored after attachment because decidePolicy and pageShown measure against m_url: changing it
// under a loaded page would make that page stop counting as the first one.
void WebViewState::setUrl(const QUrl& url) {
    if (m_attached || url == m_url)
        return;
    m_url = url;
    emit urlChanged();
}

void WebViewState::setJavaScriptEnabled(bool value) {
    if (value == m_javaScriptEnabled)
        return;
    m_javaScriptEnabled = value;
    // One signal serves all three settings, so a listener can't tell which changed and has to read
    // each again.
    emit settingsChanged();
}

void WebViewState::setJavaScriptCanOpenWindowsAutomatically(bool value) {
    if (value == m_javaScriptCanOpenWindows)
        return;
    m_javaScriptCanOpenWindows = value;
    emit settingsChanged();
}

void WebViewState::setCanNavigate(bool value) {
    if (value == m_canNavigate)
        return;
    m_canNavigate = value;
    emit settingsChanged();
}

// True goes to the first caller alone, and m_attached is not reset afterwards. A caller that gets
// false must not connect itself to the request signals, or two views would answer one refresh.
bool WebViewState::attachPage() {
    if (m_attached)
        return false;
    m_attached = true;
    return true;
}

// Only passes the wish on; isLoading changes when the page view reports the start of the reload.
void WebViewState::refresh() {
    if (m_attached)
        emit reloadRequested();
}

void WebViewState::goBack() {
    if (m_attached)
        emit goBackRequested();
}

// m_isLoading starts as true, so without this call a sheet that has no page view would show
// loading for good.
void WebViewState::pageUnavailable() {
    setLoading(false);
}

bool WebViewState::openInBrowser() const {
    // The sheet says itself when no browser took the page: no alert over it.
    return UrlOpener::tryOpen(m_url);
}

// With restricted navigation both address and kind must fit: for first page A, setting A from code
// or reloading it is allowed, while a clicked link to A, or a redirect to page B, is cancelled.
// The address comparison is exact, fragment included, unlike the looser one in pageShown.
WebViewState::Decision WebViewState::decidePolicy(const QUrl& requestUrl, NavigationType type) {
    if (m_canNavigate) {
        // This app is the map: a page's "maps:" link shows the app's own map, not the desktop's.
        if (!requestUrl.isEmpty() && requestUrl.scheme() == QLatin1String("maps")) {
            WebPages::showMap(requestUrl);
            // The map has already been asked for, so the engine must drop the navigation and keep
            // the current page.
            return Decision::Cancel;
        }
        return Decision::Allow;
    }
    if (requestUrl.isEmpty())
        return Decision::Allow;
    const bool firstPage = requestUrl == m_url;
    return firstPage && (type == NavigationType::Other || type == NavigationType::Reload) ? Decision::Allow
                                                                                          : Decision::Cancel;
}

WebViewState::NavigationType WebViewState::navigationTypeOfPage(int pageNavigationType) {
    switch (pageNavigationType) {
    case 0:
        return NavigationType::LinkActivated;
    case 2:
        return NavigationType::FormSubmitted;
    case 3:
        return NavigationType::BackForward;
    case 4:
        return NavigationType::Reload;
    case 6:
        return NavigationType::Redirect;
    // Numbers 1 and 5 and any unlisted number end here; with restricted navigation they pass only
    // for the first page's address or an empty one.
    default: // typed (an address set from code) and other
        return NavigationType::Other;
    }
}

bool WebViewState::acceptsPageNavigation(const QUrl& requestUrl, int pageNavigationType) {
    return decidePolicy(requestUrl, navigationTypeOfPage(pageNavigationType)) == Decision::Allow;
}

// The default of 443 makes an address without a port equal to one that spells out 443.
// QHostAddress parses literal addresses only and looks up no names, so a backend configured as
// "localhost" gives false even when the origins match.
bool WebViewState::isLoopbackBackendPage(const QUrl& url) {
    const QUrl backend(WebPages::backendOriginFromEnvironment());
    const bool sameOrigin = url.scheme() == backend.scheme() && url.host() == backend.host() &&
                            url.port(443) == backend.port(443);
    return sameOrigin && QHostAddress(url.host()).isLoopback();
}

// An error that yields no page certificate is refused: the test of `page` comes first, so it is
// not dereferenced when empty.
bool WebViewState::acceptsCertificateError(const QVariant& certificateError) {
    const auto page = pageCertificateOf(certificateError);
    return page && acceptsBackendPageCertificate(page->url, page->chain);
}

// Each start sets the loading state, but the limit is armed only once, since m_firstLoadStarted
// stays true. The scheduler is read at that moment, so setScheduler has to come before the first
// start.
void WebViewState::didStartProvisionalNavigation() {
    setLoading(true);
    if (m_firstLoadStarted)
        return;
    m_firstLoadStarted = true;
    // Expiry only asks the page view to stop; loading stays true until the view reports the end of
    // the load.
    m_firstLoadLimit = m_scheduler->scheduleAfter(kFirstLoadLimit, [this] { emit stopLoadingRequested(); });
}

void WebViewState::didFinishNavigation(bool canGoBack) {
    // Without this the limit would outlive its load: a first page done after 12 seconds and a
    // second one begun at 50 would see the second stopped at 60.
    m_firstLoadLimit.cancel();
    setLoading(false);
    setCanGoBack(canGoBack);
}

void WebViewState::didFailNavigation(bool canGoBack) {
    m_firstLoadLimit.cancel();
    setLoading(false);
    setCanGoBack(canGoBack);
}

// A report during a load is dropped, as the finish or fail callback that ends the load brings its
// own value.
void WebViewState::pageHistoryChanged(bool canGoBack) {
    if (!m_isLoading)
        setCanGoBack(canGoBack);
}

void WebViewState::setFirstPageTitle(const QString& title) {
    if (title == m_firstPageTitle)
        return;
    m_firstPageTitle = title;
    // Emitted even while another page's title is shown, because this signal also announces
    // firstPageTitle itself.
    emit titleChanged();
}

void WebViewState::pageShown(const QUrl& url, const QString& pageTitle) {
    // The first page is the same page whatever place in it is shown, and before anything loads.
    constexpr auto samePage = QUrl::RemoveFragment | QUrl::StripTrailingSlash;
    // Page A and its place A#stops compare equal here, so jumping within the first page keeps the
    // link's title. The query is not removed: a different query is a different page.
    const bool onFirstPage = url.isEmpty() || url.adjusted(samePage) == m_url.adjusted(samePage);
    if (onFirstPage == m_onFirstPage && pageTitle == m_pageTitle)
        return;
    // The old title is taken before the fields change, so only a visible difference is signalled.
    // On the first page, a document title going from "Loading" to "Timetable" emits nothing,
    // because title() still returns the link's title.
    const QString before = title();
    m_onFirstPage = onFirstPage;
    m_pageTitle = pageTitle;
    if (title() != before)
        emit titleChanged();
}

// As the state begins as loading, the very first start changes nothing and emits no signal.
void WebViewState::setLoading(bool value) {
    if (value == m_isLoading)
        return;
    m_isLoading = value;
    emit isLoadingChanged();
}

void WebViewState::setCanGoBack(bool value) {
    if (value == m_canGoBack)
        return;
    m_canGoBack = value;
    emit canGoBackChanged();
}

} // namespace orvel::kit

#include "moc_WebViewState.cpp"
