// The parking card's store: what it asks the backend for, how it reads the answer, how a marker's
// live figures reach the loaded record, and retries.
#include "app/parking/POIParkingDetailsStore.h"
#include "app/backend/APIError.h"
#include "app/backend/POIParkingDetailsDataSource.h"
#include "app/backend/ReachabilityService.h"
#include "app/common/Bundle.h"
#include "app/common/OrvelAlert.h"
#include "app/common/UserLocationDataSource.h"
#include "app/kit/OrvelBannerStore.h"
#include "app/model/POIParkingAnnotation.h"
#include "app/parking/ParkingTimeStore.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/net/NetworkPathSource.h"
#include "platform/net/Reachability.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTimeZone>

using namespace orvel;

namespace {

struct Request {
    QString id;
    QString type;
    std::optional<QString> start;
    std::optional<QString> end;
    std::optional<double> latitude;
    std::optional<double> longitude;
};

class ManualParkingSource final : public POIParkingDetailsDataSource {
public:
    rx::AnyPublisher<QByteArray, AnyError> fetchPOIParkingDetails(const QString& id, const QString& type,
                                                                  const std::optional<QString>& start,
                                                                  const std::optional<QString>& end,
                                                                  std::optional<double> latitude,
                                                                  std::optional<double> longitude) override {
        requests.push_back({id, type, start, end, latitude, longitude});
        answers.emplace_back();
        return answers.back();
    }
    std::vector<Request> requests;
    std::vector<rx::PassthroughSubject<QByteArray, AnyError>> answers;
};

class ManualLocation final : public UserLocationDataSource {
public:
    const rx::CurrentValueSubject<std::optional<Coordinate>>& usersLocation() const override {
        return location;
    }
    bool hasLocationPermissions() const override { return true; }
    rx::CurrentValueSubject<std::optional<Coordinate>> location{std::nullopt};
};

QByteArray fixture() {
    QFile file(QStringLiteral(ORVEL_SOURCE_DIR "/tests/fixtures/model/parking-details.json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QTimeZone brisbane("Australia/Brisbane"); // ten hours ahead of UTC, no daylight saving

class ParkingDetails : public ::testing::Test {
protected:
    void SetUp() override { setDeviceTimeZone(brisbane); }
    void TearDown() override { setDeviceTimeZone(QTimeZone()); }

    std::unique_ptr<POIParkingDetailsStore>
    open(const QString& id, POIParkingType type,
         std::shared_ptr<const LocationSearchResult> place = nullptr) {
        return std::make_unique<POIParkingDetailsStore>(id, type, QString(), window, source, location,
                                                        scheduler, std::move(place));
    }

    rx::VirtualScheduler scheduler;
    FakeClock clock{QDateTime(QDate(2024, 5, 1), QTime(9, 30), brisbane)};
    ParkingTimeStore window{clock};
    ManualParkingSource source;
    ManualLocation location;
};

} // namespace

TEST_F(ParkingDetails, RequestCarriesBackendIdWindowAndPlace) {
    struct Case {
        const char* id;
        POIParkingType type;
        const char* sentId;
        const char* sentType;
    };
    const Case cases[] = {
        {"off_street_12", POIParkingType::off_street, "12", "off_street"},
        {"12", POIParkingType::off_street, "12", "off_street"},
        // Only the one leading prefix goes: the rest of the id is the backend's.
        {"on_street_7on_street_8", POIParkingType::on_street, "7on_street_8", "on_street"},
        {"off_street_5", POIParkingType::on_street, "off_street_5", "on_street"},
    };
    location.location.send(Coordinate{-33.5, 151.25});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        source.requests.clear();
        auto store = open(QString::fromLatin1(c.id), c.type);
        ASSERT_EQ(source.requests.size(), 1u);
        const Request& r = source.requests.front();
        EXPECT_EQ(r.id, QString::fromLatin1(c.sentId));
        EXPECT_EQ(r.type, QString::fromLatin1(c.sentType));
        EXPECT_EQ(r.start, QStringLiteral("2024-05-01T09:30:00%2b10:00"));
        EXPECT_EQ(r.end, QStringLiteral("2024-05-01T10:00:00%2b10:00"));
        EXPECT_EQ(r.latitude, -33.5);
        EXPECT_EQ(r.longitude, 151.25);
    }
}

TEST_F(ParkingDetails, SearchedPlaceIsMeasuredFromInsteadOfTheTraveller) {
    location.location.send(Coordinate{-33.5, 151.25});
    auto place =
        std::make_shared<DestinationResult>(QStringLiteral("p1"), Geometry::fromPosition(-37.8, 144.9),
                                            QStringLiteral("Place"), std::nullopt, std::nullopt);
    auto store = open(QStringLiteral("off_street_1"), POIParkingType::off_street, place);
    EXPECT_EQ(source.requests.back().latitude, -37.8);
    EXPECT_EQ(source.requests.back().longitude, 144.9);

    location.location.send(std::nullopt);
    auto unplaced = open(QStringLiteral("off_street_1"), POIParkingType::off_street);
    EXPECT_EQ(source.requests.back().latitude, std::nullopt);
    EXPECT_EQ(source.requests.back().longitude, std::nullopt);
}

TEST_F(ParkingDetails, AnswersDecodeOrFailWithoutLosingTheRecord) {
    auto store = open(QStringLiteral("off_street_17"), POIParkingType::off_street);
    std::vector<std::optional<AnyError>> alerts;
    auto token = store->presentErrorAlertPublisher.sink(
        [&](const std::optional<AnyError>& e) { alerts.push_back(e); });
    EXPECT_TRUE(store->isLoading());
    source.answers.back().send(fixture());
    scheduler.runPending();
    ASSERT_TRUE(store->parking.get().has_value());
    EXPECT_EQ(store->name(), QStringLiteral("Central Car Park"));

    struct Case {
        const char* name;
        QByteArray body;
        bool badData;
    };
    const Case cases[] = {
        {"array", "[]", true},
        {"empty object", "{}", false},
        {"not JSON", "{\"id\":", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->fetchDetails();
        EXPECT_FALSE(store->error.get().has_value()); // cleared as the load starts
        source.answers.back().send(c.body);
        source.answers.back().complete({});
        scheduler.runPending();
        ASSERT_TRUE(store->error.get().has_value());
        EXPECT_EQ(store->error.get()->isAPIError(APIError::Kind::badData), c.badData);
        EXPECT_EQ(store->name(), QStringLiteral("Central Car Park")); // the record stays
        ASSERT_TRUE(alerts.back().has_value());
    }
    store->fetchDetails();
    EXPECT_FALSE(alerts.back().has_value());
}

TEST_F(ParkingDetails, TransportFailureIsPublishedAndCancellationIsNot) {
    auto store = open(QStringLiteral("off_street_17"), POIParkingType::off_street);
    source.answers.back().complete(rx::Completion<AnyError>{
        AnyError(net::UrlError(net::UrlError::Kind::notConnectedToInternet, QString()))});
    scheduler.runPending();
    EXPECT_TRUE(store->hasError());
    EXPECT_TRUE(store->isNotConnectedError());
    EXPECT_FALSE(store->isLoading());

    store->fetchDetails();
    source.answers.back().complete(
        rx::Completion<AnyError>{AnyError(net::UrlError(net::UrlError::Kind::cancelled, QString()))});
    scheduler.runPending();
    EXPECT_FALSE(store->hasError());
}

TEST_F(ParkingDetails, RetryWhileLoadingTakesOnlyTheSecondAnswer) {
    auto store = open(QStringLiteral("off_street_17"), POIParkingType::off_street);
    auto first = source.answers.back();
    store->fetchDetails();
    first.send("[]");
    scheduler.runPending();
    EXPECT_FALSE(store->hasError());
    QByteArray renamed = fixture();
    renamed.replace("Central Car Park", "Second Answer");
    source.answers.back().send(renamed);
    scheduler.runPending();
    EXPECT_EQ(store->name(), QStringLiteral("Second Answer"));
}

TEST_F(ParkingDetails, ReleasedStoreIgnoresALateAnswer) {
    auto store = open(QStringLiteral("off_street_17"), POIParkingType::off_street);
    auto answer = source.answers.back();
    store.reset();
    answer.send(fixture());
    scheduler.runPending(); // nothing left to receive it, and nothing crashes
    EXPECT_EQ(source.requests.size(), 1u);
}

TEST_F(ParkingDetails, MarkerFiguresMergeOnlyWhenKnown) {
    auto store = open(QStringLiteral("off_street_17"), POIParkingType::off_street);
    POIParkingAnnotation marker(POIParkingType::off_street, QStringLiteral("off_street_17"));
    marker.cost = 4.5f;
    marker.numOfBays = 200;
    marker.freeBays = 3;
    store->updateParking(marker); // before the record: nothing
    EXPECT_FALSE(store->parking.get().has_value());

    source.answers.back().send(fixture());
    scheduler.runPending();
    int changes = 0;
    QObject::connect(store.get(), &POIParkingDetailsStore::parkingChanged, [&] { ++changes; });
    store->updateParking(marker);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(store->parking.get()->cost, 4.5f);
    EXPECT_EQ(store->parking.get()->numOfBays, 200);
    EXPECT_EQ(store->parking.get()->freeBays, 3);

    // The marker's "unknown" keeps the known figure.
    POIParkingAnnotation unknown(POIParkingType::off_street, QStringLiteral("off_street_17"));
    store->updateParking(unknown);
    EXPECT_EQ(store->parking.get()->cost, 4.5f);
    EXPECT_EQ(store->parking.get()->freeBays, 3);

    POIParkingAnnotation street(POIParkingType::on_street, QStringLiteral("on_street_17"));
    street.cost = 9.0f;
    store->updateParking(street);
    EXPECT_EQ(store->parking.get()->cost, 4.5f);
}

namespace {

// The store wired to a banner store, with the app-wide alert channel recorded. The bundle has no
// store page, so the update alert's action only runs its retry.
class ParkingFailures : public ParkingDetails {
protected:
    void SetUp() override {
        ParkingDetails::SetUp();
        Bundle::setMainForTesting(std::make_shared<const Bundle>());
        m_alerts = OrvelAlert::presentAlertPublisher().sink(
            [this](const OrvelAlert::Alert& alert) { alerts.push_back(alert); });
    }
    void TearDown() override {
        Bundle::setMainForTesting(nullptr);
        ParkingDetails::TearDown();
    }

    std::unique_ptr<POIParkingDetailsStore> openWired() {
        auto store = open(QStringLiteral("off_street_17"), POIParkingType::off_street);
        store->setAlertStore(&banner);
        return store;
    }

    net::ManualNetworkPathSource* paths = new net::ManualNetworkPathSource();
    net::Reachability reachability{std::unique_ptr<net::NetworkPathSource>(paths)};
    ReachabilityService reachabilityService{reachability};
    OrvelBannerStore banner{reachabilityService, scheduler};
    std::vector<OrvelAlert::Alert> alerts;

private:
    rx::AnyCancellable m_alerts;
};

} // namespace

// Every failed load reaches the traveller once, by the banner or (for a pinning failure) by the
// update alert, and either one's button loads again; a cancelled request shows nothing.
TEST_F(ParkingFailures, EachFailureShowsTheBannerOrTheUpdateAlertAndItsButtonRetries) {
    enum class Shown { banner, updateAlert, nothing };
    struct Case {
        const char* name;
        std::optional<AnyError> failure; // none: the body below arrives instead
        QByteArray body;
        Shown shown;
    };
    const Case cases[] = {
        {"status error",
         AnyError(APIError::statusCodeError(StatusCodeError::fromResponse(500, std::nullopt))),
         {},
         Shown::banner},
        {"no connection",
         AnyError(net::UrlError(net::UrlError::Kind::notConnectedToInternet, QString())),
         {},
         Shown::banner},
        {"undecodable body", std::nullopt, "[]", Shown::banner},
        {"pinning failure",
         AnyError(net::UrlError(net::UrlError::Kind::serverCertificateUntrusted, QString())),
         {},
         Shown::updateAlert},
        {"cancelled", AnyError(net::UrlError(net::UrlError::Kind::cancelled, QString())), {}, Shown::nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        banner.isShowBanner = false;
        source.requests.clear();
        source.answers.clear();
        source.answers.reserve(4);
        auto store = openWired();
        ASSERT_EQ(source.requests.size(), 1u);
        if (c.failure)
            source.answers.back().complete(rx::Completion<AnyError>{*c.failure});
        else
            source.answers.back().send(c.body);
        scheduler.runPending();

        EXPECT_EQ(store->error.get().has_value(), c.shown != Shown::nothing);
        switch (c.shown) {
        case Shown::banner:
            EXPECT_TRUE(banner.isShowBanner.get());
            EXPECT_TRUE(alerts.empty());
            banner.buttonTapped();
            break;
        case Shown::updateAlert:
            EXPECT_FALSE(banner.isShowBanner.get());
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].id, OrvelAlert::OrvelAlertId::poiDetailsCard);
            ASSERT_TRUE(alerts[0].primaryAction && alerts[0].primaryAction->handler);
            alerts[0].primaryAction->handler();
            break;
        case Shown::nothing:
            EXPECT_FALSE(banner.isShowBanner.get());
            EXPECT_TRUE(alerts.empty());
            continue;
        }
        EXPECT_EQ(source.requests.size(), 2u) << "the button loads the details again";
    }
}
