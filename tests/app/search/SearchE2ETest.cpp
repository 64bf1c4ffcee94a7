// The destination search against a real sample backend: typed text reaches the places search
// exactly as typed, reserved characters and non-ASCII letters included.
#include "SampleBackendClient.h"

#include "app/backend/CertificatePinning.h"
#include "app/backend/IdentityProvider.h"
#include "app/backend/NetworkManager.h"
#include "app/backend/NetworkRequestManager.h"
#include "app/backend/OrvelApi.h"
#include "app/backend/UserStore.h"
#include "app/common/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/identity/IdentityClient.h"
#include "platform/net/HttpClient.h"
#include "platform/reactive/MainLoopScheduler.h"
#include "search/SearchDestinationListItem.h"
#include "search/SearchDestinationStore.h"
#include "search/SearchFixtures.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using backend::test::RunningBackend;

backend::BackendOptions options() { return orvel::test::sampleBackendOptions(); }

using Client = orvel::test::SampleBackendClient;

class SearchE2E : public ::testing::Test {
protected:
    void SetUp() override {
        Bundle::setMainForTesting(std::make_shared<Bundle>(QJsonObject{
            {"APP_FLAVOUR", "orvel"}, {"CFBundleShortVersionString", "1.0"}, {"CFBundleVersion", "1"}}));
    }
    void TearDown() override { Bundle::setMainForTesting(nullptr); }

    // Types `text` and waits for the search's answer; the names found, or nothing on an error.
    std::optional<QStringList> searchFor(SearchDestinationStore& store, const QString& text) {
        store.searchText = QString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !store.hasPerformedSearch.get(); }, 5000));
        store.searchText = text;
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return store.hasPerformedSearch.get() || store.error.get(); }, 30000))
            << text.toStdString();
        if (store.error.get())
            return std::nullopt;
        QStringList names;
        for (const auto& row : store.searchResults.get())
            names.append(row->name);
        return names;
    }
};

TEST_F(SearchE2E, ReservedCharactersAndNonAsciiLettersArriveAsTyped) {
    RunningBackend backend(options());
    Client client(backend);
    searchtest::ManualLocation location;
    SearchDestinationStore store(*client.manager, location, std::nullopt, rx::MainLoopScheduler::shared());

    const auto plain = searchFor(store, "Town Hall");
    ASSERT_TRUE(plain.has_value());
    ASSERT_TRUE(plain->contains("Town Hall"));

    // Sent raw, each of these would shorten or split the query back to "Town Hall" and find it;
    // sent as typed, no place holds the extra text and nothing is found, without an error.
    for (const char* typed : {"Town+Hall", "Town Hall#1", "Town Hall&query=Town", "Town Hall=x",
                              "Town Hall?x", "Town Hall é", "Town/Hall"}) {
        SCOPED_TRACE(typed);
        const auto names = searchFor(store, QString::fromUtf8(typed));
        ASSERT_TRUE(names.has_value());
        EXPECT_TRUE(names->isEmpty()) << names->join(", ").toStdString();
    }
}

} // namespace
} // namespace orvel
