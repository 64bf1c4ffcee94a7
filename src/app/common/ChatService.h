#pragma once

#include "app/common/RecentCalls.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvel {

// The in-app customer chat, as the app uses it: configured once with its credentials, told who
// the traveller is, asked to hide its window or to show a help-centre article. This build has no
// chat backend: the recent calls are remembered, and the chat window never shows, so its
// will-show and will-hide notifications are never posted by it. A help-centre article is a page of the
// backend, shown in the app's web sheet.
class ChatService {
public:
    static ChatService& sharedInstance();

    // Posted on the default notification center when the chat window is about to show or hide.
    static constexpr const char* windowWillShowNotification = "ChatWindowWillShowNotification";
    static constexpr const char* windowWillHideNotification = "ChatWindowWillHideNotification";

    void configure(const QString& apiKey, const QString& appId);
    void registerUnidentifiedUser();
    void registerIdentifiedUser(const QString& userId, const std::optional<QString>& email);
    void hideWindow();
    void presentArticle(const QString& articleId);
    // The help centre's front page, also a backend page in the web sheet.
    void presentHelpCenter();

    bool isConfigured() const { return m_configured; }
    // The most recent calls, oldest first ("configure", "registerUnidentifiedUser",
    // "registerIdentifiedUser", "hideWindow", "presentArticle <id>", "presentHelpCenter"); no
    // credentials, user ids or addresses.
    const QStringList& calls() const { return m_calls.list(); }
    void resetForTesting();

private:
    bool m_configured = false;
    RecentCalls m_calls;
};

} // namespace orvel
