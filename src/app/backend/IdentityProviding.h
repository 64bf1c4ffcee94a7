#pragma once

#include "app/backend/AnyError.h"
#include "app/common/User.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Sources.h"

#include <QString>

#include <optional>

namespace orvel {

// One report of the identity service: who is signed in (no user: nobody usable).
struct CurrentUserState {
    std::optional<User> user;
    friend bool operator==(const CurrentUserState&, const CurrentUserState&) = default;
};

// The identity service as the session store and the backend client use it. Every operation
// result delivers one value and finishes, or fails, on the main thread on a later turn; the
// requests start when the operation is called, not when its result is subscribed.
class IdentityProviding {
public:
    virtual ~IdentityProviding() = default;

    // The latest report (none until the service has reported once), then every later one.
    virtual rx::AnyPublisher<std::optional<CurrentUserState>> currentUserStatePublisher() const = 0;
    // Sends a verification code to the number; true once the service has sent it.
    virtual rx::AnyPublisher<bool, AnyError> verifyPhoneNumber(const QString& phoneNumber) = 0;
    // Signs in with the code of the last verification.
    virtual rx::AnyPublisher<bool, AnyError> signInWithCredentials(const QString& verificationCode) = 0;
    // The signed-in user's ID token; `forceRefresh` asks the service for a new one.
    virtual rx::AnyPublisher<QString, AnyError> getToken(bool forceRefresh) = 0;
    // Sets display name and e-mail; true when both changed. The refreshed user is reported after.
    virtual rx::AnyPublisher<bool, AnyError> updateUserProfile(const QString& displayName,
                                                               const QString& email) = 0;
    // Signs out; never fails towards the caller. The signed-out state is reported after.
    virtual void logout() = 0;
    // Deletes the account with its data on the service; the signed-out state is reported after.
    virtual rx::AnyPublisher<bool, AnyError> deleteAccount() = 0;
    // Whether the session's tokens could not be kept for the next launch: the value now, then
    // every change. A service that keeps nothing apart from the settings never fails to.
    virtual rx::AnyPublisher<bool> sessionUnsavedPublisher() const { return rx::Just(false); }
};

} // namespace orvel
