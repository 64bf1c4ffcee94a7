#pragma once

#include "app/backend/IdentityProviding.h"
#include "platform/identity/IdentityOptions.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/CurrentValueSubject.h"

#include <QString>

#include <memory>
#include <optional>

namespace orvel {

class Bundle;
class UserDefaults;
namespace identity {
class IdentityClient;
}

// The app's one gateway to the identity service: configures its client at start-up, turns the
// client's callbacks into one-shot publishers and a stream of user states, maps the service's
// user record to User, and keeps the verification id of a pending phone verification in the
// user defaults (it survives a restart until the next verification or a log-out).
class IdentityProvider final : public IdentityProviding {
public:
    // `client` and `defaults` must outlive the provider.
    IdentityProvider(identity::IdentityClient& client, UserDefaults& defaults);
    ~IdentityProvider() override;

    // Checks the configuration and keeps it for the shared instance; stops the process through
    // the fatal hook at the first fault: no API key in the build secrets, no
    // "IDENTITY_CONFIG_FILENAME" bundle setting, no options file of that name, an API key inside
    // that file, or options that cannot be read from it. Call once, early in start-up.
    static void initialise();
    // The checks of initialise() on given inputs: the options to configure the client with.
    // `resourceDirectory` holds the options files ("<name>.json").
    static identity::IdentityOptions checkedOptions(const QString& apiKey, const Bundle& bundle,
                                                    const QString& resourceDirectory);

    // The shared provider on the shared HTTP client (initialises first when nobody did).
    static IdentityProvider& sharedInstance();
    static void setSharedInstanceForTesting(IdentityProvider* provider);

    rx::AnyPublisher<std::optional<CurrentUserState>> currentUserStatePublisher() const override;
    rx::AnyPublisher<bool, AnyError> verifyPhoneNumber(const QString& phoneNumber) override;
    rx::AnyPublisher<bool, AnyError> signInWithCredentials(const QString& verificationCode) override;
    rx::AnyPublisher<QString, AnyError> getToken(bool forceRefresh) override;
    rx::AnyPublisher<bool, AnyError> updateUserProfile(const QString& displayName,
                                                       const QString& email) override;
    void logout() override;
    rx::AnyPublisher<bool, AnyError> deleteAccount() override;
    rx::AnyPublisher<bool> sessionUnsavedPublisher() const override;

    // This installation's identifier, once the client has handed it over.
    const std::optional<QString>& installationId() const;
    // Whether a remote notification belongs to the identity service; ours sends none.
    bool canHandleNotification(const QVariantMap& payload) const;

    // The stored key keeps its established name, so a verification in progress survives an update.
    static constexpr const char* verificationIdKey = "FirebaseAuthVerificationIdKey";

private:
    void publishCurrentUser();

    identity::IdentityClient& m_client;
    UserDefaults& m_defaults;
    rx::CurrentValueSubject<std::optional<CurrentUserState>> m_currentUserState{std::nullopt};
    std::optional<QString> m_installationId;
    rx::AnyCancellable m_listener;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace orvel
