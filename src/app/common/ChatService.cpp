#include "app/common/ChatService.h"

#include "app/common/DebugLog.h"
#include "app/common/WebPages.h"

namespace orvel {

ChatService& ChatService::sharedInstance() {
    static ChatService service;
    return service;
}

void ChatService::configure(const QString& apiKey, const QString& appId) {
    m_configured = true;
    m_calls.append(QStringLiteral("configure"));
    if (apiKey.isEmpty() || appId.isEmpty())
        print("No Chat Credentials Found In Environment Variables");
}

void ChatService::registerUnidentifiedUser() {
    m_calls.append(QStringLiteral("registerUnidentifiedUser"));
}

void ChatService::registerIdentifiedUser(const QString& userId, const std::optional<QString>& email) {
    m_calls.append(QStringLiteral("registerIdentifiedUser ") + userId +
                   (email ? QLatin1Char(' ') + *email : QString()));
}

void ChatService::hideWindow() {
    m_calls.append(QStringLiteral("hideWindow"));
}

void ChatService::presentArticle(const QString& articleId) {
    m_calls.append(QStringLiteral("presentArticle ") + articleId);
    const QUrl url = WebPages::helpArticleUrl(articleId);
    if (url.isEmpty()) {
        print(QStringLiteral("No help-centre article named \"") + articleId + QLatin1Char('"'));
        return;
    }
    WebPages::present(WebPageRequest{std::nullopt, url});
}

void ChatService::presentHelpCenter() {
    m_calls.append(QStringLiteral("presentHelpCenter"));
    WebPages::present(WebPageRequest{std::nullopt, WebPages::pageUrl(QStringLiteral("/help"))});
}

void ChatService::resetForTesting() {
    m_configured = false;
    m_calls.clear();
}

} // namespace orvel
