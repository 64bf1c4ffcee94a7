#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace orvel {

class AnalyticsUseCase;
class UserStore;

// The welcome screen's actions and texts: sign in with a mobile number (opens the sign-in sheet)
// or continue as a guest (the start-up gate then moves on). Both are logged with their button's
// label in upper case.
class UserOnboardingController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the root container")
    Q_PROPERTY(QString signInText READ signInText CONSTANT)
    Q_PROPERTY(QString guestText READ guestText CONSTANT)
    Q_PROPERTY(QString infoText READ infoText CONSTANT)
    Q_PROPERTY(QString noPasswordText READ noPasswordText CONSTANT)
    Q_PROPERTY(QString termsAgreeText READ termsAgreeText CONSTANT)
    Q_PROPERTY(QString termsOfUseText READ termsOfUseText CONSTANT)
    Q_PROPERTY(QString privacyText READ privacyText CONSTANT)
    Q_PROPERTY(QString joiningText READ joiningText CONSTANT)
    Q_PROPERTY(QString termsUrl READ termsUrl CONSTANT)
    Q_PROPERTY(QString privacyUrl READ privacyUrl CONSTANT)
    Q_PROPERTY(QString termsArticleId READ termsArticleId CONSTANT)
    Q_PROPERTY(QString privacyArticleId READ privacyArticleId CONSTANT)

public:
    UserOnboardingController(UserStore& userStore, AnalyticsUseCase& analytics, QObject* parent = nullptr);

    Q_INVOKABLE void signIn();
    Q_INVOKABLE void continueAsGuest();
    // Where the terms line's links lead: a page in the browser, or an article of the chat.
    Q_INVOKABLE void openWebPage(const QUrl& url);
    Q_INVOKABLE void openChatArticle(const QString& articleId);

    QString signInText() const;
    QString guestText() const;
    QString infoText() const;
    QString noPasswordText() const;
    QString termsAgreeText() const;
    QString termsOfUseText() const;
    QString privacyText() const;
    QString joiningText() const;
    QString termsUrl() const;
    QString privacyUrl() const;
    QString termsArticleId() const;
    QString privacyArticleId() const;

private:
    UserStore& m_userStore;
    AnalyticsUseCase& m_analytics;
};

// The three pages of the first-run walkthrough and its buttons' texts.
class WalkthroughContent : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the root container")
    Q_PROPERTY(QStringList headlines READ headlines CONSTANT)
    Q_PROPERTY(QStringList bodies READ bodies CONSTANT)
    Q_PROPERTY(QStringList images READ images CONSTANT)
    Q_PROPERTY(QString skipText READ skipText CONSTANT)
    Q_PROPERTY(QString nextText READ nextText CONSTANT)
    Q_PROPERTY(QString doneText READ doneText CONSTANT)

public:
    explicit WalkthroughContent(QObject* parent = nullptr);

    QStringList headlines() const;
    QStringList bodies() const;
    QStringList images() const;
    QString skipText() const;
    QString nextText() const;
    QString doneText() const;
    // "Page 2 of 3", for the page indicator's accessible name (`page` counts from 0).
    Q_INVOKABLE QString pageCountText(int page) const;
};

// How long an animated splash stays: 3.0 s, or in the zelvi and pell flavours 1.5 s and 1.1 s.
int animatedSplashMilliseconds(const QString& flavour);

} // namespace orvel
