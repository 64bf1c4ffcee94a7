/*
 * Lets a test play the identity service by hand while a real user store reacts to it. Each request
 * notes its arguments and parks a new subject in a slot, and the test later answers or fails that
 * slot, so a request must be made before its answer. User changes travel separately, through the
 * reported state. Store work is scheduled on virtual time, so a test runs the scheduler to see its
 * effects.
 */
#pragma once
// An identity service answered by hand and the real user store on it, on virtual time, with the
// alerts and notifications the sign-in screens raise recorded.
#include "app/backend/IdentityProviding.h"
#include "app/backend/UserStore.h"
#include "app/common/AnalyticsUseCase.h"
#include "app/common/OrvelAlert.h"
#include "app/common/OrvelConstants.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/reactive/CurrentValueSubject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/VirtualScheduler.h"

#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace orvel::test {

class HandIdentity final : public IdentityProviding {
public:
    // An empty user still sends a state, meaning that nobody is signed in. That differs from the
    // initial empty value, where nothing has been reported yet.
    void report(std::optional<User> user) { states.send(CurrentUserState{std::move(user)}); }
    rx::AnyPublisher<std::optional<CurrentUserState>> currentUserStatePublisher() const override {
        return states;
    }
    rx::AnyPublisher<bool, AnyError> verifyPhoneNumber(const QString& number) override {
        verifiedNumbers.append(number);
        return fresh(verification);
    }
    rx::AnyPublisher<bool, AnyError> signInWithCredentials(const QString& code) override {
        codes.append(code);
        return fresh(signIn);
    }
    rx::AnyPublisher<QString, AnyError> getToken(bool) override {
        // No one keeps a handle to this subject, so the token request gets neither a value nor an
        // end.
        rx::PassthroughSubject<QString, AnyError> never;
        return never;
    }
    rx::AnyPublisher<bool, AnyError> updateUserProfile(const QString& name, const QString& email) override {
        profiles.append(name + QLatin1Char('|') + email);
        return fresh(profile);
    }
    void logout() override {
        // Logging out is only recorded. The user stays until the test reports an empty one.
        ++logouts;
        calls.append(QStringLiteral("logout"));
    }
    // This shares its slot with the profile update, so whichever is called later takes it over and
    // the earlier request can no longer be answered.
    rx::AnyPublisher<bool, AnyError> deleteAccount() override { return fresh(profile); }

    static void answer(rx::PassthroughSubject<bool, AnyError>& pending, bool value) {
        // The copy refers to the same pending request. Sending may run code that makes a new
        // request and refills the slot, and without the copy the completion would then end that
        // new one.
        auto subject = pending;
        subject.send(value);
        subject.complete(rx::Completion<AnyError>::finished());
    }
    static void fail(rx::PassthroughSubject<bool, AnyError>& pending, const AnyError& error) {
        auto subject = pending;
        subject.complete(rx::Completion<AnyError>::failed(error));
    }

    rx::CurrentValueSubject<std::optional<CurrentUserState>> states{std::nullopt};
    rx::PassthroughSubject<bool, AnyError> verification, signIn, profile;
    QStringList verifiedNumbers, codes, profiles, calls;
    int logouts = 0;

private:
    static rx::AnyPublisher<bool, AnyError> fresh(rx::PassthroughSubject<bool, AnyError>& slot) {
        // A completed subject delivers nothing more, so each request needs its own for a second
        // attempt to be answerable.
        slot = rx::PassthroughSubject<bool, AnyError>();
        return slot;
    }
};

class CountingAnalytics final : public AnalyticsUseCase {
public:
    void trackEvent(AnalyticsConstants::AppEvent event) override { appEvents.append(toRaw(event)); }
    void trackEvent(AnalyticsConstants::NamedEvent event, const std::optional<QVariantMap>&) override {
        named.append(toRaw(event));
    }
    void trackState(const QString& name, const std::optional<QMap<QString, QString>>&) override {
        states.append(name);
    }
    void trackScreen(AnalyticsConstants::ScreenName screen) override {
        states.append(AnalyticsConstants::value(screen));
    }
    QStringList appEvents, named, states;
};

struct SignInWorld {
    SignInWorld() {
        // Alerts and sign-in requests come from static publishers, so two worlds alive together
        // would both record them. The handlers capture this object, which must therefore stay
        // where it was built.
        alertsSink = OrvelAlert::presentAlertPublisher().sink(
            [this](const OrvelAlert::Alert& alert) { alerts.push_back(alert); });
        requestsSink =
            UserStore::requiresSignInPublisher().sink([this](bool value) { requests.push_back(value); });
        cancelSink = notifications.addObserver(QString(NotificationName::signInFailorCancelNotification),
                                               [this](const Notification&) { ++cancelNotifications; });
    }

    QTemporaryDir dir;
    rx::VirtualScheduler scheduler;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    NotificationCenter notifications;
    HandIdentity identity;
    CountingAnalytics analytics;
    // The store is built from the members above it, so they must stay declared first. They are
    // then ready before it and outlive it.
    UserStore userStore{identity, defaults, scheduler, notifications};
    std::vector<OrvelAlert::Alert> alerts;
    std::vector<bool> requests;
    int cancelNotifications = 0;
    rx::AnyCancellable alertsSink, requestsSink, cancelSink;
};

inline User userWith(std::optional<QString> name, std::optional<QString> email) {
    // The e-mail goes before the name here, the reverse of the parameters. Swapping them would
    // still compile, as both are optional strings.
    return User{QStringLiteral("u1"), QStringLiteral("+61491570156"), std::move(email), std::move(name)};
}

} // namespace orvel::test
