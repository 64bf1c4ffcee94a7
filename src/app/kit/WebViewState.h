#pragma once

#include "WebViewItem.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace orvel::kit {

// The state of one shown web page. On the desktop the page opens in the traveller's browser (the
// desktop's convention for web content); the sheet keeps its title bar, its loading flag, its
// reload and back rules, and the navigation policy that decides what a page may load.
class WebViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(bool javaScriptEnabled READ javaScriptEnabled WRITE setJavaScriptEnabled NOTIFY settingsChanged)
    Q_PROPERTY(bool javaScriptCanOpenWindowsAutomatically READ javaScriptCanOpenWindowsAutomatically WRITE
                   setJavaScriptCanOpenWindowsAutomatically NOTIFY settingsChanged)
    Q_PROPERTY(bool canNavigate READ canNavigate WRITE setCanNavigate NOTIFY settingsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY canGoBackChanged)

public:
    enum class NavigationType { LinkActivated, FormSubmitted, BackForward, Reload, FormResubmitted, Other };
    Q_ENUM(NavigationType)
    enum class Decision { Allow, Cancel };
    Q_ENUM(Decision)

    explicit WebViewState(QObject* parent = nullptr);
    // The settings every presenter uses: JavaScript on, no script-opened windows, open navigation.
    WebViewState(const QUrl& url, bool javaScriptEnabled, bool javaScriptCanOpenWindowsAutomatically,
                 bool canNavigate, QObject* parent = nullptr);

    QUrl url() const { return m_url; }
    void setUrl(const QUrl& url); // only before the page is loaded: the first page is fixed
    bool javaScriptEnabled() const { return m_javaScriptEnabled; }
    void setJavaScriptEnabled(bool value);
    bool javaScriptCanOpenWindowsAutomatically() const { return m_javaScriptCanOpenWindows; }
    void setJavaScriptCanOpenWindowsAutomatically(bool value);
    bool canNavigate() const { return m_canNavigate; }
    void setCanNavigate(bool value);
    bool isLoading() const { return m_isLoading; }
    bool canGoBack() const { return m_canGoBack; }

    // Loads the page: hands it to the browser. Loading is true while it is handed over and false
    // once that finished or failed, so reload becomes available either way.
    Q_INVOKABLE void load();
    Q_INVOKABLE void refresh(); // loads the page again; nothing before the first load
    Q_INVOKABLE void goBack();  // nothing while there is no previous page

    // The navigation policy, asked once per navigation the page wants to make. With open
    // navigation everything is allowed, and a "maps:" address is also handed to the desktop.
    // With restricted navigation only the first page may load, programmatically or by reload.
    // A request without an address is allowed.
    Q_INVOKABLE Decision decidePolicy(const QUrl& requestUrl, NavigationType type);

    // Navigation callbacks of a page view.
    void didStartProvisionalNavigation();
    void didFinishNavigation(bool canGoBack);
    void didFailNavigation(bool canGoBack);

signals:
    void urlChanged();
    void settingsChanged();
    void isLoadingChanged();
    void canGoBackChanged();

private:
    void setLoading(bool value);
    void setCanGoBack(bool value);

    QUrl m_url;
    bool m_javaScriptEnabled = true;
    bool m_javaScriptCanOpenWindows = false;
    bool m_canNavigate = true;
    bool m_isLoading = true;
    bool m_canGoBack = false;
    bool m_loaded = false;
};

} // namespace orvel::kit
