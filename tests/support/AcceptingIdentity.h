/*
 * Lets code that depends on an identity service run in a test without one. The calls that return a
 * result give a fixed success, and none of them touches `states`: signing in, logging out or
 * deleting the account changes the user only when the test sends the new state itself.
 */
#pragma once

// An identity service that accepts every call at once and reports the users a test sends on
// `states`; log-outs are counted.
#include "app/backend/IdentityProviding.h"
#include "platform/reactive/CurrentValueSubject.h"
#include "platform/reactive/Sources.h"

#include <optional>

namespace orvel::test {

class AcceptingIdentity final : public IdentityProviding {
public:
    rx::AnyPublisher<std::optional<CurrentUserState>> currentUserStatePublisher() const override {
        return states;
    }
    rx::AnyPublisher<bool, AnyError> verifyPhoneNumber(const QString&) override {
        return rx::Just<AnyError>(true);
    }
    rx::AnyPublisher<bool, AnyError> signInWithCredentials(const QString&) override {
        return rx::Just<AnyError>(true);
    }
    rx::AnyPublisher<QString, AnyError> getToken(bool) override {
        return rx::Just<AnyError>(QStringLiteral("token"));
    }
    rx::AnyPublisher<bool, AnyError> updateUserProfile(const QString&, const QString&) override {
        return rx::Just<AnyError>(true);
    }
    void logout() override { ++logouts; }
    rx::AnyPublisher<bool, AnyError> deleteAccount() override { return rx::Just<AnyError>(true); }

    // Starts without a user, and as a current-value subject it gives a new subscriber the latest
    // state at once.
    rx::CurrentValueSubject<std::optional<CurrentUserState>> states{std::nullopt};
    int logouts = 0;
};

} // namespace orvel::test
