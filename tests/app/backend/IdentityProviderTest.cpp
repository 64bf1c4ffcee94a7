#include "app/backend/IdentityProvider.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/identity/IdentityClient.h"
#include "platform/identity/IdentityOptions.h"
#include "platform/net/HttpClient.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/VirtualScheduler.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Restores the test-mode variable whatever a case set it to.
struct ScopedTestMode {
    explicit ScopedTestMode(const char* value)
        : m_had(qEnvironmentVariableIsSet("ORVEL_TEST_MODE"))
        , m_previous(qgetenv("ORVEL_TEST_MODE")) {
        if (value)
            qputenv("ORVEL_TEST_MODE", value);
        else
            qunsetenv("ORVEL_TEST_MODE");
    }
    ~ScopedTestMode() {
        if (m_had)
            qputenv("ORVEL_TEST_MODE", m_previous);
        else
            qunsetenv("ORVEL_TEST_MODE");
    }
    bool m_had;
    QByteArray m_previous;
};

} // namespace

// The identity service's verification switch for tests is on in test runs only: a build that
// ships keeps the service's full verification.
TEST(IdentityProviderTest, VerificationSwitchForTestsFollowsTheTestRunOnly) {
    struct Case {
        const char* testMode;
        bool disabled;
    };
    const Case cases[] = {{nullptr, false}, {"0", false}, {"yes", false}, {"1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.testMode ? c.testMode : "unset");
        ScopedTestMode mode(c.testMode);
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath(QStringLiteral("d.json")));
        SystemClock clock;
        rx::VirtualScheduler scheduler;
        net::HttpClient http;
        // An address nothing listens on: the request never matters here.
        identity::IdentityClient client(http, QUrl(QStringLiteral("https://127.0.0.1:9/identity/v1")),
                                        identity::IdentityOptions{"key", "orvel-sample", "/identity/v1"},
                                        defaults, clock, scheduler);
        client.setAppVerificationDisabledForTesting(!c.disabled); // the provider decides, not the caller
        IdentityProvider provider(client, defaults);
        auto started = provider.verifyPhoneNumber(QStringLiteral("+61400000000"));
        EXPECT_EQ(client.appVerificationDisabledForTesting(), c.disabled);
    }
}
