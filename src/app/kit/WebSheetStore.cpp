/*
 * Keeps the one page the window's web sheet shows. Channel requests and direct calls meet in
 * present(), which drops unusable or repeated items; close() empties the sheet, and both signal
 * only real changes.
 */
#include "WebSheetStore.h"

#include "app/common/AnalyticsManager.h"
#include "app/common/WebPages.h"
#include "platform/reactive/AnyPublisher.h"

#include <QPointer>

namespace orvel::kit {

WebSheetStore::WebSheetStore(QObject* parent)
    : QObject(parent) {
    // Becomes null with the store, so a late request does nothing.
    QPointer<WebSheetStore> self(this);
    m_requests = WebPages::requests().sink([self](const WebPageRequest& request) {
        if (self)
            self->present(WebViewItem{request.title, request.url});
    });
    // A page that asks for the app's map gives way to it.
    m_mapRequests = WebPages::mapRequests().sink([self](const QUrl&) {
        if (self)
            self->close();
    });
}

WebSheetStore::~WebSheetStore() = default;

void WebSheetStore::present(const WebViewItem& item) {
    // A page without an address has nothing to show.
    if (item.url.isEmpty() || !item.url.isValid())
        return;
    if (m_item && *m_item == item)
        return;
    m_item = item;
    // Raised before the signal, as bindings read it then. close() leaves it alone: showing,
    // closing and reshowing a first page gives 1, then 2.
    ++m_presentation;
    emit itemChanged();
}

void WebSheetStore::presentPage(const QString& title, const QUrl& url) {
    present(WebViewItem{title.isEmpty() ? std::nullopt : std::optional<QString>(title), url});
}

void WebSheetStore::close() {
    if (!m_item)
        return;
    m_item.reset();
    emit itemChanged();
}

void WebSheetStore::contentAppeared() {
    // Chosen at each call, so setAnalytics() also takes effect after construction.
    AnalyticsUseCase& analytics = m_analytics ? *m_analytics : AnalyticsManager::sharedInstance();
    analytics.trackState(QLatin1String(screenState), QMap<QString, QString>());
}

} // namespace orvel::kit

#include "moc_WebSheetStore.cpp"
