#pragma once

#include "app/backend/AnyError.h"
#include "app/common/User.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"

#include <QObject>
#include <QString>

#include <optional>

namespace orvel {

class IdentityProviding;
class NotificationCenter;
class UserDefaults;
namespace rx {
class Scheduler;
}

// Who is using the app: a signed-in traveller, a guest, or nobody yet. Follows the identity
// service's user reports, runs the mobile-number sign-in flow for the sign-in sheet, and carries the two
// per-launch values every backend request sends: the session id and the trip's route id.
// Main thread only.
class UserStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasInitialised READ hasInitialised NOTIFY hasInitialisedChanged)
    Q_PROPERTY(bool isGuestUser READ isGuestUser WRITE setIsGuestUser NOTIFY isGuestUserChanged)
    Q_PROPERTY(bool isVerifyingPhoneNumber READ isVerifyingPhoneNumber NOTIFY isVerifyingPhoneNumberChanged)
    Q_PROPERTY(bool hasVerifiedPhoneNumber READ hasVerifiedPhoneNumber WRITE setHasVerifiedPhoneNumber NOTIFY
                   hasVerifiedPhoneNumberChanged)
    Q_PROPERTY(bool isSigningIn READ isSigningIn NOTIFY isSigningInChanged)
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY isSignedInChanged)
    Q_PROPERTY(bool isUpdatingProfile READ isUpdatingProfile NOTIFY isUpdatingProfileChanged)
    Q_PROPERTY(bool hasRequiredUserDetails READ hasRequiredUserDetails NOTIFY hasRequiredUserDetailsChanged)

public:
    // `scheduler` is where the flow outcomes are received (the main loop in the app).
    UserStore(IdentityProviding& dataSource, UserDefaults& defaults, rx::Scheduler& scheduler,
              NotificationCenter& notificationCenter, QObject* parent = nullptr);
    ~UserStore() override;

    static UserStore& sharedInstance();
    static void setSharedInstanceForTesting(UserStore* store);

    // The identity service this session follows and signs out of.
    IdentityProviding& identityService() const { return m_dataSource; }

    // True asks the app to show the sign-in sheet, false to close it.
    static const rx::PassthroughSubject<bool>& requiresSignInPublisher();

    static constexpr const char* guestUserKey = "UserStore_GuestUserKey";

    rx::Published<std::optional<User>> user;
    rx::Published<bool> hasInitialisedProperty{false};
    rx::Published<bool> isGuestUserProperty{false};
    rx::Published<bool> isVerifyingPhoneNumberProperty{false};
    rx::Published<bool> hasVerifiedPhoneNumberProperty{false};
    rx::Published<bool> isSigningInProperty{false};
    rx::Published<bool> isSignedInProperty{false};
    rx::Published<bool> isUpdatingProfileProperty{false};
    rx::Published<bool> hasRequiredUserDetailsProperty{false};

    bool hasInitialised() const { return hasInitialisedProperty.get(); }
    bool isGuestUser() const { return isGuestUserProperty.get(); }
    void setIsGuestUser(bool value) { isGuestUserProperty = value; }
    bool isVerifyingPhoneNumber() const { return isVerifyingPhoneNumberProperty.get(); }
    bool hasVerifiedPhoneNumber() const { return hasVerifiedPhoneNumberProperty.get(); }
    void setHasVerifiedPhoneNumber(bool value) { hasVerifiedPhoneNumberProperty = value; }
    bool isSigningIn() const { return isSigningInProperty.get(); }
    bool isSignedIn() const { return isSignedInProperty.get(); }
    bool isUpdatingProfile() const { return isUpdatingProfileProperty.get(); }
    bool hasRequiredUserDetails() const { return hasRequiredUserDetailsProperty.get(); }

    // Failures of the mobile-number flow and the profile update, for the sign-in sheet to show.
    const rx::PassthroughSubject<AnyError>& presentErrorAlertPublisher() const { return m_presentErrorAlert; }

    // The trip whose details or guidance are open; sent with every request.
    std::optional<QString> mainRouteId;
    // This launch: a lower-case UUID made at creation.
    std::optional<QString> sessionId;

    Q_INVOKABLE void verifyPhoneNumber(const QString& phoneNumber);
    Q_INVOKABLE void signInWithCredentials(const QString& verificationCode);
    Q_INVOKABLE void updateUserProfile(const QString& displayName, const QString& email);

Q_SIGNALS:
    void userChanged();
    void hasInitialisedChanged();
    void isGuestUserChanged();
    void isVerifyingPhoneNumberChanged();
    void hasVerifiedPhoneNumberChanged();
    void isSigningInChanged();
    void isSignedInChanged();
    void isUpdatingProfileChanged();
    void hasRequiredUserDetailsChanged();

private:
    void handleReportedUser(const std::optional<User>& reported);

    IdentityProviding& m_dataSource;
    UserDefaults& m_defaults;
    rx::Scheduler& m_scheduler;
    NotificationCenter& m_notificationCenter;
    rx::PassthroughSubject<AnyError> m_presentErrorAlert;
    rx::CancellableSet m_cancellables;
};

} // namespace orvel
