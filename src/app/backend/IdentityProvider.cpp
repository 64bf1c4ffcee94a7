/*
 * Connects the app to the identity client: it checks the configuration, builds one shared
 * provider, and turns the client's callbacks into publishers. User records from the client's
 * listener, and after a profile change from a direct read, pass through one mapping into the
 * current-user subject that subscribers watch. Verifying a phone number stores an id in the user
 * defaults, and signing in needs that id, so the two must run in that order. Callbacks can arrive
 * after the provider is gone, so those that touch its members or the defaults first check a shared
 * life token.
 */
#include "app/backend/IdentityProvider.h"

#include "app/backend/CertificatePinning.h"
#include "app/backend/OrvelApi.h"
#include "app/common/Bundle.h"
#include "app/common/DebugLog.h"
#include "app/common/EnvironmentSecrets.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FatalError.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/identity/IdentityClient.h"
#include "platform/net/HttpClient.h"
#include "platform/reactive/MainLoopScheduler.h"
#include "platform/reactive/Sources.h"

#include <QFileInfo>

namespace orvel {

namespace {

// Empty until initialise() has run, which is how sharedInstance() knows whether it still has to
// configure. Being a function-local static, it is constructed on first use, whatever the order of
// other statics.
std::optional<identity::IdentityOptions>& configuredOptions() {
    static std::optional<identity::IdentityOptions> options;
    return options;
}

// Returns a reference to the pointer so that the test setter can assign through it; null means no
// override.
IdentityProvider*& sharedIdentityProviderOverride() {
    static IdentityProvider* provider = nullptr;
    return provider;
}

std::optional<User> userOf(const std::optional<identity::UserRecord>& record) {
    if (!record)
        return User::fromIdentityUser(std::nullopt);
    return User::fromIdentityUser(
        IdentityUserRecord{record->uid, record->phoneNumber, record->email, record->displayName});
}

// The app-verification switch exists for test runs only; in every other build it stays off.
bool isTestRun() {
    // An unset or non-numeric variable reads as 0, so "1" switches this on while "true" leaves it
    // off.
    return qEnvironmentVariableIntValue("ORVEL_TEST_MODE") == 1;
}

} // namespace

// Each check relies on the ones before it, and on fatalError() not returning, since the name and
// the options are dereferenced afterwards. With the directory ":/bundle" and the name "Sample",
// the file looked for is ":/bundle/Sample.json".
identity::IdentityOptions IdentityProvider::checkedOptions(const QString& apiKey, const Bundle& bundle,
                                                           const QString& resourceDirectory) {
    if (apiKey.isEmpty())
        fatalError(QStringLiteral("No Identity API Key Found In Environment Variables"));
    const auto name = bundle.string(QStringLiteral("IDENTITY_CONFIG_FILENAME"));
    if (!name)
        fatalError(QStringLiteral("No Identity Configuration Filename Found"));
    const QString path = resourceDirectory + QLatin1Char('/') + *name + QStringLiteral(".json");
    // An empty name is refused on its own, because the path would otherwise point at a file called
    // just ".json".
    if (name->isEmpty() || !QFileInfo(path).isFile())
        fatalError(QStringLiteral("Identity Configuration File Path Not Found : ") + *name);
    // The key belongs in the build secrets only; a copy in the app's files would ship it.
    if (const auto keys = identity::IdentityOptions::keysInFile(path);
        keys && keys->contains(QLatin1String("API_KEY")))
        fatalError(QStringLiteral("Remove Identity API Key from ") + *name + QStringLiteral(".json"));
    auto options = identity::IdentityOptions::fromFile(path);
    if (!options)
        fatalError(QStringLiteral("Failed to load Identity Options from Configuration File : ") + *name);
    // Filled in after loading, since a file that carries the key itself has been refused above.
    options->apiKey = apiKey;
    return *options;
}

void IdentityProvider::initialise() {
    // Call this before the first sharedInstance() if it is called at all: the shared provider
    // works out the service address from these options once, while it is being built.
    configuredOptions() =
        checkedOptions(EnvironmentSecrets::IdentityApiKey, *Bundle::main(), QStringLiteral(":/bundle"));
}

IdentityProvider& IdentityProvider::sharedInstance() {
    // Asked on every call and before the static below, so a test that sets an override first never
    // builds the real client.
    if (IdentityProvider* provider = sharedIdentityProviderOverride())
        return *provider;
    static IdentityProvider* shared = [] {
        if (!configuredOptions())
            initialise();
        // The pins are in place before the identity client is handed the shared HTTP client, so
        // its requests cannot go out ahead of them.
        configureSharedBackendHttpClient();
        // The clock, client and provider are statics built in order of dependency. They are
        // destroyed in reverse, so the provider goes before the client it refers to, and the
        // client before its clock.
        static SystemClock clock;
        const QUrl serviceUrl(OrvelApi::origin() + configuredOptions()->servicePath);
        static identity::IdentityClient client(net::HttpClient::sharedInstance(), serviceUrl,
                                               *configuredOptions(), UserDefaults::sharedInstance(), clock,
                                               rx::MainLoopScheduler::shared());
        static IdentityProvider provider(client, UserDefaults::sharedInstance());
        return &provider;
    }();
    return *shared;
}

// Only the pointer is kept: the caller owns the provider and must keep it alive while it is set.
// Passing null brings the real shared instance back.
void IdentityProvider::setSharedInstanceForTesting(IdentityProvider* provider) {
    sharedIdentityProviderOverride() = provider;
}

IdentityProvider::IdentityProvider(identity::IdentityClient& client, UserDefaults& defaults)
    : m_client(client)
    , m_defaults(defaults) {
    // The listener captures a copy of the subject instead of the provider, which works because
    // copies feed the same subscribers.
    auto subject = m_currentUserState;
    m_listener =
        m_client.addStateDidChangeListener([subject](const std::optional<identity::UserRecord>& record) {
            print("State Did Change Listener");
            subject.send(CurrentUserState{userOf(record)});
        });
    std::weak_ptr<int> alive = m_alive;
    // This callback writes to a member, so it checks the token before using the provider. On
    // failure the id stays absent, and it is not requested again.
    m_client.installationId([this, alive](Result<QString, identity::ServiceError> result) {
        if (alive.expired())
            return;
        if (result.ok())
            m_installationId = result.value();
        else
            print(QStringLiteral("Error fetching id: ") + result.error().description());
    });
}

// Members are destroyed in reverse order of declaration, so m_alive goes first and the weak tokens
// held by pending callbacks expire before the other members are gone.
IdentityProvider::~IdentityProvider() = default;

rx::AnyPublisher<bool> IdentityProvider::sessionUnsavedPublisher() const {
    return m_client.tokensUnsavedPublisher();
}

rx::AnyPublisher<std::optional<CurrentUserState>> IdentityProvider::currentUserStatePublisher() const {
    return m_currentUserState;
}

rx::AnyPublisher<bool, AnyError> IdentityProvider::verifyPhoneNumber(const QString& phoneNumber) {
    m_client.setAppVerificationDisabledForTesting(isTestRun());
    // The old id goes before the request starts, so while this one is pending, or after it fails,
    // signInWithCredentials() cannot use an id from an earlier number.
    m_defaults.removeObject(QLatin1String(verificationIdKey));
    identity::IdentityClient* client = &m_client;
    UserDefaults* defaults = &m_defaults;
    std::weak_ptr<int> alive = m_alive;
    // The body captures by reference, so it has to run before this function returns; the inner
    // callback outlives the call and therefore copies what it needs.
    return rx::Future<bool, AnyError>([&](auto promise) {
        client->verifyPhoneNumber(
            phoneNumber, [promise, defaults, alive](Result<QString, identity::ServiceError> result) {
                if (!result.ok()) {
                    print(QStringLiteral("Error : ") + result.error().description());
                    promise(Result<bool, AnyError>::failure(result.error()));
                    return;
                }
                // The defaults are only guaranteed to live as long as the provider, so the id is
                // not stored once the provider is gone; the promise is still answered.
                if (!alive.expired())
                    defaults->setValue(QLatin1String(verificationIdKey), result.value());
                print("Sign In using verificationID and the code sent to the user");
                promise(Result<bool, AnyError>::success(true));
            });
    });
}

rx::AnyPublisher<bool, AnyError> IdentityProvider::signInWithCredentials(const QString& verificationCode) {
    // The id is read but not removed, so after a mistyped code the traveller can try again with
    // the same verification.
    const auto verificationId = m_defaults.string(QLatin1String(verificationIdKey));
    if (!verificationId) {
        print("No verificationID available");
        return rx::Fail<bool, AnyError>(IdentityError::verificationIdUnavailable);
    }
    identity::IdentityClient* client = &m_client;
    return rx::Future<bool, AnyError>([&](auto promise) {
        client->signIn(*verificationId, verificationCode,
                       [promise, client](std::optional<identity::ServiceError> error) {
                           // The absence of an error is not enough: success also requires that the
                           // client now has a current user.
                           if (error)
                               promise(Result<bool, AnyError>::failure(*error));
                           else if (client->currentUser())
                               promise(Result<bool, AnyError>::success(true));
                           else
                               promise(Result<bool, AnyError>::failure(IdentityError::noCurrentUser));
                       });
    });
}

rx::AnyPublisher<QString, AnyError> IdentityProvider::getToken(bool forceRefresh) {
    if (!m_client.currentUser())
        return rx::Fail<QString, AnyError>(IdentityError::noCurrentUser);
    identity::IdentityClient* client = &m_client;
    return rx::Future<QString, AnyError>([&](auto promise) {
        client->getIdToken(forceRefresh, [promise](std::optional<QString> token,
                                                   std::optional<identity::ServiceError> error) {
            // An error wins even if a token came with it; only when both are absent is the result
            // nilToken.
            if (error)
                promise(Result<QString, AnyError>::failure(*error));
            else if (token)
                promise(Result<QString, AnyError>::success(*token));
            else
                promise(Result<QString, AnyError>::failure(IdentityError::nilToken));
        });
    });
}

rx::AnyPublisher<bool, AnyError> IdentityProvider::updateUserProfile(const QString& displayName,
                                                                     const QString& email) {
    // Checked when the method is called, not when its result is subscribed.
    if (!m_client.currentUser())
        return rx::Fail<bool, AnyError>(IdentityError::noCurrentUser);
    identity::IdentityClient* client = &m_client;
    // Each change starts when the combined operation is subscribed; both start together.
    auto change = [client](bool isName, QString value) {
        // Deferred builds a new Future for each subscription, so subscribing twice sends both
        // changes twice.
        return rx::Deferred([client, isName, value] {
            return rx::Future<bool, AnyError>([&](auto promise) {
                auto done = [promise, isName](std::optional<identity::ServiceError> error) {
                    print(isName ? "Name Updated" : "Email Updated");
                    if (error) {
                        print((isName ? QStringLiteral("Name Error : ") : QStringLiteral("Email Error : ")) +
                              error->description());
                        promise(Result<bool, AnyError>::failure(*error));
                    } else {
                        promise(Result<bool, AnyError>::success(true));
                    }
                };
                if (isName)
                    client->updateDisplayName(value, done);
                else
                    client->updateEmail(value, done);
            });
        });
    };
    std::weak_ptr<int> alive = m_alive;
    // Name and e-mail are separate requests, so one can take effect on the service although the
    // combined operation fails.
    return change(true, displayName)
        .zip(change(false, email))
        .map([](const std::tuple<bool, bool>& results) {
            return std::get<0>(results) && std::get<1>(results);
        })
        .handleEvents({.receiveCompletion = [this, alive](const rx::Completion<AnyError>& completion) {
            // Only a finished operation reads the user again and reports it; a failed one sends no
            // new state from here.
            if (completion.isFinished() && !alive.expired())
                publishCurrentUser();
        }});
}

void IdentityProvider::logout() {
    // A failed sign-out is only logged, and the verification id is removed either way. No state is
    // sent from here; subscribers learn of the sign-out through the client's listener.
    if (auto error = m_client.signOut())
        print(QStringLiteral("Error signing out: "), error->description());
    m_defaults.removeObject(QLatin1String(verificationIdKey));
}

rx::AnyPublisher<bool, AnyError> IdentityProvider::deleteAccount() {
    identity::IdentityClient* client = &m_client;
    UserDefaults* defaults = &m_defaults;
    std::weak_ptr<int> alive = m_alive;
    return rx::Future<bool, AnyError>([&](auto promise) {
        client->deleteAccount([promise, defaults, alive](std::optional<identity::ServiceError> error) {
            // On failure the stored verification id is left alone; it is removed only once the
            // account has been deleted.
            if (error) {
                promise(Result<bool, AnyError>::failure(*error));
                return;
            }
            if (!alive.expired())
                defaults->removeObject(QLatin1String(verificationIdKey));
            promise(Result<bool, AnyError>::success(true));
        });
    });
}

const std::optional<QString>& IdentityProvider::installationId() const {
    return m_installationId;
}

bool IdentityProvider::canHandleNotification(const QVariantMap&) const {
    return false;
}

void IdentityProvider::publishCurrentUser() {
    // With nobody signed in this still sends a report, one without a user, which differs from the
    // subject's initial value of no report at all.
    m_currentUserState.send(CurrentUserState{userOf(m_client.currentUser())});
}

} // namespace orvel
