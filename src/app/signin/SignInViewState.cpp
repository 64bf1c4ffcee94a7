/*
 * Drives a sign-in sheet by turning typed text and the user store's flags into properties and
 * signals that QML can bind to. Typed input runs through a chain of publishers that normalises and
 * checks it, while the session flags are copied one way from the store. Actions check their
 * preconditions and then call the store, leaving the copied flags alone; the step changes when the
 * store publishes a new flag. The step itself is not stored but computed on each read, so every
 * flag it depends on has to announce it.
 */
#include "signin/SignInViewState.h"

#include "app/backend/IdentityProviding.h"
#include "app/backend/UserStore.h"
#include "app/common/AnalyticsManager.h"
#include "app/common/AnalyticsUseCase.h"
#include "app/common/ChatService.h"
#include "app/common/DebugLog.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelAlert.h"
#include "app/common/OrvelConstants.h"
#include "app/common/OrvelStaticContent.h"
#include "app/common/PhoneNumberFormatter.h"
#include "app/common/StringFormat.h"
#include "app/kit/TermsLinks.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/reactive/MainLoopScheduler.h"
#include "platform/reactive/WeakOwner.h"

#include <QRegularExpression>
#include <QUrl>

#include <utility>

namespace orvel {

namespace {

// The number's fixed prefix is looked up like any static text; with no translation it reads as
// written.
QString prefixText() {
    const QString prefix = QStringLiteral("+61");
    const QString text = LocalizedString::lookup(prefix);
    // A missing translation shows up as the lookup's own missing-key text, not as an empty string,
    // hence the comparison.
    return text == LocalizedString::missingKeyText(prefix) ? prefix : text;
}

} // namespace

SignInViewState::SignInViewState(UserStore& userStore, IdentityProviding& identity,
                                 NotificationCenter& notifications, QObject* parent)
    : SignInViewState(userStore, identity, notifications, rx::MainLoopScheduler::shared(),
                      AnalyticsManager::sharedInstance(), OrvelStaticContent::appFlavourString(), parent) {}

// The notify callbacks are set before the subscriptions are made, so a value delivered while
// subscribing is already announced. m_cancellables is the last member declared and therefore
// destroyed first, ahead of the values its subscriptions write to.
SignInViewState::SignInViewState(UserStore& userStore, IdentityProviding& identity,
                                 NotificationCenter& notifications, rx::Scheduler& scheduler,
                                 AnalyticsUseCase& analytics, const QString& flavour, QObject* parent)
    : QObject(parent)
    , m_userStore(userStore)
    , m_identity(identity)
    , m_notifications(notifications)
    , m_scheduler(scheduler)
    , m_analytics(analytics)
    , m_flavour(flavour) {
    // These three properties are computed and have no setter to announce them, so the flags they
    // read must do it. When isVerifyingPhoneNumber turns true, for example, canContinue turns
    // false although the number has not changed. The callbacks copy this lambda, as it is a local
    // that ends with the constructor.
    auto stepInputs = [this] {
        Q_EMIT stepChanged();
        Q_EMIT canContinueChanged();
        Q_EMIT canVerifyChanged();
    };
    phoneNumber.setNotify([this] { Q_EMIT phoneNumberChanged(); });
    formattedPhoneNumber.setNotify([this] { Q_EMIT formattedPhoneNumberChanged(); });
    isPhoneNumberValid.setNotify([this] {
        Q_EMIT isPhoneNumberValidChanged();
        Q_EMIT canContinueChanged();
    });
    verificationCode.setNotify([this] { Q_EMIT verificationCodeChanged(); });
    hasValidVerificationCode.setNotify([this] {
        Q_EMIT hasValidVerificationCodeChanged();
        Q_EMIT canVerifyChanged();
    });
    isVerifyingPhoneNumber.setNotify([this, stepInputs] {
        Q_EMIT isVerifyingPhoneNumberChanged();
        stepInputs();
    });
    hasVerifiedPhoneNumber.setNotify([this, stepInputs] {
        // A newly sent code replaces the one before, so a code typed for that one goes.
        if (hasVerifiedPhoneNumber.get())
            verificationCode = QString();
        // The signals come after the clearing, so a handler that shows the code step reads an
        // empty code. When the flag turns false the code is left as it is.
        Q_EMIT hasVerifiedPhoneNumberChanged();
        stepInputs();
    });
    isSignedIn.setNotify([this, stepInputs] {
        Q_EMIT isSignedInChanged();
        stepInputs();
    });
    isSigningIn.setNotify([this, stepInputs] {
        Q_EMIT isSigningInChanged();
        stepInputs();
    });
    requiresSignUp.setNotify([this, stepInputs] {
        Q_EMIT requiresSignUpChanged();
        stepInputs();
    });

    // Derived values follow every write of their source; the mirrors drop repeats.
    phoneNumber.publisher()
        .map(&PhoneNumberFormatter::formatAsAUPhoneNumber)
        .assign(formattedPhoneNumber)
        .store(m_cancellables);
    // The check reads the normalised number, not the typed one, so it judges the same text that
    // continueWithPhoneNumber sends.
    formattedPhoneNumber.publisher()
        .map(&SignInViewState::isValidPhoneNumber)
        .assign(isPhoneNumberValid)
        .store(m_cancellables);
    // Any non-empty text passes; whether the code is right is known only after verifyCode has
    // handed it to the store.
    verificationCode.publisher()
        .map([](const QString& code) { return !code.isEmpty(); })
        .assign(hasValidVerificationCode)
        .store(m_cancellables);
    m_userStore.isVerifyingPhoneNumberProperty.publisher()
        .removeDuplicates()
        .assign(isVerifyingPhoneNumber)
        .store(m_cancellables);
    // Dropping repeats matters here: a second true would run the notify callback again and wipe a
    // code being typed.
    m_userStore.hasVerifiedPhoneNumberProperty.publisher()
        .removeDuplicates()
        .assign(hasVerifiedPhoneNumber)
        .store(m_cancellables);
    m_userStore.isSigningInProperty.publisher().removeDuplicates().assign(isSigningIn).store(m_cancellables);
    m_userStore.isSignedInProperty.publisher().removeDuplicates().assign(isSignedIn).store(m_cancellables);
    // Inverted on the way in: the store says the details are complete, the sheet asks whether they
    // are still needed.
    m_userStore.hasRequiredUserDetailsProperty.publisher()
        .map([](bool hasDetails) { return !hasDetails; })
        .removeDuplicates()
        .assign(requiresSignUp)
        .store(m_cancellables);

    // A failed code request or sign-in raises one alert while the sheet is up; the step stays.
    m_userStore.presentErrorAlertPublisher()
        .sink(rx::weakly(this,
                         [](SignInViewState& self, const AnyError&) {
                             if (!self.m_shown)
                                 return;
                             OrvelAlert::GenericErrorAlertOptions options;
                             options.title = LocalizedString::SignIn::sign_in_failed_error_title();
                             options.message = QString();
                             options.cancelActionTitle = capitalized(LocalizedString::Shared::ok());
                             options.cancelAction = [] {};
                             OrvelAlert::genericErrorAlert(OrvelAlert::OrvelAlertId::signIn, options);
                         }))
        .store(m_cancellables);
}

// Listed numbers pass whatever their shape. Others must match as a whole: +61 or 0, then 4 or 5,
// then eight digits. So +61412345678 and 0412345678 pass, while 0312345678, +610412345678 and a
// number with spaces fail.
bool SignInViewState::isValidPhoneNumber(const QString& formatted) {
    if (OrvelConstants::phoneNumbers().contains(formatted))
        return true;
    static const QRegularExpression mobile(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\+61|0)(4|5)[0-9]{8}")));
    return mobile.match(formatted).hasMatch();
}

// The usual path is PhoneNumber, VerificationCode once a code is sent, then CreateAccount if
// details are lacking or Loading if not. requiresSignUp counts only when signed in, so it cannot
// bring up the form early. A session signed in without a verified number and with complete details
// stays on PhoneNumber.
SignInViewState::Step SignInViewState::step() const {
    if (isSignedIn.get()) {
        if (requiresSignUp.get())
            return Step::CreateAccount;
        return hasVerifiedPhoneNumber.get() ? Step::Loading : Step::PhoneNumber;
    }
    return hasVerifiedPhoneNumber.get() ? Step::VerificationCode : Step::PhoneNumber;
}

QString SignInViewState::codeHeading() const {
    return formatString(LocalizedString::lookup(QStringLiteral("sign_in_verify_phone_number")),
                        {formattedPhoneNumber.get()});
}

// The QObject parent owns the form state and deletes it with this object, so callers must not
// delete the pointer or keep it longer.
SignUpViewState* SignInViewState::signUpViewState() {
    if (!m_signUpViewState)
        m_signUpViewState =
            new SignUpViewState(m_userStore, m_identity, m_analytics, m_scheduler, m_flavour, this);
    return m_signUpViewState;
}

QVariantMap SignInViewState::texts() const {
    namespace S = LocalizedString::SignIn;
    namespace U = LocalizedString::UserOnboarding;
    return {
        {QStringLiteral("cancel"), capitalized(LocalizedString::Shared::cancel())},
        {QStringLiteral("heading"), S::sign_in_with_mobile()},
        {QStringLiteral("enterPhoneNumber"), S::enter_phone_number()},
        {QStringLiteral("infoTitle"), S::phone_number_info_alert_title()},
        {QStringLiteral("prefix"), prefixText()},
        {QStringLiteral("mobileNumber"), S::mobile_number()},
        {QStringLiteral("continue"), LocalizedString::Shared::continue_().toUpper()},
        {QStringLiteral("validatingNumber"), S::validating_mobile_number()},
        {QStringLiteral("enterCode"), S::enter_code()},
        {QStringLiteral("verificationCode"), S::verification_code()},
        {QStringLiteral("verify"), S::verify_code().toUpper()},
        {QStringLiteral("didNotReceiveCode"), S::did_not_receive_code()},
        {QStringLiteral("reEnterMobile"), S::re_enter_mobile()},
        {QStringLiteral("validatingCode"), S::validating_code()},
        {QStringLiteral("termsAgree"), U::terms_agree()},
        {QStringLiteral("termsOfUse"), U::terms_of_use()},
        {QStringLiteral("privacyPolicy"), U::privacy_policy()},
        {QStringLiteral("joining"), kit::TermsLinks::joiningText()},
        {QStringLiteral("termsUrl"), OrvelStaticContent::termsUrlString()},
        {QStringLiteral("privacyUrl"), OrvelStaticContent::privacyUrlString()},
        {QStringLiteral("termsArticleId"), OrvelStaticContent::chatTermsArticleId()},
        {QStringLiteral("privacyArticleId"), OrvelStaticContent::chatPrivacyArticleId()},
    };
}

void SignInViewState::sheetAppeared() {
    // exchange returns the old value, so repeated calls track the screen once until
    // sheetDisappeared resets the flag. The same flag lets the failure alert through.
    if (std::exchange(m_shown, true))
        return;
    m_analytics.trackScreen(AnalyticsConstants::ScreenName::signin);
}

void SignInViewState::sheetDisappeared() {
    m_shown = false;
}

void SignInViewState::continueWithPhoneNumber() {
    // Checked again here so that a call arriving while a request runs, or with an invalid number,
    // does nothing.
    if (!canContinue())
        return;
    m_userStore.verifyPhoneNumber(formattedPhoneNumber.get());
}

void SignInViewState::fieldEditingChanged() const {
    print(QStringLiteral("Editing Changed"));
}

void SignInViewState::fieldCommitted() const {
    print(QStringLiteral("On Commit"));
}

void SignInViewState::showPhoneNumberInfo() {
    OrvelAlert::Alert alert;
    alert.id = OrvelAlert::OrvelAlertId::signIn;
    alert.title = LocalizedString::SignIn::phone_number_info_alert_title();
    alert.message = LocalizedString::SignIn::phone_number_info_alert_message();
    alert.preferredStyle = AlertStyle::Alert;
    alert.cancelAction =
        OrvelAlert::Alert::AlertAction{capitalized(LocalizedString::Shared::ok()), std::nullopt, {}};
    OrvelAlert::presentAlertPublisher().send(alert);
}

void SignInViewState::verifyCode() {
    if (!canVerify())
        return;
    m_userStore.signInWithCredentials(verificationCode.get());
}

void SignInViewState::reEnterMobile() {
    // Ignored during a sign-in, which would otherwise carry on behind the number step.
    if (isSigningIn.get())
        return;
    // Set on the store, not on the local copy, so that the two cannot disagree; the copy follows
    // through its subscription.
    m_userStore.setHasVerifiedPhoneNumber(false);
}

void SignInViewState::openChatArticle(const QString& articleId) {
    ChatService::sharedInstance().presentArticle(articleId);
}

void SignInViewState::close() {
    // Asks the store directly instead of the local copy. Without a session there is nothing to
    // undo, and only the three steps after this block run.
    if (m_userStore.isSignedIn()) {
        m_userStore.setIsGuestUser(true);
        m_identity.logout();
        m_userStore.user = std::nullopt;
    }
    UserStore::requiresSignInPublisher().send(false);
    // The flag belongs to the store, which this object only references, so left true it would
    // outlast this sheet.
    m_userStore.setHasVerifiedPhoneNumber(false);
    // Posted last, so observers find the user and the code flag already reset.
    m_notifications.post(QString(NotificationName::signInFailorCancelNotification));
}

} // namespace orvel

#include "moc_SignInViewState.cpp"
