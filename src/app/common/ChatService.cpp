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

namespace {

// The recent calls kept for a look at what the app asked of the chat: enough for one session's
// steps, never a growing record.
constexpr qsizetype kKeptCalls = 16;

} // namespace

void ChatService::record(const QString& call) {
    m_calls.append(call);
    if (m_calls.size() > kKeptCalls)
        m_calls.remove(0, m_calls.size() - kKeptCalls);
}

void ChatService::configure(const QString& apiKey, const QString& appId) {
    m_configured = true;
    record(QStringLiteral("configure"));
    if (apiKey.isEmpty() || appId.isEmpty())
        print("No Chat Credentials Found In Environment Variables");
}

void ChatService::registerUnidentifiedUser() {
    record(QStringLiteral("registerUnidentifiedUser"));
}

void ChatService::registerIdentifiedUser(const QString& userId, const std::optional<QString>& email) {
    // Who the traveller is stays with the caller: the record names the call only.
    Q_UNUSED(userId)
    Q_UNUSED(email)
    record(QStringLiteral("registerIdentifiedUser"));
}

void ChatService::hideWindow() {
    record(QStringLiteral("hideWindow"));
}

void ChatService::presentArticle(const QString& articleId) {
    record(QStringLiteral("presentArticle ") + articleId);
    const QUrl url = WebPages::helpArticleUrl(articleId);
    if (url.isEmpty()) {
        print(QStringLiteral("No help-centre article named \"") + articleId + QLatin1Char('"'));
        return;
    }
    // The terms and the privacy articles are titled as the settings rows that name them.
    std::optional<QString> title;
    if (articleId == OrvelStaticContent::chatTermsArticleId())
        title = LocalizedString::Settings::terms();
    else if (articleId == OrvelStaticContent::chatPrivacyArticleId())
        title = LocalizedString::Settings::privacy();
    WebPages::present(WebPageRequest{title, url});
}

void ChatService::presentHelpCenter() {
    record(QStringLiteral("presentHelpCenter"));
    WebPages::present(
        WebPageRequest{LocalizedString::Settings::faq(), WebPages::pageUrl(QStringLiteral("/help"))});
}

void ChatService::resetForTesting() {
    m_configured = false;
    m_calls.clear();
}

} // namespace orvel
