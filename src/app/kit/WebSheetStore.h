#pragma once

#include "WebViewItem.h"
#include "platform/reactive/AnyCancellable.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace orvel {
class AnalyticsUseCase;
}

namespace orvel::kit {

// The window's web sheet: the one WebViewItem it shows, or none. Setting an item presents the
// sheet; closing it clears the item. Every request on the app's web-page channel (terms and
// privacy links, help-centre articles, the settings menu's pages) lands here, and a page's request
// for the app's map closes it. An item with the address of the one shown changes nothing; another
// address replaces the page, with a fresh state (`presentation` counts the presentations, so the
// view makes a new page for each).
class WebSheetStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY itemChanged)
    Q_PROPERTY(QString title READ title NOTIFY itemChanged)
    Q_PROPERTY(QUrl url READ url NOTIFY itemChanged)
    Q_PROPERTY(int presentation READ presentation NOTIFY itemChanged)

public:
    explicit WebSheetStore(QObject* parent = nullptr);
    ~WebSheetStore() override;

    // Not owned; the shared analytics unless set.
    void setAnalytics(AnalyticsUseCase* analytics) { m_analytics = analytics; }

    const std::optional<WebViewItem>& item() const { return m_item; }
    bool isPresented() const { return m_item.has_value(); }
    QString title() const { return m_item ? m_item->displayTitle() : QString(); }
    QUrl url() const { return m_item ? m_item->url : QUrl(); }
    int presentation() const { return m_presentation; }

    Q_INVOKABLE void present(const orvel::kit::WebViewItem& item);
    // The same from views and scripted sessions: an empty title is no title.
    Q_INVOKABLE void presentPage(const QString& title, const QUrl& url);
    Q_INVOKABLE void close();
    // The sheet's content came on screen: its screen state is logged, at every appearance.
    Q_INVOKABLE void contentAppeared();

    static constexpr const char* screenState = "orvel:webview:home";

signals:
    void itemChanged();

private:
    std::optional<WebViewItem> m_item;
    int m_presentation = 0;
    AnalyticsUseCase* m_analytics = nullptr;
    rx::AnyCancellable m_requests;
    rx::AnyCancellable m_mapRequests;
};

} // namespace orvel::kit
