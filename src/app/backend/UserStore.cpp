/*
 * Keeps the signed-in user and the progress flags of sign-in, and passes the work on to the
 * identity service. The service's state publisher is the main source: each change reaches
 * handleReportedUser, which writes `user`, and hooks on `user` derive the signed-in flag. The
 * three request methods share one pattern: raise a busy flag, start the call, receive the outcome
 * on the scheduler, report a failure and lower the flag. They do not write `user` on success; a
 * new user arrives through the state publisher.
 */
#include "app/backend/UserStore.h"

#include "app/backend/IdentityProvider.h"
#include "app/common/DebugLog.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelAlert.h"
#include "app/common/OrvelConstants.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Uuid.h"
#include "platform/reactive/MainLoopScheduler.h"
#include "platform/reactive/WeakOwner.h"

namespace orvel {

namespace {
// A borrowed pointer that sharedInstance() prefers while it is set; the real store is built only
// on the first call without it.
UserStore*& sharedUserStoreOverride() {
    static UserStore* store = nullptr;
    return store;
}

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

UserStore& UserStore::sharedInstance() {
    if (UserStore* store = sharedUserStoreOverride())
        return *store;
    static UserStore store(IdentityProvider::sharedInstance(), UserDefaults::sharedInstance(),
                           rx::MainLoopScheduler::shared(), NotificationCenter::defaultCenter());
    return store;
}

void UserStore::setSharedInstanceForTesting(UserStore* store) {
    sharedUserStoreOverride() = store;
}

// One subject for the whole process and not one per store, so a listener can subscribe without
// having a store and hears every instance.
const rx::PassthroughSubject<bool>& UserStore::requiresSignInPublisher() {
    static const rx::PassthroughSubject<bool> subject;
    return subject;
}

UserStore::UserStore(IdentityProviding& dataSource, UserDefaults& defaults, rx::Scheduler& scheduler,
                     NotificationCenter& notificationCenter, QObject* parent)
    : QObject(parent)
    , m_dataSource(dataSource)
    , m_defaults(defaults)
    , m_scheduler(scheduler)
    , m_notificationCenter(notificationCenter) {
    // The notifiers and the hooks below are installed before the first value is written, so the
    // writes further down are signalled and stored like later ones.
    user.setNotify([this] { Q_EMIT userChanged(); });
    hasInitialisedProperty.setNotify([this] { Q_EMIT hasInitialisedChanged(); });
    isGuestUserProperty.setNotify([this] { Q_EMIT isGuestUserChanged(); });
    isVerifyingPhoneNumberProperty.setNotify([this] { Q_EMIT isVerifyingPhoneNumberChanged(); });
    hasVerifiedPhoneNumberProperty.setNotify([this] { Q_EMIT hasVerifiedPhoneNumberChanged(); });
    isSigningInProperty.setNotify([this] { Q_EMIT isSigningInChanged(); });
    isSignedInProperty.setNotify([this] { Q_EMIT isSignedInChanged(); });
    isUpdatingProfileProperty.setNotify([this] { Q_EMIT isUpdatingProfileChanged(); });
    hasRequiredUserDetailsProperty.setNotify([this] { Q_EMIT hasRequiredUserDetailsChanged(); });

    // Whoever writes `user`, the signed-in flag follows, and signing out ends the code step.
    user.setDidSet([this](const std::optional<User>&) {
        isSignedInProperty = user.get().has_value();
        if (!user.get())
            hasVerifiedPhoneNumberProperty = false;
    });
    // Whoever writes the guest flag, it is kept for the next launch.
    isGuestUserProperty.setDidSet(
        [this](bool) { m_defaults.setValue(QLatin1String(guestUserKey), isGuestUserProperty.get()); });

    // Runs the hook above as well, which writes the value just read back to the defaults
    // unchanged.
    isGuestUserProperty = m_defaults.boolValue(QLatin1String(guestUserKey));
    // New for each store object and not saved, so it does not outlast the store.
    sessionId = lowercaseUuidString();

    // Subscribed last, because a state may be delivered at once and its handler needs the hooks in
    // place. An absent state means nothing is known yet and is dropped, while a state without a
    // user passes as signed out. Absent, A, A, no user thus reaches the handler as A, then no
    // user.
    m_dataSource.currentUserStatePublisher()
        .compactMap([](const std::optional<CurrentUserState>& state) { return state; })
        .map([](const CurrentUserState& state) { return state.user; })
        .removeDuplicates()
        .sink(rx::weakly(this, [](UserStore& self, const std::optional<User>& reported) {
            self.handleReportedUser(reported);
        }))
        .store(m_cancellables);
}

UserStore::~UserStore() = default;

void UserStore::handleReportedUser(const std::optional<User>& reported) {
    print("UPDATED USER");
    print(reported);
    // Written before anything else, so the signed-in flag is already right when the signals below
    // go out.
    user = reported;
    if (!reported) {
        // Nothing more to wait for when signed out, so start-up is complete at once.
        hasInitialisedProperty = true;
        return;
    }
    const bool hasDetails = reported->hasDetails();
    hasRequiredUserDetailsProperty = hasDetails;
    // Sent with false as well, so that listeners learn when sign-in is no longer needed. With
    // details missing the method stops after this, and hasInitialisedProperty keeps its value
    // until a later report.
    requiresSignInPublisher().send(!hasDetails);
    if (!hasDetails)
        return;
    // A user with every detail is ready once the service has given a fresh token; a failed
    // refresh is reported, and the session is still usable.
    m_dataSource.getToken(true)
        .sink(rx::weakly(this,
                         [](UserStore& self, const rx::Completion<AnyError>& completion) {
                             if (!completion.isFinished()) {
                                 OrvelAlert::GenericErrorAlertOptions options;
                                 options.title = LocalizedString::SignIn::sign_in_failed_error_title();
                                 options.message = QString();
                                 options.cancelActionTitle = capitalized(LocalizedString::Shared::ok());
                                 options.cancelAction = [] {};
                                 OrvelAlert::genericErrorAlert(OrvelAlert::OrvelAlertId::signIn, options);
                             }
                             // Reached after success and failure alike. The guest flag goes first,
                             // so whoever reacts to the end of initialising already reads the
                             // final value; the write also stores it for the next launch.
                             self.isGuestUserProperty = false;
                             self.hasInitialisedProperty = true;
                         }),
              [](const QString&) {})
        .store(m_cancellables);
}

// The flag is lowered in the completion handler and not with the value, so a failure, which brings
// no value, ends the busy state too.
void UserStore::verifyPhoneNumber(const QString& phoneNumber) {
    isVerifyingPhoneNumberProperty = true;
    m_dataSource.verifyPhoneNumber(phoneNumber)
        .receiveOn(m_scheduler)
        .sink(rx::weakly(this,
                         [](UserStore& self, const rx::Completion<AnyError>& completion) {
                             if (!completion.isFinished()) {
                                 print(QStringLiteral("Error : ") + completion.error().description());
                                 self.m_presentErrorAlert.send(completion.error());
                             }
                             self.isVerifyingPhoneNumberProperty = false;
                         }),
              rx::weakly(this, [](UserStore& self, bool verified) {
                  print(QStringLiteral("Phone Number Was Verified : ") + boolText(verified));
                  // The result is written even when it is false, which takes back an earlier
                  // success.
                  self.hasVerifiedPhoneNumberProperty = verified;
              }))
        .store(m_cancellables);
}

// The outcome is judged by the completion alone; the bool is only printed. Listeners elsewhere
// learn of it through the notification centre.
void UserStore::signInWithCredentials(const QString& verificationCode) {
    isSigningInProperty = true;
    m_dataSource.signInWithCredentials(verificationCode)
        .receiveOn(m_scheduler)
        .sink(rx::weakly(this,
                         [](UserStore& self, const rx::Completion<AnyError>& completion) {
                             if (!completion.isFinished()) {
                                 print(QStringLiteral("Error : ") + completion.error().description());
                                 // Posted before the alert is asked for, and the busy flag falls
                                 // last, so observers of the flag find the failure already
                                 // announced.
                                 self.m_notificationCenter.post(
                                     NotificationName::signInFailorCancelNotification);
                                 self.m_presentErrorAlert.send(completion.error());
                             } else {
                                 self.m_notificationCenter.post(NotificationName::signInSuccessNotification);
                             }
                             self.isSigningInProperty = false;
                         }),
              [](bool signedIn) { print(QStringLiteral("Sign In Was Successful : ") + boolText(signedIn)); })
        .store(m_cancellables);
}

void UserStore::updateUserProfile(const QString& displayName, const QString& email) {
    isUpdatingProfileProperty = true;
    m_dataSource.updateUserProfile(displayName, email)
        .receiveOn(m_scheduler)
        .sink(rx::weakly(this,
                         [](UserStore& self, const rx::Completion<AnyError>& completion) {
                             if (!completion.isFinished()) {
                                 const AnyError& error = completion.error();
                                 print(QStringLiteral("Error : ") + error.description());
                                 // Null when the error is of another kind, so it must be tested
                                 // before its code is read.
                                 const auto* service = error.identityServiceError();
                                 if (service &&
                                     service->code == identity::ServiceError::Code::requiresRecentLogin) {
                                     // The action is kept by the alert and runs only when the user
                                     // chooses it, by which time the store may be gone. The
                                     // guarded pointer turns null then and the action does
                                     // nothing.
                                     QPointer<UserStore> guard(&self);
                                     OrvelAlert::GenericErrorAlertOptions options;
                                     options.title = QStringLiteral("Account Verification Required");
                                     options.message = QString();
                                     options.retryAction = [guard] {
                                         if (!guard)
                                             return;
                                         // Sign-in is asked for first, then the guest state is set
                                         // and stored, and only then is the session ended.
                                         // Clearing `user` here runs its hook, which drops the
                                         // signed-in and verified flags without waiting for the
                                         // service to report the logout.
                                         requiresSignInPublisher().send(true);
                                         guard->isGuestUserProperty = true;
                                         guard->m_dataSource.logout();
                                         guard->user = std::nullopt;
                                     };
                                     OrvelAlert::genericErrorAlert(OrvelAlert::OrvelAlertId::signIn, options);
                                 } else {
                                     // Only for the other errors, so that a failure raises one
                                     // alert and not two.
                                     self.m_presentErrorAlert.send(error);
                                 }
                             }
                             self.isUpdatingProfileProperty = false;
                         }),
              [](bool updated) {
                  print(QStringLiteral("Updating Profile Was Successful : ") + boolText(updated));
              })
        .store(m_cancellables);
}

} // namespace orvel

#include "moc_UserStore.cpp"
