#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace orvel {

class AnalyticsUseCase;
class UserStore;

// The welcome screen's actions and texts: sign in with a mobile number (opens the sign-in sheet)
// or continue as a guest (the start-up gate then moves on). Both buttons show their texts in upper
// case and are logged with them. It also records the static splash's screen state, each time the
// splash comes on screen.
class UserOnboardingController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the root container")
    Q_PROPERTY(QString signInText READ signInText CONSTANT)
    Q_PROPERTY(QString guestText READ guestText CONSTANT)
    Q_PROPERTY(QString infoText READ infoText CONSTANT)
    Q_PROPERTY(QString noPasswordText READ noPasswordText CONSTANT)
    Q_PROPERTY(QString orText READ orText CONSTANT)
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
    // The welcome screen came on screen: its screen state is recorded.
    Q_INVOKABLE void appeared();
    // The static splash came on screen (on its own, or inside the animated splash).
    Q_INVOKABLE void splashAppeared();
    // The terms line's links outside orvel lead to an article of the chat; orvel's open their page
    // in the window's web sheet by themselves.
    Q_INVOKABLE void openChatArticle(const QString& articleId);

    QString signInText() const;
    QString guestText() const;
    QString infoText() const;
    QString noPasswordText() const;
    QString orText() const;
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

// The three pages of the first-run walkthrough and its one button's texts. Each page's text is
// its runs joined, the bold ones in <b> (styled text, the runs' own characters escaped). The
// button ends the walkthrough and is logged with its upper-cased label.
class WalkthroughContent : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the root container")
    Q_PROPERTY(QStringList pageTexts READ pageTexts CONSTANT)
    Q_PROPERTY(QStringList images READ images CONSTANT)
    Q_PROPERTY(QStringList lineColours READ lineColours CONSTANT)
    Q_PROPERTY(QString skipText READ skipText CONSTANT)
    Q_PROPERTY(QString doneText READ doneText CONSTANT)

public:
    // Without analytics nothing is logged (for views shown on their own).
    explicit WalkthroughContent(QObject* parent = nullptr);
    explicit WalkthroughContent(AnalyticsUseCase& analytics, QObject* parent = nullptr);

    QStringList pageTexts() const;
    QStringList images() const;
    // The catalogue colour of each page's line.
    QStringList lineColours() const;
    // Upper-cased, as shown and as logged.
    QString skipText() const;
    QString doneText() const;
    // The button's text on `page` (counted from 0) of `pageCount`.
    Q_INVOKABLE QString buttonText(int page, int pageCount = 3) const;
    // "Page 2 of 3", for the page indicator's accessible name (`page` counts from 0).
    Q_INVOKABLE QString pageCountText(int page) const;

    // The walkthrough came on screen.
    Q_INVOKABLE void appeared();
    // After the button ended the walkthrough on `page`: "onboarding_completed" on the last page,
    // else "onboarding_screens_skipped", with the button's text as its label.
    Q_INVOKABLE void buttonPressed(int page, int pageCount = 3);

private:
    AnalyticsUseCase* m_analytics = nullptr;
};

// How long an animated splash stays: 3.0 s, or in the zelvi and pell flavours 1.5 s and 1.1 s.
int animatedSplashMilliseconds(const QString& flavour);

} // namespace orvel
