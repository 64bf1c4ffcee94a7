#include "WebViewState.h"

#include "app/common/UrlOpener.h"

namespace orvel::kit {

WebViewState::WebViewState(QObject* parent) : QObject(parent) {}

WebViewState::WebViewState(const QUrl& url, bool javaScriptEnabled, bool javaScriptCanOpenWindowsAutomatically,
                           bool canNavigate, QObject* parent)
    : QObject(parent), m_url(url), m_javaScriptEnabled(javaScriptEnabled),
      m_javaScriptCanOpenWindows(javaScriptCanOpenWindowsAutomatically), m_canNavigate(canNavigate) {}

void WebViewState::setUrl(const QUrl& url) {
    if (m_loaded || url == m_url)
        return;
    m_url = url;
    emit urlChanged();
}

void WebViewState::setJavaScriptEnabled(bool value) {
    if (value == m_javaScriptEnabled)
        return;
    m_javaScriptEnabled = value;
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

void WebViewState::load() {
    const bool first = !m_loaded;
    m_loaded = true;
    if (decidePolicy(m_url, first ? NavigationType::Other : NavigationType::Reload) == Decision::Cancel)
        return;
    didStartProvisionalNavigation();
    if (UrlOpener::open(m_url))
        didFinishNavigation(false);
    else
        didFailNavigation(false);
}

void WebViewState::refresh() {
    if (m_loaded)
        load();
}

void WebViewState::goBack() {
    // The browser keeps the history of the pages followed from here; the sheet itself only ever
    // shows its first page, so there is never a previous page to go back to.
}

WebViewState::Decision WebViewState::decidePolicy(const QUrl& requestUrl, NavigationType type) {
    if (m_canNavigate) {
        if (!requestUrl.isEmpty() && requestUrl.scheme() == QLatin1String("maps"))
            UrlOpener::open(requestUrl);
        return Decision::Allow;
    }
    if (requestUrl.isEmpty())
        return Decision::Allow;
    const bool firstPage = requestUrl == m_url;
    return firstPage && (type == NavigationType::Other || type == NavigationType::Reload) ? Decision::Allow
                                                                                          : Decision::Cancel;
}

void WebViewState::didStartProvisionalNavigation() {
    setLoading(true);
}

void WebViewState::didFinishNavigation(bool canGoBack) {
    setLoading(false);
    setCanGoBack(canGoBack);
}

void WebViewState::didFailNavigation(bool canGoBack) {
    setLoading(false);
    setCanGoBack(canGoBack);
}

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
