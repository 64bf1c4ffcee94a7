#pragma once

// The app's backend client wired as the composition root wires it, against one sample backend
// started in-process on ephemeral ports: HTTPS pinned to the generated key, the identity service,
// the session and the network manager, with settings in a temporary folder. A test holds one per
// device.
#include "BackendTestSupport.h"

#include "app/backend/CertificatePinning.h"
#include "app/backend/IdentityProvider.h"
#include "app/backend/NetworkManager.h"
#include "app/backend/NetworkRequestManager.h"
#include "app/backend/OrvelApi.h"
#include "app/backend/UserStore.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/identity/IdentityClient.h"
#include "platform/net/HttpClient.h"
#include "platform/reactive/MainLoopScheduler.h"

#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>

namespace orvel::test {

// A backend of `flavour` in test mode, with plain HTTP on a free port as well.
inline backend::BackendOptions sampleBackendOptions(std::string flavour = "orvel") {
    backend::BackendOptions o;
    o.flavour = std::move(flavour);
    o.testMode = true;
    o.httpPort = 0;
    return o;
}

struct SampleBackendClient {
    explicit SampleBackendClient(backend::test::RunningBackend& backend,
                                 std::optional<net::HttpHeaders> extraHeaders = {})
        : origin(QStringLiteral("https://127.0.0.1:%1").arg(backend.httpsPort())) {
        OrvelApi::setOriginForTesting(origin);
        configureBackendHttpClient(http);
        identityClient = std::make_unique<identity::IdentityClient>(
            http, QUrl(origin + "/identity/v1"),
            identity::IdentityOptions{"key", "orvel-sample", "/identity/v1"}, defaults, clock,
            rx::MainLoopScheduler::shared());
        provider = std::make_unique<IdentityProvider>(*identityClient, defaults);
        userStore = std::make_unique<UserStore>(*provider, defaults, rx::MainLoopScheduler::shared(), center);
        manager = std::make_unique<NetworkManager>(
            std::make_shared<NetworkRequestManager>(http, rx::MainLoopScheduler::shared()), *userStore,
            *provider, clock, rx::MainLoopScheduler::shared(), std::move(extraHeaders));
    }
    ~SampleBackendClient() { OrvelApi::setOriginForTesting(std::nullopt); }
    SampleBackendClient(const SampleBackendClient&) = delete;
    SampleBackendClient& operator=(const SampleBackendClient&) = delete;

    QString origin;
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("defaults.json")};
    SystemClock clock;
    NotificationCenter center;
    net::HttpClient http;
    std::unique_ptr<identity::IdentityClient> identityClient;
    std::unique_ptr<IdentityProvider> provider;
    std::unique_ptr<UserStore> userStore;
    std::unique_ptr<NetworkManager> manager;
};

} // namespace orvel::test
