/*
 * Remembers chat calls by name and turns requests for help into web pages. The registration
 * methods and hideWindow() only add to the recent calls, while presentArticle() and
 * presentHelpCenter() also pass a page request to WebPages. The configured flag is reported to
 * callers but checked by none of these methods, so help pages open without configure().
 */
#include "app/common/ChatService.h"

#include "app/common/DebugLog.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelStaticContent.h"
#include "app/common/WebPages.h"

namespace orvel {

ChatService& ChatService::sharedInstance() {
    static ChatService service;
    return service;
}

void ChatService::configure(const QString& apiKey, const QString& appId) {
    // Set before the credentials are looked at: empty ones add a debug line but still leave
    // isConfigured() true.
    m_configured = true;
    m_calls.record(QStringLiteral("configure"));
    if (apiKey.isEmpty() || appId.isEmpty())
        print("No Chat Credentials Found In Environment Variables");
}

void ChatService::registerUnidentifiedUser() {
    m_calls.record(QStringLiteral("registerUnidentifiedUser"));
}

void ChatService::registerIdentifiedUser(const QString& userId, const std::optional<QString>& email) {
    // Who the traveller is stays with the caller: the record names the call only.
    Q_UNUSED(userId)
    Q_UNUSED(email)
    m_calls.record(QStringLiteral("registerIdentifiedUser"));
}

void ChatService::hideWindow() {
    m_calls.record(QStringLiteral("hideWindow"));
}

void ChatService::presentArticle(const QString& articleId) {
    // Recorded before the lookup, so a request for an unknown article also appears in calls().
    m_calls.record(QStringLiteral("presentArticle ") + articleId);
    const QUrl url = WebPages::helpArticleUrl(articleId);
    // An empty address means there is no page to show, so no sheet is opened.
    if (url.isEmpty()) {
        print(QStringLiteral("No help-centre article named \"") + articleId + QLatin1Char('"'));
        return;
    }
    // The terms and the privacy articles are titled as the settings rows that name them.
    std::optional<QString> title;
    // An article that matches neither id leaves the title unset, and the request goes out without
    // one.
    if (articleId == OrvelStaticContent::chatTermsArticleId())
        title = LocalizedString::Settings::terms();
    else if (articleId == OrvelStaticContent::chatPrivacyArticleId())
        title = LocalizedString::Settings::privacy();
    WebPages::present(WebPageRequest{title, url});
}

void ChatService::presentHelpCenter() {
    m_calls.record(QStringLiteral("presentHelpCenter"));
    WebPages::present(
        WebPageRequest{LocalizedString::Settings::faq(), WebPages::pageUrl(QStringLiteral("/help"))});
}

void ChatService::resetForTesting() {
    m_configured = false;
    m_calls.clear();
}

} // namespace orvel
