/*
 * Simulates sign-in without a network: a test sets the outcome members, calls a method as a store
 * would, and then runs the scheduler to have the result delivered. User changes are separate and
 * come only from report(), so a successful signInWithCredentials() does not by itself sign anyone
 * in. The call counters and last arguments are public for the test to read.
 */
#pragma once
// An identity service stand-in for the stores: reports users when told, hands out the token it
// is given (or an error) on a later turn of the scheduler, and counts its calls.
#include "app/backend/IdentityProviding.h"
#include "platform/reactive/CurrentValueSubject.h"
#include "platform/reactive/Scheduler.h"
#include "platform/reactive/Sources.h"

#include <optional>

namespace orvel::test {

class FakeIdentity final : public IdentityProviding {
public:
    explicit FakeIdentity(rx::Scheduler& scheduler) : m_scheduler(scheduler) {}

    // report(std::nullopt) says that nobody is signed in, which differs from the initial empty
    // state, where nothing is known yet.
    void report(std::optional<User> user) { states.send(CurrentUserState{std::move(user)}); }

    rx::AnyPublisher<std::optional<CurrentUserState>> currentUserStatePublisher() const override {
        return states;
    }
    rx::AnyPublisher<bool, AnyError> verifyPhoneNumber(const QString& number) override {
        lastPhoneNumber = number;
        return later<bool>(verifyOutcome);
    }
    rx::AnyPublisher<bool, AnyError> signInWithCredentials(const QString& code) override {
        lastCode = code;
        return later<bool>(signInOutcome);
    }
    // Forced requests count in both counters, so tokenRequests is the total and
    // forcedTokenRequests a part of it.
    rx::AnyPublisher<QString, AnyError> getToken(bool forceRefresh) override {
        ++tokenRequests;
        if (forceRefresh)
            ++forcedTokenRequests;
        return later<QString>(tokenOutcome);
    }
    rx::AnyPublisher<bool, AnyError> updateUserProfile(const QString&, const QString&) override {
        return later<bool>(profileOutcome);
    }
    void logout() override { ++logouts; }
    rx::AnyPublisher<bool, AnyError> deleteAccount() override {
        return later<bool>(Result<bool, AnyError>::success(true));
    }

    rx::CurrentValueSubject<std::optional<CurrentUserState>> states{std::nullopt};
    Result<bool, AnyError> verifyOutcome = Result<bool, AnyError>::success(true);
    Result<bool, AnyError> signInOutcome = Result<bool, AnyError>::success(true);
    Result<QString, AnyError> tokenOutcome = Result<QString, AnyError>::success(QStringLiteral("id-token-1"));
    Result<bool, AnyError> profileOutcome = Result<bool, AnyError>::success(true);
    int tokenRequests = 0;
    int forcedTokenRequests = 0;
    int logouts = 0;
    QString lastPhoneNumber;
    QString lastCode;

private:
    // Eager like the service: the outcome is fixed now and delivered on a later turn.
    template <class T>
    rx::AnyPublisher<T, AnyError> later(Result<T, AnyError> outcome) {
        // The outcome is captured by value, so changing a member afterwards affects later calls
        // only. The scheduled task also holds its own cancellation token, which therefore outlives
        // this call instead of being dropped when it returns.
        rx::Scheduler* scheduler = &m_scheduler;
        auto held = std::make_shared<rx::AnyCancellable>();
        return rx::Future<T, AnyError>([&](auto promise) {
            *held = scheduler->schedule([promise, outcome, held] { promise(outcome); });
        });
    }
    rx::Scheduler& m_scheduler;
};

// The two users differ only in email and name, the details a store checks for; the id can be
// changed to imitate a switch of user.
inline User userWithDetails(QString id = QStringLiteral("u1")) {
    return User{std::move(id), QStringLiteral("+15550142"), QStringLiteral("ada@example.org"),
                QStringLiteral("Ada")};
}
inline User userWithoutDetails(QString id = QStringLiteral("u1")) {
    return User{std::move(id), QStringLiteral("+15550142"), std::nullopt, std::nullopt};
}

} // namespace orvel::test
