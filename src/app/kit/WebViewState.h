#pragma once

#include "WebViewItem.h"
#include "platform/reactive/AnyCancellable.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace orvel::rx {
class Scheduler;
}

namespace orvel::kit {

// The state of one shown web page: its settings going in (read once, when the page view is made,
// except `canNavigate`, which the navigation policy reads at every decision) and its loading
// state coming out. The page view attaches itself, which installs the reload and back actions;
// before that both do nothing. Where no page view can be made the sheet reports it, which ends
// the loading state, and offers the desktop's browser. The first page's load has 60 seconds: then
// the page view is asked to stop it, and it ends as a failed load. Later loads have no limit.
class WebViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(
        bool javaScriptEnabled READ javaScriptEnabled WRITE setJavaScriptEnabled NOTIFY settingsChanged)
    Q_PROPERTY(bool javaScriptCanOpenWindowsAutomatically READ javaScriptCanOpenWindowsAutomatically WRITE
                   setJavaScriptCanOpenWindowsAutomatically NOTIFY settingsChanged)
    Q_PROPERTY(bool canNavigate READ canNavigate WRITE setCanNavigate NOTIFY settingsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY canGoBackChanged)
    // The title of the link that opened the sheet, shown while its own page is shown.
    Q_PROPERTY(QString firstPageTitle READ firstPageTitle WRITE setFirstPageTitle NOTIFY titleChanged)
    // The sheet's title: the link's title on the first page, the shown page's own title elsewhere.
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)

public:
    enum class NavigationType {
        LinkActivated,
        FormSubmitted,
        BackForward,
        Reload,
        FormResubmitted,
        Other,
        Redirect
    };
    Q_ENUM(NavigationType)
    enum class Decision { Allow, Cancel };
    Q_ENUM(Decision)

    static constexpr std::chrono::seconds kFirstLoadLimit{60};

    explicit WebViewState(QObject* parent = nullptr);
    // The settings every presenter uses: JavaScript on, no script-opened windows, open navigation.
    WebViewState(const QUrl& url, bool javaScriptEnabled, bool javaScriptCanOpenWindowsAutomatically,
                 bool canNavigate, QObject* parent = nullptr);

    // Where the first load's limit is timed: the Qt event loop unless set (tests).
    void setScheduler(rx::Scheduler& scheduler) { m_scheduler = &scheduler; }

    QUrl url() const { return m_url; }
    void setUrl(const QUrl& url); // only before a page view attached: the first page is fixed
    bool javaScriptEnabled() const { return m_javaScriptEnabled; }
    void setJavaScriptEnabled(bool value);
    bool javaScriptCanOpenWindowsAutomatically() const { return m_javaScriptCanOpenWindows; }
    void setJavaScriptCanOpenWindowsAutomatically(bool value);
    bool canNavigate() const { return m_canNavigate; }
    void setCanNavigate(bool value);
    bool isLoading() const { return m_isLoading; }
    bool canGoBack() const { return m_canGoBack; }
    QString firstPageTitle() const { return m_firstPageTitle; }
    void setFirstPageTitle(const QString& title);
    QString title() const { return m_onFirstPage ? m_firstPageTitle : m_pageTitle; }

    // The page view made for this state installs its actions (reload and back). Once only: a
    // later page view is not wired to this state.
    Q_INVOKABLE bool attachPage();
    bool isPageAttached() const { return m_attached; }
    Q_INVOKABLE void refresh(); // asks the page to reload; nothing before a page attached
    Q_INVOKABLE void goBack();  // asks the page to go back one page; nothing before a page attached

    // No page view could be made: loading ends (so reload shows as available) and nothing more.
    Q_INVOKABLE void pageUnavailable();
    // Hands the first page to the desktop's browser; whether the desktop took it (the sheet tells
    // the traveller when it did not).
    Q_INVOKABLE bool openInBrowser() const;

    // The navigation policy, asked once per navigation the page wants to make. With open
    // navigation everything is allowed but a "maps:" address, which the app answers with its own
    // map (on the app's map channel) instead of loading it or handing it to the desktop.
    // With restricted navigation only the first page may load, programmatically or by reload.
    // A request without an address is allowed.
    Q_INVOKABLE Decision decidePolicy(const QUrl& requestUrl, NavigationType type);
    // The same for the page engine's own kinds of navigation (link clicked 0, typed 1, form
    // submitted 2, back/forward 3, reload 4, other 5, redirect 6): whether to accept it. Setting
    // the page's address from code counts as the programmatic first load.
    Q_INVOKABLE bool acceptsPageNavigation(const QUrl& requestUrl, int pageNavigationType);
    static NavigationType navigationTypeOfPage(int pageNavigationType);

    // Whether `url` is a page of the configured backend on this machine's loopback address (the
    // sample backend, whose certificate is made at build time and trusted there only).
    static bool isLoopbackBackendPage(const QUrl& url);
    // Whether the page engine's certificate error (its QWebEngineCertificateError) may be
    // overridden: a page of that backend whose certificate has the key the app pins for it
    // (acceptsBackendPageCertificate).
    Q_INVOKABLE static bool acceptsCertificateError(const QVariant& certificateError);

    // Navigation callbacks of the page view.
    Q_INVOKABLE void didStartProvisionalNavigation();
    Q_INVOKABLE void didFinishNavigation(bool canGoBack);
    Q_INVOKABLE void didFailNavigation(bool canGoBack);
    // The page's history changed after its load ended (the engine reports it a moment later):
    // taken while no load is under way, so back follows the finished navigation.
    Q_INVOKABLE void pageHistoryChanged(bool canGoBack);
    // The page view shows `url`, whose document is titled `pageTitle` (both change as it navigates).
    Q_INVOKABLE void pageShown(const QUrl& url, const QString& pageTitle);

signals:
    void urlChanged();
    void settingsChanged();
    void isLoadingChanged();
    void canGoBackChanged();
    void titleChanged();
    // To the attached page view.
    void reloadRequested();
    void goBackRequested();
    void stopLoadingRequested(); // the first load ran out of time

private:
    void setLoading(bool value);
    void setCanGoBack(bool value);

    QUrl m_url;
    bool m_javaScriptEnabled = true;
    bool m_javaScriptCanOpenWindows = false;
    bool m_canNavigate = true;
    bool m_isLoading = true;
    bool m_canGoBack = false;
    bool m_attached = false;
    QString m_firstPageTitle;
    QString m_pageTitle;
    bool m_onFirstPage = true;
    rx::Scheduler* m_scheduler;
    bool m_firstLoadStarted = false;
    rx::AnyCancellable m_firstLoadLimit;
};

} // namespace orvel::kit
