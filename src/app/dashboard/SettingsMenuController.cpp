/*
 * Turns taps in the settings menu into alerts, web pages, chat articles and mails. Logging out and
 * deactivating take two steps: the first method queues an alert, and its confirm action calls back
 * into the matching confirm method. Pages and mails are not opened here but stored in the view
 * state, whose own rules then show the sheet; composeMail later takes the stored mail from there.
 * The session, analytics and the mail check come in as Services and may be absent, so they are
 * tested before use.
 */
#include "SettingsMenuController.h"

#include "SettingsViewState.h"
#include "app/backend/IdentityProviding.h"
#include "app/backend/LaunchConfigurationStore.h"
#include "app/backend/NetworkManager.h"
#include "app/backend/UserStore.h"
#include "app/common/AnalyticsManager.h"
#include "app/common/Bundle.h"
#include "app/common/ChatService.h"
#include "app/common/CrashReporter.h"
#include "app/common/DebugLog.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelAlert.h"
#include "app/common/OrvelStaticContent.h"
#include "app/common/StringFormat.h"
#include "app/common/UrlOpener.h"
#include "app/common/WebPages.h"
#include "app/kit/MailClient.h"
#include "platform/foundation/Text.h"

#include <QFuture>
#include <QPromise>
#include <QSizeF>
#include <QThreadPool>
#include <QUrl>

namespace orvel {

namespace {

using AnalyticsConstants::NamedEvent;

} // namespace

SettingsMenuController::Services SettingsMenuController::Services::shared() {
    Services services;
    // The user store has to be set first: the identity service below is read from it.
    services.userStore = &UserStore::sharedInstance();
    // The session's own identity service: the app's shared one, which stops the app when its
    // configuration is missing.
    services.identity = &services.userStore->identityService();
    services.analytics = &AnalyticsManager::sharedInstance();
    services.isOrvel = OrvelStaticContent::isOrvelFlavour();
    services.isZelvi = OrvelStaticContent::isZelviFlavour();
    services.flavourName = OrvelStaticContent::appFlavourString();
    // Favourites and mail are stored as functions, so neither is asked here: the constructor asks
    // the first, and confirmDeactivateAccount the second.
    services.favouritesOn = [] { return LaunchConfigurationStore::sharedInstance().isFavouritesEnabled(); };
    services.canSendMail = [] { return UrlOpener::canOpenScheme(QStringLiteral("mailto")); };
    services.deviceId = installIdentifier();
    const auto bundle = Bundle::main();
    // Without a bundle both parts stay empty, and versionText then reads "V ()".
    services.version = bundle ? bundle->versionNumberString() : QString();
    services.build = bundle ? bundle->buildNumberString() : QString();
    return services;
}

SettingsMenuController::SettingsMenuController(QObject* parent)
    : SettingsMenuController(Services::shared(), parent) {}

SettingsMenuController::SettingsMenuController(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services)) {
    // The configuration is read when the menu opens; the menu does not follow it.
    m_showsAccountSection = !m_services.isOrvel && m_services.favouritesOn && m_services.favouritesOn();
    // Signing in or out reaches the views as accountChanged, which makes them read isSignedIn and
    // incentiveText again. Without a user store the menu simply stays signed out.
    if (m_services.userStore)
        connect(m_services.userStore, &UserStore::isSignedInChanged, this,
                &SettingsMenuController::accountChanged);
}

SettingsMenuController::~SettingsMenuController() = default;

void SettingsMenuController::setViewState(SettingsViewState* state) {
    // Setting the same state again emits nothing, so bindings are not evaluated for no change.
    if (m_viewState == state)
        return;
    m_viewState = state;
    Q_EMIT viewStateChanged();
}

bool SettingsMenuController::isSignedIn() const {
    return m_services.userStore && m_services.userStore->isSignedIn();
}

QString SettingsMenuController::incentiveText() const {
    return isSignedIn() ? LocalizedString::Settings::signin_incentive_logged_in()
                        : LocalizedString::Settings::signin_incentive();
}

QString SettingsMenuController::versionText() const {
    // Version "3.2" with build "41" reads "V3.2 (41)".
    return QStringLiteral("V") + m_services.version + QStringLiteral(" (") + m_services.build +
           QLatin1Char(')');
}

QString SettingsMenuController::logoName() const {
    if (m_services.flavourName == QLatin1String("pell"))
        return QStringLiteral("Pell_app_logo");
    if (m_services.flavourName == QLatin1String("zelvi"))
        return QStringLiteral("ZELVI_logo");
    // Any other flavour name, an empty one included, ends up with this logo.
    return QStringLiteral("Orvel_Logo");
}

QSizeF SettingsMenuController::logoSize() const {
    if (m_services.isOrvel)
        return {100, 40};
    if (m_services.isZelvi)
        return {107, 43};
    // The size goes by the two flags and not by flavourName, so this one applies whenever neither
    // flag is set.
    return {103, 24};
}

QString SettingsMenuController::installIdentifier() {
    // The one id of this device: the one every request sends as "deviceId"; empty without one.
    return NetworkManager::Device::current().vendorId.value_or(QString());
}

// ---- account ----------------------------------------------------------------------------------

void SettingsMenuController::signIn() {
    // This only announces that a sign-in is wanted. The outcome comes back through the user
    // store's isSignedInChanged.
    UserStore::requiresSignInPublisher().send(true);
    if (m_services.analytics)
        m_services.analytics->captureNamedEvent(NamedEvent::signin_settings_tapped,
                                                LocalizedString::SignIn::sign_in_with_mobile().toUpper());
}

// Nothing about the session changes until the alert's action runs confirmLogOut. The tap is logged
// once the alert is queued, so a log-out that is then cancelled is counted too.
void SettingsMenuController::logOut() {
    OrvelAlert::Alert alert;
    alert.id = OrvelAlert::OrvelAlertId::settings;
    alert.title = LocalizedString::Settings::log_out_alert_title();
    alert.message = LocalizedString::Settings::log_out_alert_message();
    alert.preferredStyle = AlertStyle::ActionSheet;
    // The alert queue may keep this action longer than the menu lives, so it holds a guarded
    // pointer and does nothing once the controller is gone.
    alert.primaryAction =
        OrvelAlert::Alert::AlertAction{LocalizedString::Settings::log_out_alert_confirm(),
                                       AlertActionStyle::Destructive, [self = QPointer(this)] {
                                           if (self)
                                               self->confirmLogOut();
                                       }};
    alert.cancelAction =
        OrvelAlert::Alert::AlertAction{capitalized(LocalizedString::Shared::cancel()), std::nullopt, {}};
    OrvelAlert::presentAlertPublisher().send(alert);
    if (m_services.analytics)
        m_services.analytics->captureNamedEvent(NamedEvent::logout_tapped,
                                                LocalizedString::Settings::log_out());
}

void SettingsMenuController::confirmLogOut() {
    if (!m_services.userStore)
        return;
    // The user is cleared last, so whatever reacts to the missing user runs after the guest flag
    // was set and the identity service was told to log out.
    m_services.userStore->setIsGuestUser(true);
    if (m_services.identity)
        m_services.identity->logout();
    m_services.userStore->user = std::nullopt;
}

void SettingsMenuController::deactivateAccount() {
    OrvelAlert::Alert alert;
    alert.id = OrvelAlert::OrvelAlertId::settings;
    alert.title = LocalizedString::Settings::deactivate_account_info_title();
    // The message is looked up by its key because it is a format that still needs the support
    // address put in.
    alert.message =
        formatString(LocalizedString::lookup(QStringLiteral("settings_deactivate_account_info_message")),
                     {OrvelStaticContent::supportEmail()});
    alert.preferredStyle = AlertStyle::Alert;
    alert.primaryAction = OrvelAlert::Alert::AlertAction{
        LocalizedString::Settings::delete_account(), AlertActionStyle::Destructive, [self = QPointer(this)] {
            if (self)
                self->confirmDeactivateAccount();
        }};
    alert.cancelAction =
        OrvelAlert::Alert::AlertAction{capitalized(LocalizedString::Shared::cancel()), std::nullopt, {}};
    OrvelAlert::presentAlertPublisher().send(alert);
    if (m_services.analytics)
        m_services.analytics->captureNamedEvent(NamedEvent::deactivate_account_tapped,
                                                LocalizedString::Settings::deactivate_account());
}

// The fallback for every mail that cannot be written: no mail check, a negative answer, or a
// failed compose. It has a single OK button without a handler, and the message gives the address
// to write to.
void SettingsMenuController::showContactSupport() {
    OrvelAlert::Alert alert;
    alert.id = OrvelAlert::OrvelAlertId::settings;
    alert.title = LocalizedString::Settings::contact_support_alert_title();
    alert.message =
        formatString(LocalizedString::lookup(QStringLiteral("settings_contact_support_alert_message")),
                     {OrvelStaticContent::supportEmail()});
    alert.cancelAction =
        OrvelAlert::Alert::AlertAction{capitalized(LocalizedString::Shared::ok()), std::nullopt, {}};
    OrvelAlert::presentAlertPublisher().send(alert);
}

void SettingsMenuController::composeMail() {
    // Works on the mail that prepareDeactivateMail or reportABug left in the view state; with no
    // state or no mail there is nothing to hand over.
    if (!m_viewState || !m_viewState->mailClientContent())
        return;
    // The desktop's mail application writes the mail; handing it over ends the sheet.
    if (!kit::MailClient::compose(*m_viewState))
        showContactSupport();
}

void SettingsMenuController::confirmDeactivateAccount() {
    // An empty function cannot be called, so a missing check counts as having no mail application.
    if (!m_services.canSendMail) {
        showContactSupport();
        return;
    }
    // Asking the desktop for its mail application starts a program that may take seconds: it is
    // asked on a worker thread and the answer comes back on this object's thread. A menu gone by
    // then drops the answer.
    auto answer = std::make_shared<QPromise<bool>>();
    QFuture<bool> asked = answer->future();
    // The shared pointer lets the worker's lambda carry the promise, which can only be moved, and
    // keeps it alive until the answer is delivered after this method has returned.
    answer->start();
    // The check is copied into the lambda so that the worker never touches this object, which may
    // be destroyed while the check is still blocking.
    QThreadPool::globalInstance()->start([answer, canSendMail = m_services.canSendMail] {
        answer->addResult(canSendMail());
        answer->finish();
    });
    (void)asked.then(this, [this](bool canSendMail) {
        if (canSendMail)
            prepareDeactivateMail();
        else
            showContactSupport();
    });
}

// Puts the user's id into the mail so that support can tell whose account is meant; without a user
// the texts go out as they are.
void SettingsMenuController::prepareDeactivateMail() {
    QString userLine;
    if (m_services.userStore)
        if (const auto& user = m_services.userStore->user.get())
            userLine = QStringLiteral("User ID: ") + user->id;
    const QString subjectText = LocalizedString::Settings::deactivate_account_email_subject();
    const QString bodyText = LocalizedString::Settings::deactivate_account_email_body();
    kit::MailClientContent mail;
    mail.recipients = QStringList{OrvelStaticContent::supportEmail()};
    // With id "u7" and subject "Delete" this gives "User ID: u7 - Delete", and the body ends with
    // a blank line and "User ID: u7".
    mail.subject = userLine.isEmpty() ? subjectText : userLine + QStringLiteral(" - ") + subjectText;
    mail.body = userLine.isEmpty() ? bodyText : bodyText + QStringLiteral("\n\n") + userLine;
    mail.isHTML = false;
    // Storing the mail is what opens the deactivate-account sheet. Without a view state the mail
    // is dropped.
    if (m_viewState)
        m_viewState->setMailClientContent(mail);
}

// ---- about ------------------------------------------------------------------------------------

void SettingsMenuController::openPage(const QString& title, const QString& address) {
    const QUrl url = WebPages::pageUrl(address);
    // A missing or malformed address opens nothing.
    if (url.isEmpty()) {
        print(QStringLiteral("No page to open for ") + title);
        return;
    }
    // The view state opens the web sheet when the page's address differs from the one it holds;
    // setting the same address again leaves the sheet as it is.
    if (m_viewState)
        m_viewState->webViewItem = kit::WebViewItem{title, url};
}

void SettingsMenuController::openTerms() {
    // Orvel shows its own web page in the menu's sheet. The other flavours hand an article to the
    // chat service, which needs no view state.
    if (m_services.isOrvel)
        openPage(LocalizedString::Settings::terms(), OrvelStaticContent::termsUrlString());
    else
        ChatService::sharedInstance().presentArticle(OrvelStaticContent::chatTermsArticleId());
}

void SettingsMenuController::openPrivacy() {
    if (m_services.isOrvel)
        openPage(LocalizedString::Settings::privacy(), OrvelStaticContent::privacyUrlString());
    else
        ChatService::sharedInstance().presentArticle(OrvelStaticContent::chatPrivacyArticleId());
}

void SettingsMenuController::openFaq() {
    if (m_services.isOrvel)
        openPage(LocalizedString::Settings::faq(), OrvelStaticContent::faqUrlString());
    else
        ChatService::sharedInstance().presentHelpCenter();
    // Logged for both routes, even if the web address turned out to be unusable.
    if (m_services.analytics)
        m_services.analytics->captureNamedEvent(NamedEvent::faqs_tapped, LocalizedString::Settings::faq());
}

void SettingsMenuController::reportABug() {
    // Matches showsReportABug, which hides the row in this flavour, for callers that do not go
    // through the row.
    if (m_services.isOrvel)
        return;
    // The reporting service has no report screen of its own here: its flow is a mail to support.
    CrashReporter::sharedInstance().show();
    kit::MailClientContent mail;
    mail.recipients = QStringList{OrvelStaticContent::supportEmail()};
    mail.subject = LocalizedString::Settings::reportABug();
    // setMail records the sheet before it stores the mail. Going through setMailClientContent
    // instead would open the deactivate-account sheet.
    if (m_viewState)
        m_viewState->setMail(mail, SettingsSheet::reportABug);
    if (m_services.analytics)
        m_services.analytics->captureNamedEvent(NamedEvent::faqs_tapped,
                                                LocalizedString::Settings::reportABug());
}

} // namespace orvel

#include "moc_SettingsMenuController.cpp"
