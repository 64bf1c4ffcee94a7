/*
 * Connects the welcome screen and the first-run walkthrough to the app's services. User actions go
 * out to the user store, the chat service or a publisher, and most are logged with the very text
 * shown on the button, so screen and log cannot drift apart. The text getters read the localized
 * strings afresh on each call and keep no copy. The walkthrough's button works from a page index
 * and a page count passed in by the caller, as no current page is stored here.
 */
#include "onboarding/UserOnboardingController.h"

#include "app/backend/UserStore.h"
#include "app/common/AnalyticsUseCase.h"
#include "app/common/ChatService.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelStaticContent.h"
#include "app/kit/TermsLinks.h"

namespace orvel {

// Both references are kept, not owned, so the store and the analytics object must outlive this
// controller.
UserOnboardingController::UserOnboardingController(UserStore& userStore, AnalyticsUseCase& analytics,
                                                   QObject* parent)
    : QObject(parent)
    , m_userStore(userStore)
    , m_analytics(analytics) {}

void UserOnboardingController::signIn() {
    // The request goes out on a static publisher of UserStore, not through m_userStore. Nothing
    // here waits for a result, so the event below records the press, not a completed sign-in.
    UserStore::requiresSignInPublisher().send(true);
    m_analytics.captureNamedEvent(AnalyticsConstants::NamedEvent::signin_onboarding, signInText());
}

void UserOnboardingController::continueAsGuest() {
    // The flag is set before the event is logged, so the event is captured with guest state
    // already in the store.
    m_userStore.setIsGuestUser(true);
    m_analytics.captureNamedEvent(AnalyticsConstants::NamedEvent::cont_as_guest, guestText());
}

void UserOnboardingController::appeared() {
    m_analytics.trackScreen(AnalyticsConstants::ScreenName::introduction_home);
}

void UserOnboardingController::splashAppeared() {
    m_analytics.trackScreen(AnalyticsConstants::ScreenName::splash_home);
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
    return OrvelStaticContent::chatTermsArticleId();
}
QString UserOnboardingController::privacyArticleId() const {
    return OrvelStaticContent::chatPrivacyArticleId();
}

QString UserOnboardingController::signInText() const {
    return LocalizedString::SignIn::sign_in_with_mobile().toUpper();
}
QString UserOnboardingController::guestText() const {
    return LocalizedString::UserOnboarding::guest().toUpper();
}
QString UserOnboardingController::infoText() const {
    return LocalizedString::UserOnboarding::info();
}
QString UserOnboardingController::noPasswordText() const {
    return LocalizedString::UserOnboarding::no_password_needed();
}
QString UserOnboardingController::orText() const {
    // The trailing underscore is needed because "or" is an operator keyword in C++.
    return LocalizedString::UserOnboarding::or_().toUpper();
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
    return kit::TermsLinks::joiningText();
}

namespace {

// Escaping makes characters such as < or & in a translation show as themselves instead of being
// read as styled text.
QString plain(const QString& run) {
    return run.toHtmlEscaped();
}
// The tags are added after escaping; escaping the joined string would show them as literal
// characters.
QString bold(const QString& run) {
    return QStringLiteral("<b>") + run.toHtmlEscaped() + QStringLiteral("</b>");
}

} // namespace

WalkthroughContent::WalkthroughContent(QObject* parent)
    : QObject(parent) {}

// Keeps only the address, so the analytics object must outlive this one. The other constructor
// leaves the pointer null, which appeared() and buttonPressed() check before logging.
WalkthroughContent::WalkthroughContent(AnalyticsUseCase& analytics, QObject* parent)
    : QObject(parent)
    , m_analytics(&analytics) {}

QStringList WalkthroughContent::pageTexts() const {
    namespace W = LocalizedString::Walkthrough;
    // Runs are joined without a separator, so spaces between them must come from the translations.
    // The position in the list is the page index, shared with images() and lineColours(); keep the
    // three lists equally long and in the same order.
    return {plain(W::page_1_1()) + bold(W::page_1_2()) + plain(W::page_1_3()),
            plain(W::page_2_1()) + bold(W::page_2_2()), bold(W::page_3_1()) + plain(W::page_3_2())};
}

QStringList WalkthroughContent::images() const {
    return {QStringLiteral("Walkthrough_Page_1"), QStringLiteral("Walkthrough_Page_2"),
            QStringLiteral("Walkthrough_Page_3")};
}

QStringList WalkthroughContent::lineColours() const {
    return {QStringLiteral("pink"), QStringLiteral("green"), QStringLiteral("blue")};
}

QString WalkthroughContent::skipText() const {
    return LocalizedString::Walkthrough::skip().toUpper();
}
QString WalkthroughContent::doneText() const {
    return LocalizedString::Walkthrough::done().toUpper();
}
QString WalkthroughContent::buttonText(int page, int pageCount) const {
    // With pageCount 3, page 2 gives 2 + 1 == 3 and the done text; pages 0 and 1 give the skip
    // text.
    return page + 1 == pageCount ? doneText() : skipText();
}
QString WalkthroughContent::pageCountText(int page) const {
    // The total is fixed at 3 here, so it must change together with the page lists. Page 1 passes
    // 2 and 3.
    return LocalizedString::Walkthrough::page_count(page + 1, 3);
}

void WalkthroughContent::appeared() {
    if (m_analytics)
        m_analytics->trackScreen(AnalyticsConstants::ScreenName::onboarding_home);
}

void WalkthroughContent::buttonPressed(int page, int pageCount) {
    if (!m_analytics)
        return;
    // Uses the same test as buttonText(), so the event and its label always agree.
    const bool last = page + 1 == pageCount;
    m_analytics->captureNamedEvent(last ? AnalyticsConstants::NamedEvent::onboarding_completed
                                        : AnalyticsConstants::NamedEvent::onboarding_screens_skipped,
                                   buttonText(page, pageCount));
}

// The match is exact and case-sensitive; every flavour but the two named gets 3000.
int animatedSplashMilliseconds(const QString& flavour) {
    if (flavour == QLatin1String("zelvi"))
        return 1500;
    if (flavour == QLatin1String("pell"))
        return 1100;
    return 3000;
}

} // namespace orvel

#include "moc_UserOnboardingController.cpp"
