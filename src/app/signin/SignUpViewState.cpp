/*
 * Runs the create-account form as a chain of published values: the raw name and e-mail feed
 * trimmed copies, the copies feed two checks, and the checks together with the consent tick feed
 * canContinue. The constructor wires the chain, so setters only write the raw values and the rest
 * follows. createAccount reads the end of that chain and passes the trimmed copies on. Cancelling
 * changes nothing by itself: it sends an alert whose Yes handler signs the user out through the
 * shared user store and identity service.
 */
#include "signin/SignUpViewState.h"

#include "app/backend/IdentityProviding.h"
#include "app/backend/UserStore.h"
#include "app/common/AnalyticsUseCase.h"
#include "app/common/ChatService.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelAlert.h"
#include "app/common/OrvelStaticContent.h"
#include "app/kit/TermsLinks.h"
#include "platform/foundation/Text.h"
#include "platform/reactive/Scheduler.h"
#include "platform/reactive/WeakOwner.h"

#include <QPointer>
#include <QRegularExpression>

#include <tuple>

namespace orvel {

namespace {

// Category tests alone are not enough: tab, line feed, carriage return and U+0085 are control
// characters in Unicode, not separators, so they are listed by code. A no-break space is a
// separator and counts; a zero-width space is a format character and does not.
bool isTrimmedSpace(QChar c) {
    // White space and line breaks: the separators plus U+0009..U+000D and U+0085.
    const ushort u = c.unicode();
    return c.category() == QChar::Separator_Space || c.category() == QChar::Separator_Line ||
           c.category() == QChar::Separator_Paragraph || (u >= 0x09 && u <= 0x0D) || u == 0x85;
}

// The match is whole only because the callers build their expressions with anchoredPattern; an
// unanchored one would accept any text that merely contains a match.
bool matchesWhole(const QRegularExpression& expression, const QString& text) {
    return expression.match(text).hasMatch();
}

// Yes in the cancel question: the sheet closes and the traveller goes on as a signed-out guest.
void leaveAsGuest(UserStore& store, IdentityProviding& identity) {
    // The user is cleared last, so code that reacts to the empty user runs after the guest flag
    // and the logout have been requested.
    UserStore::requiresSignInPublisher().send(false);
    store.setIsGuestUser(true);
    identity.logout();
    store.user = std::nullopt;
}

} // namespace

// The store, identity service and analytics are held by reference and must outlive this object.
// The subscriptions write into the published fields; m_cancellables is declared after those
// fields, so it is destroyed before them and no subscription is left with a dead target.
SignUpViewState::SignUpViewState(UserStore& userStore, IdentityProviding& identity,
                                 AnalyticsUseCase& analytics, rx::Scheduler& scheduler,
                                 const QString& flavour, QObject* parent)
    : QObject(parent)
    , m_userStore(userStore)
    , m_identity(identity)
    , m_analytics(analytics)
    , m_flavour(flavour) {
    // The notify hooks come before any assignment below, so the prefill and the first results of
    // the chain already go through them.
    displayName.setNotify([this] { Q_EMIT displayNameChanged(); });
    formattedDisplayName.setNotify([this] { Q_EMIT formattedDisplayNameChanged(); });
    email.setNotify([this] { Q_EMIT emailChanged(); });
    formattedEmail.setNotify([this] { Q_EMIT formattedEmailChanged(); });
    marketingConsent.setNotify([this] { Q_EMIT marketingConsentChanged(); });
    isDisplayNameValid.setNotify([this] { Q_EMIT isDisplayNameValidChanged(); });
    isEmailValid.setNotify([this] { Q_EMIT isEmailValidChanged(); });
    isUpdatingProfile.setNotify([this] { Q_EMIT isUpdatingProfileChanged(); });
    canContinue.setNotify([this] { Q_EMIT canContinueChanged(); });

    // Prefilled once from the signed-in user; later changes of the user are not followed.
    if (const auto& user = m_userStore.user.get()) {
        // An absent name or e-mail becomes empty text, which fails its check until the user types
        // something.
        displayName = user->displayName.value_or(QString());
        email = user->email.value_or(QString());
    }

    // The trimmed text goes into a separate field, so what the user is typing is never rewritten.
    // With "Jane " typed, displayName keeps the trailing space that the next word needs, while
    // formattedDisplayName holds "Jane".
    displayName.publisher().map(&SignUpViewState::trimmed).assign(formattedDisplayName).store(m_cancellables);
    email.publisher().map(&SignUpViewState::trimmed).assign(formattedEmail).store(m_cancellables);
    formattedDisplayName.publisher()
        .map(&SignUpViewState::isValidName)
        .assign(isDisplayNameValid)
        .store(m_cancellables);
    formattedEmail.publisher().map(&SignUpViewState::isValidEmail).assign(isEmailValid).store(m_cancellables);
    // All three values must be true at once; a change in one of them recomputes canContinue from
    // the latest of the other two.
    isDisplayNameValid.publisher()
        .combineLatest(isEmailValid.publisher(), marketingConsent.publisher())
        .map([](const std::tuple<bool, bool, bool>& all) {
            return std::get<0>(all) && std::get<1>(all) && std::get<2>(all);
        })
        .assign(canContinue)
        .store(m_cancellables);
    // The store's busy flag reaches the form one turn of the main loop later, its first value too.
    m_userStore.isUpdatingProfileProperty.publisher()
        .receiveOn(scheduler)
        .assign(isUpdatingProfile)
        .store(m_cancellables);
}

// Narrows a half-open range from both ends and copies what is left. For two spaces, "Jo" and one
// space, the size is 5, begin stops at 2 and end at 4, so mid(2, 2) gives "Jo". In all-blank text
// begin meets end, the second loop does not run and the result is empty. Spaces inside the text
// stay.
QString SignUpViewState::trimmed(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmedSpace(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmedSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// The repeated group must occur at least once, so "Jane" fails and "Jane Doe" passes, while two
// spaces between the words fail. The Unicode option widens \s to characters such as the no-break
// space; the letter ranges remain ASCII, so an accented letter fails. Expects trimmed input, since
// a space at either end fails too.
bool SignUpViewState::isValidName(const QString& formatted) {
    static const QRegularExpression name(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z-]+(\\s[a-zA-Z-]+)+")),
        QRegularExpression::UseUnicodePropertiesOption);
    return matchesWhole(name, formatted);
}

// Checks the shape only. The part after the at sign needs a first label without dots, then a dot,
// then at least one more character; that last part may hold further dots, so "mail.example.org" is
// read as "mail" and "example.org", while "example" alone fails.
bool SignUpViewState::isValidEmail(const QString& formatted) {
    static const QRegularExpression address(QRegularExpression::anchoredPattern(
        QStringLiteral("[a-zA-Z0-9_.+-]+@[a-zA-Z0-9-]+\\.[a-zA-Z0-9\\-.]+")));
    return matchesWhole(address, formatted);
}

// The keys are the names the QML side looks up, so renaming one here means renaming it there. The
// property is declared CONSTANT: no signal tells a binding to read the texts again.
QVariantMap SignUpViewState::texts() const {
    namespace S = LocalizedString::SignUp;
    return {
        {QStringLiteral("cancel"), capitalized(LocalizedString::Shared::cancel())},
        {QStringLiteral("title"), S::create_an_account()},
        {QStringLiteral("extraInfo"), S::sign_up_account_extra_info()},
        {QStringLiteral("fullName"), S::full_name()},
        {QStringLiteral("email"), S::email()},
        {QStringLiteral("invalidName"), S::invalid_full_name()},
        {QStringLiteral("invalidEmail"), S::invalid_email()},
        {QStringLiteral("consent"), S::marketing_consent()},
        {QStringLiteral("clickToView"), S::marketing_consent_click_to_view()},
        {QStringLiteral("privacyNotice"), S::marketing_consent_privacy_notice()},
        {QStringLiteral("privacyPolicy"), LocalizedString::UserOnboarding::privacy_policy()},
        {QStringLiteral("create"), S::create_account().toUpper()},
        {QStringLiteral("creating"), S::creating_account()},
    };
}

void SignUpViewState::appeared() {
    m_analytics.trackScreen(AnalyticsConstants::ScreenName::signup);
}

// Checks canContinue again because QML can invoke this whatever state the button is in. The
// consent tick only gates the call and is not passed along. The event is logged after the guard,
// so refused taps are not counted.
void SignUpViewState::createAccount() {
    if (!canContinue.get())
        return;
    m_userStore.updateUserProfile(formattedDisplayName.get(), formattedEmail.get());
    m_analytics.trackEvent(AnalyticsConstants::AppEvent::create_account_tapped);
}

void SignUpViewState::cancel() {
    OrvelAlert::Alert alert;
    alert.id = OrvelAlert::OrvelAlertId::signIn;
    alert.title = LocalizedString::SignUp::cancel_alert_title();
    // Present but empty outside the "orvel" flavour.
    alert.message =
        m_flavour == QLatin1String("orvel") ? LocalizedString::SignUp::cancel_alert_message() : QString();
    alert.preferredStyle = AlertStyle::Alert;
    // The handler captures the store and the identity service, not this object, so it still works
    // if the form is gone when the alert is answered. QPointer turns null once the store is
    // destroyed and Yes then does nothing; the plain identity pointer has to stay valid as long as
    // the store does.
    QPointer<UserStore> store(&m_userStore);
    IdentityProviding* identity = &m_identity;
    alert.primaryAction = OrvelAlert::Alert::AlertAction{capitalized(LocalizedString::Shared::yes()),
                                                         AlertActionStyle::Destructive, [store, identity] {
                                                             if (store)
                                                                 leaveAsGuest(*store, *identity);
                                                         }};
    // No carries an empty handler: the form and what was typed stay as they are.
    alert.cancelAction =
        OrvelAlert::Alert::AlertAction{capitalized(LocalizedString::Shared::no()), std::nullopt, {}};
    OrvelAlert::presentAlertPublisher().send(alert);
}

void SignUpViewState::openPrivacyNotice() {
    // The comparison is exact and case-sensitive, as in cancel(), so the two must change together
    // if the flavour name does.
    if (m_flavour == QLatin1String("orvel"))
        kit::TermsLinks::presentPage(OrvelStaticContent::privacyUrlString(),
                                     LocalizedString::UserOnboarding::privacy_notice());
    else
        ChatService::sharedInstance().presentArticle(OrvelStaticContent::chatPrivacyArticleId());
}

} // namespace orvel

#include "moc_SignUpViewState.cpp"
