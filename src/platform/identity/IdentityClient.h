#pragma once

#include "platform/foundation/Result.h"
#include "platform/identity/IdentityOptions.h"
#include "platform/identity/IdentityServiceError.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/AnyPublisher.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace orvel {
class Clock;
class UserDefaults;
namespace net {
class HttpClient;
}
namespace rx {
class Scheduler;
}
} // namespace orvel

namespace orvel::identity {

// The signed-in user as the identity service keeps it.
struct UserRecord {
    QString uid;
    std::optional<QString> phoneNumber;
    std::optional<QString> email;
    std::optional<QString> displayName;

    friend bool operator==(const UserRecord&, const UserRecord&) = default;
};

// The client of the phone-number identity service: sends verification codes, signs in with a
// code, hands out the user's short-lived ID token (refreshed when it has expired or when asked),
// changes the profile, signs out and deletes the account.
//
// The session is kept across restarts: its user record and expiry in the given user defaults, its
// ID and refresh tokens in the secret store (the shared one unless given), never in the settings.
// The kept tokens are read without waiting: until the store answers, the kept user is the current
// user, and token requests and the listeners' first calls wait for the answer. Every completion and every
// listener call arrives on the main thread on a later turn, never inside the call that started
// it. Destroying the client drops its requests: their completions never run.
class SecretStore;

class IdentityClient {
public:
    using Completion = std::function<void(std::optional<ServiceError>)>;
    template <class T>
    using ResultCompletion = std::function<void(Result<T, ServiceError>)>;
    using TokenCompletion = std::function<void(std::optional<QString> token, std::optional<ServiceError>)>;
    using Listener = std::function<void(const std::optional<UserRecord>&)>;

    // `serviceUrl` is the service's address (origin + the options' service path). `scheduler`
    // defers listener calls; `clock` decides when an ID token has expired.
    IdentityClient(net::HttpClient& http, QUrl serviceUrl, IdentityOptions options, UserDefaults& storage,
                   Clock& clock, rx::Scheduler& scheduler, SecretStore* secrets = nullptr);
    ~IdentityClient();
    IdentityClient(const IdentityClient&) = delete;
    IdentityClient& operator=(const IdentityClient&) = delete;

    const IdentityOptions& options() const;

    // Asks the service to send a code to `phoneNumber` (international form). Delivers the
    // verification id to sign in with.
    void verifyPhoneNumber(const QString& phoneNumber, ResultCompletion<QString> completion);
    // Signs in with the id of a verification and its code; the listeners then hear of the user.
    void signIn(const QString& verificationId, const QString& code, Completion completion);
    // The signed-in user, or none.
    std::optional<UserRecord> currentUser() const;
    // The user's ID token: the kept one while it is valid, else (or when `forceRefresh`) a new one.
    // A refresh the service refuses (revoked session, deleted account) signs the user out.
    void getIdToken(bool forceRefresh, TokenCompletion completion);
    // Profile changes of the signed-in user; the kept user record follows on success. Listeners
    // are not called (they hear of sign-in and sign-out only).
    void updateDisplayName(const QString& displayName, Completion completion);
    void updateEmail(const QString& email, Completion completion);
    // Ends the session on this device at once and asks the service to revoke it (best effort).
    // Listeners hear of the signed-out state on a later turn.
    std::optional<ServiceError> signOut();
    // Deletes the account on the service; on success the session ends as with signOut().
    void deleteAccount(Completion completion);
    // This installation's identifier, made once and kept.
    void installationId(ResultCompletion<QString> completion);

    // Called soon after registration with the current user (or none), then after every sign-in
    // and sign-out, until the token is dropped.
    [[nodiscard]] rx::AnyCancellable addStateDidChangeListener(Listener listener);

    // Whether the latest attempt to keep the session's tokens in the secret store failed (the
    // session then lasts only as long as this run): the value now, then every change, sent at once.
    rx::AnyPublisher<bool> tokensUnsavedPublisher() const;

    // Kept for callers that set it; this service has no app verification to switch off.
    void setAppVerificationDisabledForTesting(bool disabled);
    bool appVerificationDisabledForTesting() const;

    // User-defaults keys of the persisted state.
    static constexpr const char* sessionKey = "IdentityClient_Session";
    static constexpr const char* installationIdKey = "IdentityClient_InstallationId";

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

} // namespace orvel::identity
