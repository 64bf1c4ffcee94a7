// The favourites manager against a real sample backend: two devices signed in as one traveller
// see each other's changes after a fetch, a failed read never lets an edit overwrite the server's
// favourites, and a failed upload is shown and sent again.
#include "SampleBackendClient.h"

#include "app/backend/CertificatePinning.h"
#include "app/backend/IdentityProvider.h"
#include "app/backend/NetworkManager.h"
#include "app/backend/NetworkRequestManager.h"
#include "app/backend/OrvelApi.h"
#include "app/backend/UserStore.h"
#include "app/common/Bundle.h"
#include "app/common/DebugLog.h"
#include "app/favourites/FavouriteManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/identity/IdentityClient.h"
#include "platform/net/HttpClient.h"
#include "platform/reactive/MainLoopScheduler.h"
#include "stops/ScheduledDeparturesConfiguration.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using orvel::backend::test::RunningBackend;

namespace {

// These tests drive complete devices against a running backend, with the real main loop delivering
// the results. A Device signs in while it is constructed; after that a test calls fetch, makes an
// edit and calls settle before it looks at the lists or the status. A second device on the same
// phone number serves as an independent view of what the server really holds. Faults armed on the
// backend make chosen requests fail. Any single wait gives up after this many milliseconds, that
// is 30 seconds.
constexpr int kDeadlineMs = 30000;

backend::BackendOptions options() { return orvel::test::sampleBackendOptions(); }

// One device: its own session, backend client and favourites, signed in with `phone`.
struct Device : orvel::test::SampleBackendClient {
    // The sign-in steps depend on one another, so each is waited for before the next starts: the
    // user store initialises, the number is verified, then the code is submitted. The waits use
    // EXPECT because gtest's ASSERT macros return from the function and cannot be used in a
    // constructor.
    Device(RunningBackend& backend, const QString& phone)
        : SampleBackendClient(backend), users(userStore), client(manager) {
        // The one network manager serves as the favourites backend and also fills two of the stop
        // services. Results arrive on the main loop, which is why the waits spin it with qWaitFor.
        favourites = std::make_unique<FavouriteManager>(
            *client, FavouriteStopServices{*client, *client, departuresConfiguration, clock},
            rx::MainLoopScheduler::shared());

        EXPECT_TRUE(QTest::qWaitFor([&] { return users->hasInitialised(); }, kDeadlineMs));
        users->verifyPhoneNumber(phone);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !users->isVerifyingPhoneNumber(); }, kDeadlineMs));
        users->signInWithCredentials(QStringLiteral("123456"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return users->isSignedIn(); }, kDeadlineMs));
    }

    // Reads the document and waits for the end of the read.
    void fetch() {
        // Both handlers are empty because the outcome is read from the manager's state afterwards.
        // The token stays in scope until settle has returned.
        auto token = favourites->fetchFavouritesFromServer().sink([](const rx::Completion<AnyError>&) {},
                                                                  [](const Unit&) {});
        settle();
    }
    // Waits until neither a read nor an upload is running. A failed one ends the wait as well, so
    // a test that cares about success checks the status or error afterwards. It returns at once if
    // nothing has started, so call it after the action it should wait for.
    void settle() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !favourites->isFetching() && !favourites->isSaving(); },
                                    kDeadlineMs));
    }
    QStringList placeNames() const {
        QStringList names;
        for (const FavouriteItem& item : favourites->favouriteItems.get())
            names.append(item.name());
        return names;
    }

    std::unique_ptr<UserStore>& users;
    std::unique_ptr<NetworkManager>& client;
    FixedDeparturesConfiguration departuresConfiguration;
    // Declared last and so destroyed first, while the departures configuration above and the
    // client held by the base, both handed to it by reference or through the services, still
    // exist.
    std::unique_ptr<FavouriteManager> favourites;
};

FavouriteItem place(const char* name, FavouriteType type, double lat, double lng) {
    return FavouriteItem::draftItem(DestinationResult(QString(), Geometry::fromPosition(lat, lng),
                                                      QString::fromUtf8(name), QStringLiteral("1 Test St"),
                                                      QString()),
                                    type);
}

// Makes the next count requests under the favourites path fail, reads and uploads alike. Arm it
// directly before the request that should fail, since any earlier favourites request would use it
// up.
void armFault(RunningBackend& backend, const char* fault, int count) {
    const std::string body = std::string(R"({"pathPrefix":"/api/user/favourites","fault":")") + fault +
                             R"(","count":)" + std::to_string(count) + "}";
    backend.request("POST", "/test/faults", body);
}

struct FavouritesE2E : ::testing::Test {
    void SetUp() override {
        Bundle::setMainForTesting(std::make_shared<Bundle>(QJsonObject{
            {"APP_FLAVOUR", "orvel"}, {"CFBundleShortVersionString", "1.0"}, {"CFBundleVersion", "1"}}));
    }
    // Both settings are static and would otherwise carry over into the next test in the process.
    void TearDown() override {
        OrvelApi::setOriginForTesting(std::nullopt);
        Bundle::setMainForTesting(nullptr);
    }
    ScopedPrintCapture capture;
};

} // namespace

TEST_F(FavouritesE2E, TwoDevicesOfOneTravellerSeeEachOthersChangesAfterAFetch) {
    // Declared before the devices so that it outlives them.
    RunningBackend backend(options());
    Device phone(backend, QStringLiteral("+15550142"));
    Device laptop(backend, QStringLiteral("+15550142"));

    phone.fetch();
    // Editing is possible once a read has succeeded, so the fetch has to come first.
    ASSERT_TRUE(phone.favourites->canEdit());
    ASSERT_TRUE(phone.favourites->addFavouriteItem(place("Home", FavouriteType::home, -37.81, 144.95)));
    phone.settle();
    ASSERT_EQ(phone.favourites->status.get(), FavouritesStoreStatus::idle);

    // The laptop reads before it edits, so its later uploads contain Home as well as its own
    // additions.
    laptop.fetch();
    EXPECT_EQ(laptop.placeNames(), QStringList{QStringLiteral("Home")});
    PointOfInterest stop;
    stop.id = QStringLiteral("S0004");
    stop.name = QStringLiteral("Stop four");
    ASSERT_TRUE(laptop.favourites->adddFavouritePOIItem(stop));
    laptop.settle();
    ASSERT_TRUE(laptop.favourites->addFavouriteItem(place("Gym", FavouriteType::other, -37.80, 144.97)));
    laptop.settle();

    phone.fetch();
    // The phone knew only Home before this fetch, so Gym can only have come from the server.
    EXPECT_EQ(phone.placeNames(), (QStringList{QStringLiteral("Home"), QStringLiteral("Gym")}));
    ASSERT_EQ(phone.favourites->favouritePOIItems.get().size(), 1u);
    // The stop's details arrive and take the placeholder's place.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !phone.favourites->favouritePOIItems.get()[0].routes.empty(); },
                                kDeadlineMs));
    EXPECT_EQ(phone.favourites->favouritePOIItems.get()[0].id, QStringLiteral("S0004"));
    EXPECT_TRUE(phone.favourites->favouritePOIItems.get()[0].isFavourite);

    // A delete on one device is gone on the other after its next fetch, not brought back.
    ASSERT_TRUE(phone.favourites->deleteFavouriteItem(phone.favourites->favouriteItems.get()[1]));
    phone.settle();
    laptop.fetch();
    EXPECT_EQ(laptop.placeNames(), QStringList{QStringLiteral("Home")});
}

TEST_F(FavouritesE2E, AFailedFetchThenAnEditLosesNothingAndAFailedUploadIsShownAndRetried) {
    RunningBackend backend(options());
    Device other(backend, QStringLiteral("+15550143"));
    other.fetch();
    ASSERT_TRUE(other.favourites->addFavouriteItem(place("Home", FavouriteType::home, -37.81, 144.95)));
    other.settle();
    ASSERT_TRUE(other.favourites->addFavouriteItem(place("Work", FavouriteType::work, -37.82, 144.96)));
    other.settle();

    Device device(backend, QStringLiteral("+15550143"));
    // The sign-in is already complete, and a count of 1 fails the coming read while leaving the
    // one after it alone.
    armFault(backend, "status=503", 1);
    device.fetch();
    ASSERT_TRUE(device.favourites->hasFetchingError());
    EXPECT_TRUE(device.placeNames().isEmpty());
    // The edit is refused rather than uploaded over a document never read; the read runs again.
    EXPECT_FALSE(device.favourites->addFavouriteItem(place("Gym", FavouriteType::other, -37.80, 144.97)));
    // Waits for the read that the refused edit started; the single fault is spent, so this one
    // succeeds.
    device.settle();
    ASSERT_TRUE(device.favourites->canEdit());
    EXPECT_EQ(device.placeNames(), (QStringList{QStringLiteral("Home"), QStringLiteral("Work")}));
    // The refused Gym was not kept for later, as the two names above show, so it has to be added
    // again.
    ASSERT_TRUE(device.favourites->addFavouriteItem(place("Gym", FavouriteType::other, -37.80, 144.97)));
    device.settle();
    other.fetch();
    EXPECT_EQ(other.placeNames(),
              (QStringList{QStringLiteral("Home"), QStringLiteral("Work"), QStringLiteral("Gym")}));

    // A failed upload stays in the lists, is shown, and the retry sends it.
    armFault(backend, "status=503", 1);
    // True means the edit was accepted into the local list, not that it reached the server; the
    // upload behind it fails.
    ASSERT_TRUE(device.favourites->addFavouriteItem(place("Pool", FavouriteType::other, -37.79, 144.98)));
    device.settle();
    ASSERT_TRUE(device.favourites->hasSavingError());
    // Home, Work, Gym and Pool are held locally, while the server still has the first three.
    EXPECT_EQ(device.placeNames().size(), 4);
    other.fetch();
    EXPECT_EQ(other.placeNames().size(), 3) << "the backend did not take the failed upload";
    // The armed fault was used up by the failed upload, so this attempt gets through and Pool
    // reaches the other device.
    device.favourites->retry();
    device.settle();
    EXPECT_EQ(device.favourites->status.get(), FavouritesStoreStatus::idle);
    other.fetch();
    EXPECT_EQ(other.placeNames().size(), 4);
}
