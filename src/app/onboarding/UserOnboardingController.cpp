#include "onboarding/UserOnboardingController.h"

#include "app/backend/UserStore.h"
#include "app/common/AnalyticsUseCase.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelStaticContent.h"
#include "app/common/UrlOpener.h"
#include "shell/ChatService.h"

namespace orvel {

UserOnboardingController::UserOnboardingController(UserStore& userStore, AnalyticsUseCase& analytics, QObject* parent)
    : QObject(parent)
    , m_userStore(userStore)
    , m_analytics(analytics) {}

void UserOnboardingController::signIn() {
    UserStore::requiresSignInPublisher().send(true);
    m_analytics.captureNamedEvent(AnalyticsConstants::NamedEvent::signin_onboarding, signInText().toUpper());
}

void UserOnboardingController::continueAsGuest() {
    m_userStore.setIsGuestUser(true);
    m_analytics.captureNamedEvent(AnalyticsConstants::NamedEvent::cont_as_guest, guestText().toUpper());
}

void UserOnboardingController::openWebPage(const QUrl& url) {
    UrlOpener::open(url);
}

void UserOnboardingController::openChatArticle(const QString& articleId) {
    ChatService::sharedInstance().presentArticle(articleId);
}

QString UserOnboardingController::termsUrl() const {
    return OrvelStaticContent::termsUrlString();
}
QString UserOnboardingController::privacyUrl() const {
    return OrvelStaticContent::privacyUrlString();
}
QString UserOnboardingController::termsArticleId() const {
    return OrvelStaticContent::intercomTermAndCondition();
}
QString UserOnboardingController::privacyArticleId() const {
    return OrvelStaticContent::intercomPrivacyPolicy();
}

QString UserOnboardingController::signInText() const {
    return LocalizedString::SignIn::sign_in_with_mobile();
}
QString UserOnboardingController::guestText() const {
    return LocalizedString::UserOnboarding::guest();
}
QString UserOnboardingController::infoText() const {
    return LocalizedString::UserOnboarding::info();
}
QString UserOnboardingController::noPasswordText() const {
    return LocalizedString::UserOnboarding::no_password_needed();
}
QString UserOnboardingController::termsAgreeText() const {
    return LocalizedString::UserOnboarding::terms_agree();
}
QString UserOnboardingController::termsOfUseText() const {
    return LocalizedString::UserOnboarding::terms_of_use();
}
QString UserOnboardingController::privacyText() const {
    return LocalizedString::UserOnboarding::privacy_policy();
}
QString UserOnboardingController::joiningText() const {
    return QLatin1Char(' ') + LocalizedString::Shared::and_() + QLatin1Char(' ');
}

WalkthroughContent::WalkthroughContent(QObject* parent)
    : QObject(parent) {}

QStringList WalkthroughContent::headlines() const {
    namespace W = LocalizedString::Walkthrough;
    return {(W::page_1_1() + W::page_1_2()).trimmed(), W::page_2_1().trimmed(), W::page_3_1().trimmed()};
}

QStringList WalkthroughContent::bodies() const {
    namespace W = LocalizedString::Walkthrough;
    QString first = W::page_1_3().trimmed();
    // The first page's body continues its headline after a dash.
    if (first.startsWith(QChar(0x2013)))
        first = first.mid(1).trimmed();
    if (!first.isEmpty())
        first[0] = first[0].toUpper();
    QString second = W::page_2_2().trimmed();
    QString third = W::page_3_2().trimmed();
    for (QString* text : {&second, &third})
        if (!text->isEmpty())
            (*text)[0] = (*text)[0].toUpper();
    return {first, second, third};
}

QStringList WalkthroughContent::images() const {
    return {QStringLiteral("Walkthrough_Page_1"), QStringLiteral("Walkthrough_Page_2"),
            QStringLiteral("Walkthrough_Page_3")};
}

QString WalkthroughContent::skipText() const {
    return LocalizedString::Walkthrough::skip();
}
QString WalkthroughContent::nextText() const {
    return LocalizedString::Shared::continue_();
}
QString WalkthroughContent::doneText() const {
    return LocalizedString::Walkthrough::done();
}
QString WalkthroughContent::pageCountText(int page) const {
    return LocalizedString::Walkthrough::page_count(page + 1, 3);
}

int animatedSplashMilliseconds(const QString& flavour) {
    if (flavour == QLatin1String("zelvi"))
        return 1500;
    if (flavour == QLatin1String("pell"))
        return 1100;
    return 3000;
}

} // namespace orvel
