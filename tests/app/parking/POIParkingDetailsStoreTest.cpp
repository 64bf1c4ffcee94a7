// The parking card's store: what it asks the backend for, how it reads the answer, how a marker's
// live figures reach the loaded record, and retries.
#include "app/parking/POIParkingDetailsStore.h"
#include "app/backend/APIError.h"
#include "app/backend/POIParkingDetailsDataSource.h"
#include "app/backend/ReachabilityService.h"
#include "app/common/Bundle.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelAlert.h"
#include "app/common/UrlOpener.h"
#include "app/common/UserLocationDataSource.h"
#include "app/kit/OrvelBannerStore.h"
#include "app/model/POIParkingAnnotation.h"
#include "app/parking/ParkingCardModel.h"
#include "app/parking/ParkingSearchTimePickerState.h"
#include "app/parking/ParkingTimeStore.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/net/NetworkPathSource.h"
#include "platform/net/Reachability.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/VirtualScheduler.h"

#include "ParkingWindowScenarios.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTimeZone>

using namespace orvel;

namespace {

// One recorded call, with the arguments as the store passed them. The coordinates stay optional so
// that a test can tell "no position sent" from a position at zero.
struct Request {
    QString id;
    QString type;
    std::optional<QString> start;
    std::optional<QString> end;
    std::optional<double> latitude;
    std::optional<double> longitude;
};

// A backend worked by hand. Each fetch adds one entry to both vectors, so requests and answers
// line up by index and back() is the newest of each. Nothing arrives until a test sends on a
// subject and then runs the scheduler.
class ManualParkingSource final : public POIParkingDetailsDataSource {
public:
    rx::AnyPublisher<QByteArray, AnyError> fetchPOIParkingDetails(const QString& id, const QString& type,
                                                                  const std::optional<QString>& start,
                                                                  const std::optional<QString>& end,
                                                                  std::optional<double> latitude,
                                                                  std::optional<double> longitude) override {
        requests.push_back({id, type, start, end, latitude, longitude});
        // A new subject for each call lets a test answer an older request after a newer one has
        // gone out. Growing the vector may move its elements, so tests that need an older subject
        // later hold it by value, not by reference.
        answers.emplace_back();
        return answers.back();
    }
    std::vector<Request> requests;
    std::vector<rx::PassthroughSubject<QByteArray, AnyError>> answers;
};

// Permission is always granted here, so the position is the only thing that varies. It starts out
// unknown, and a test must send one before opening a store, because the request goes out during
// construction.
class ManualLocation final : public UserLocationDataSource {
public:
    const rx::CurrentValueSubject<std::optional<Coordinate>>& usersLocation() const override {
        return location;
    }
    bool hasLocationPermissions() const override { return true; }
    rx::CurrentValueSubject<std::optional<Coordinate>> location{std::nullopt};
};

// An unreadable file gives empty bytes instead of failing here, so the trouble shows up later as a
// record that does not load.
QByteArray fixture() {
    QFile file(QStringLiteral(ORVEL_SOURCE_DIR "/tests/fixtures/model/parking-details.json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QTimeZone brisbane("Australia/Brisbane"); // ten hours ahead of UTC, no daylight saving

class ParkingDetails : public ::testing::Test {
protected:
    void SetUp() override { setDeviceTimeZone(brisbane); }
    void TearDown() override { setDeviceTimeZone(QTimeZone()); }

    // Constructing the store already sends the first request, so the clock, window and location
    // must be set up before this call. Without a place, the request carries the traveller's
    // position.
    std::unique_ptr<POIParkingDetailsStore>
    open(const QString& id, POIParkingType type,
         std::shared_ptr<const LocationSearchResult> place = nullptr) {
        return std::make_unique<POIParkingDetailsStore>(id, type, window, source, location, scheduler,
                                                        std::move(place));
    }

    // The tests run this by hand after sending an answer and before reading the store, which keeps
    // the moment of delivery under their control.
    rx::VirtualScheduler scheduler;
    FakeClock clock{QDateTime(QDate(2024, 5, 1), QTime(9, 30), brisbane)};
    // Built on the clock, so it has to be declared after it. At 09:30 the default window ends half
    // an hour later, at 10:00, the times the first test expects in its request.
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
    // The prefix is removed only when it matches the type asked for: "off_street_5" requested as
    // on_street goes out whole, and an id without a prefix is sent as it is.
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
        // Requests pile up over the loop, so without this the size check would fail from the
        // second case on and front() would still be the first case's request.
        source.requests.clear();
        auto store = open(QString::fromLatin1(c.id), c.type);
        ASSERT_EQ(source.requests.size(), 1u);
        const Request& r = source.requests.front();
        EXPECT_EQ(r.id, QString::fromLatin1(c.sentId));
        EXPECT_EQ(r.type, QString::fromLatin1(c.sentType));
        // The plus sign of the zone offset is sent as %2b, since a bare plus in a query string is
        // commonly read as a space.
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

    // With neither a searched place nor a known position, both coordinates are left out instead of
    // being sent as zeros.
    location.location.send(std::nullopt);
    auto unplaced = open(QStringLiteral("off_street_1"), POIParkingType::off_street);
    EXPECT_EQ(source.requests.back().latitude, std::nullopt);
    EXPECT_EQ(source.requests.back().longitude, std::nullopt);
}

TEST_F(ParkingDetails, AnswersDecodeOrFailWithoutLosingTheRecord) {
    auto store = open(QStringLiteral("off_street_17"), POIParkingType::off_street);
    // An empty entry means the alert was withdrawn, so the last element tells whether an error is
    // showing at that moment.
    std::vector<std::optional<AnyError>> alerts;
    auto token = store->presentErrorAlertPublisher.sink(
        [&](const std::optional<AnyError>& e) { alerts.push_back(e); });
    // Loading: neither a record nor an error, so the card shows its placeholder.
    EXPECT_FALSE(store->hasParking());
    EXPECT_FALSE(store->hasError());
    // The value alone is enough to load the record; this answer is never completed.
    source.answers.back().send(fixture());
    scheduler.runPending();
    ASSERT_TRUE(store->parking.get().has_value());
    EXPECT_EQ(store->name(), QStringLiteral("Central Car Park"));

    struct Case {
        const char* name;
        QByteArray body;
        bool badData;
    };
    // Only JSON of the wrong overall shape, an array where an object is expected, counts as
    // badData. An object without its fields and text that is not JSON both fail with some other
    // error.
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
    // Starting a load withdraws the alert at once, before any answer arrives and without running
    // the scheduler.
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

    // The load clears the earlier connection error, and the cancellation does not set a new one,
    // so the store ends up without an error even though no record has loaded.
    store->fetchDetails();
    source.answers.back().complete(
        rx::Completion<AnyError>{AnyError(net::UrlError(net::UrlError::Kind::cancelled, QString()))});
    scheduler.runPending();
    EXPECT_FALSE(store->hasError());
}

TEST_F(ParkingDetails, RetryWhileLoadingTakesOnlyTheSecondAnswer) {
    auto store = open(QStringLiteral("off_street_17"), POIParkingType::off_street);
    // Taken by value, because the retry on the next line adds to the vector and could leave a
    // reference dangling.
    auto first = source.answers.back();
    store->fetchDetails();
    // This body would set an error if it were accepted, as the array case above shows, so the
    // absence of an error means the first request was dropped.
    first.send("[]");
    scheduler.runPending();
    EXPECT_FALSE(store->hasError());
    // The changed name shows that the record came from the second answer and not from some other
    // load of the same fixture.
    QByteArray renamed = fixture();
    renamed.replace("Central Car Park", "Second Answer");
    source.answers.back().send(renamed);
    scheduler.runPending();
    EXPECT_EQ(store->name(), QStringLiteral("Second Answer"));
}

TEST_F(ParkingDetails, ReleasedStoreIgnoresALateAnswer) {
    auto store = open(QStringLiteral("off_street_17"), POIParkingType::off_street);
    // The subject is copied so that the test can still send on it once the store is gone.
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
    // A marker that arrives before the record is not kept for later: the figures count only when
    // the marker is passed in again after loading.
    store->updateParking(marker); // before the record: nothing
    EXPECT_FALSE(store->parking.get().has_value());

    source.answers.back().send(fixture());
    scheduler.runPending();
    int changes = 0;
    // Connected after the record has loaded, so the signal from the load itself is not counted.
    QObject::connect(store.get(), &POIParkingDetailsStore::parkingChanged, [&] { ++changes; });
    store->updateParking(marker);
    // One signal for each of cost, bay count and free bays, not one for the whole marker. A
    // listener can therefore see the record with only some of the new figures in place.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(store->parking.get()->cost, 4.5f);
    EXPECT_EQ(store->parking.get()->numOfBays, 200);
    EXPECT_EQ(store->parking.get()->freeBays, 3);

    // The marker's "unknown" keeps the known figure.
    POIParkingAnnotation unknown(POIParkingType::off_street, QStringLiteral("off_street_17"));
    // A newly made marker has no known figures, so merging it must not wipe out the 4.5 and the 3
    // set above.
    store->updateParking(unknown);
    EXPECT_EQ(store->parking.get()->cost, 4.5f);
    EXPECT_EQ(store->parking.get()->freeBays, 3);

    // This marker has a known cost but describes a street segment with another id, so its 9.0 must
    // not reach the car park's record.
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
    // The bundle and the alert channel are shared by the whole app. The bundle is therefore
    // replaced for each test and cleared in TearDown, before the base fixture resets the time
    // zone.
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
        // The banner store is attached after the first request has gone out. That is early enough,
        // because the tests deliver no answer before this returns.
        store->setAlertStore(&banner);
        return store;
    }

    // The next member takes ownership through its unique_ptr, so this pointer must not be deleted
    // here. The order of these four declarations matters: the path source feeds reachability,
    // which feeds the service, which feeds the banner store.
    net::ManualNetworkPathSource* paths = new net::ManualNetworkPathSource();
    net::Reachability reachability{std::unique_ptr<net::NetworkPathSource>(paths)};
    ReachabilityService reachabilityService{reachability};
    // Shares the scheduler with the details store, so one runPending() call covers both.
    OrvelBannerStore banner{reachabilityService, scheduler};
    std::vector<OrvelAlert::Alert> alerts;

private:
    // Keeps the subscription for the length of the test. It is declared after the alerts vector
    // its callback writes to, so it is destroyed before that vector.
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
        // The banner, the recorded alerts and the source outlive each case, so all of them are
        // reset. Otherwise an alert or banner from one case could satisfy the checks of the next.
        alerts.clear();
        banner.isShowBanner = false;
        source.requests.clear();
        source.answers.clear();
        // With room for four, the retry's new subject is added without reallocating, so the first
        // subject stays where it is in memory.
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
            // Both the button and its handler may be missing, and calling an empty handler would
            // end the test badly, so this stops the case first.
            ASSERT_TRUE(alerts[0].primaryAction && alerts[0].primaryAction->handler);
            alerts[0].primaryAction->handler();
            break;
        case Shown::nothing:
            EXPECT_FALSE(banner.isShowBanner.get());
            EXPECT_TRUE(alerts.empty());
            // A cancelled request offers no button to press, so the case ends here. This leaves
            // the whole loop pass, not just the switch, and skips the check for a second request.
            continue;
        }
        // One request from opening the store and one from the button: a button that did nothing
        // would leave 1, and one that loaded twice would give 3.
        EXPECT_EQ(source.requests.size(), 2u) << "the button loads the details again";
    }
}

// What the card shows of a loaded street segment: the restrictions with their day ranges and
// separators, the availability of a full segment, and no contact for a number given as null.
TEST_F(ParkingDetails, CardShowsAStreetSegmentsRestrictions) {
    auto store = open(QStringLiteral("on_street_s1"), POIParkingType::on_street);
    ParkingCardModel card;
    // The card is attached while the store is still loading, so the checks below also show that it
    // picks up a record arriving later.
    card.setDetailsStore(store.get());
    EXPECT_FALSE(card.hasParking());
    source.answers.back().send(R"({"id":"s1","description":"King St","type":"on_street","phoneNumber":null,
        "parkingAvailability":"full","numberOfBays":20,"latitude":-37.8,"longitude":144.9,
        "parkingOptions":[
          {"name":"Meter","notes":"2P","startTime":"07:30","endTime":"18:30","days":["MON","TUE","WED"],
           "prices":[{"label":"Per hour","price":4.5}]},
          {"name":"Clearway","notes":null,"startTime":"16:00","endTime":"18:00","days":["MON","WED"],
           "prices":[]}],
        "facilities":[]})");
    scheduler.runPending();
    ASSERT_TRUE(card.hasParking());
    EXPECT_TRUE(card.isOnStreet());
    const QVariantList rows = card.restrictions();
    ASSERT_EQ(rows.size(), 2);
    const QVariantMap meter = rows[0].toMap();
    const QVariantMap clearway = rows[1].toMap();
    // Days in a row are joined as a range, so Monday to Wednesday reads "Mon-Wed". The second row
    // skips Tuesday and is listed as "Mon, Wed".
    EXPECT_EQ(meter["days"].toString(), QStringLiteral("Mon-Wed"));
    EXPECT_EQ(meter["times"].toString(), QStringLiteral("07:30 - 18:30"));
    EXPECT_EQ(meter["name"].toString(), QStringLiteral("Meter"));
    EXPECT_EQ(meter["notes"].toString(), QStringLiteral("2P"));
    // The separator goes between rows: the first of the two has it and the last does not.
    EXPECT_TRUE(meter["separator"].toBool());
    EXPECT_EQ(clearway["days"].toString(), QStringLiteral("Mon, Wed"));
    // Notes given as null reach the card as an empty text.
    EXPECT_EQ(clearway["notes"].toString(), QString());
    EXPECT_FALSE(clearway["separator"].toBool());
    EXPECT_EQ(card.availabilityKind(), QStringLiteral("full"));
    EXPECT_EQ(card.availabilityText(), LocalizedString::TransportType::title_parking_parking_full() +
                                           QStringLiteral(" \u2022 20 spaces"));
    EXPECT_TRUE(
        card.lastUpdatedText().startsWith(LocalizedString::ParkingDetail::last_updated_information()));
    EXPECT_FALSE(card.showsContact()) << "a null number leaves nothing to call";
    EXPECT_TRUE(card.goodToKnow().isEmpty());
}

// A loaded car park: its rate bands in both layouts, what is good to know, and a call that hands
// the stored number to the desktop. A car park has no restrictions section.
TEST_F(ParkingDetails, CardShowsACarParksRatesFacilitiesAndContact) {
    auto store = open(QStringLiteral("off_street_c1"), POIParkingType::off_street);
    ParkingCardModel card;
    card.setDetailsStore(store.get());
    source.answers.back().send(R"({"id":"c1","description":"Central","type":"off_street",
        "phoneNumber":"0390001234","parkingAvailability":"vacancies","freeBays":12,"numberOfBays":100,
        "latitude":-37.8,"longitude":144.9,
        "parkingOptions":[
          {"name":"Early bird","notes":"Enter by 9","startTime":null,"endTime":null,"days":["MON"],
           "prices":[{"label":"Flat","price":0}]},
          {"name":"Hourly","notes":null,"startTime":null,"endTime":null,"days":[],
           "prices":[{"label":"1 hr","price":12},{"label":"2 hrs","price":-1},
                     {"label":"3 hrs","price":12.5},{"label":"Daily max","price":1234}]},
          {"name":"Event","notes":null,"startTime":null,"endTime":null,"days":[],
           "prices":[{"label":"Any","price":-1}]}],
        "facilities":[{"name":"CCTV"},{"name":"EV charging"}]})");
    scheduler.runPending();
    ASSERT_TRUE(card.hasParking());
    const QVariantList bands = card.rates();
    ASSERT_EQ(bands.size(), 3);
    const QVariantMap early = bands[0].toMap();
    // A band with exactly one price is shown as a single price, and a price of 0 reads as free,
    // not "$0".
    EXPECT_TRUE(early["singlePrice"].toBool());
    EXPECT_EQ(early["price"].toString(), LocalizedString::ParkingDetail::title_free());
    EXPECT_EQ(early["notes"].toString(), QStringLiteral("Enter by 9"));
    const QVariantMap hourly = bands[1].toMap();
    EXPECT_FALSE(hourly["singlePrice"].toBool());
    QStringList prices;
    for (const QVariant& line : hourly["prices"].toList())
        prices.append(line.toMap()["label"].toString() + '=' + line.toMap()["price"].toString());
    // Whole amounts have no decimals, others have two, and thousands are grouped. A price of -1
    // means unknown: its label stays and its amount is empty.
    EXPECT_EQ(prices, (QStringList{"1 hr=$12", "2 hrs=", "3 hrs=$12.50", "Daily max=$1,234"}));
    EXPECT_TRUE(bands[2].toMap()["singlePrice"].toBool());
    EXPECT_EQ(bands[2].toMap()["price"].toString(), QString())
        << "a band without a price shows its name alone";
    EXPECT_TRUE(card.restrictions().isEmpty());
    EXPECT_EQ(card.availabilityText(),
              "12 of 100 " + LocalizedString::TransportType::title_parking_parking_price_space());
    EXPECT_EQ(card.availabilityKind(), QStringLiteral("vacancies"));
    EXPECT_EQ(card.goodToKnow(), (QStringList{"CCTV", "EV charging"}));
    ASSERT_TRUE(card.showsContact());
    EXPECT_FALSE(card.phoneDisplayText().isEmpty());

    QStringList opened;
    // The opener is shared by the whole app and this one writes to a local list, so the previous
    // one goes back right after the call, before the list is checked.
    const auto previous = UrlOpener::setOpenerForTesting([&](const QUrl& url) {
        opened.append(url.toString());
        return true;
    });
    card.call();
    UrlOpener::setOpenerForTesting(previous);
    EXPECT_EQ(opened, QStringList{QStringLiteral("tel:0390001234")});
}

// While the traveller has not set a parking window, "now" is the present minute whenever a car
// park is asked for, not the moment the app started; a window set with the picker is kept as the
// clock moves on.
TEST_F(ParkingDetails, AWindowNeverSetStartsAtThePresentMinuteAndASetOneIsKept) {
    clock.set(QDateTime(QDate(2024, 5, 1), QTime(9, 36, 20), brisbane));
    auto later = open(QStringLiteral("off_street_1"), POIParkingType::off_street);
    // The window was made at 09:30 and moves to the present as the store opens. The request drops
    // the 20 seconds, while the window's own start keeps them, as the check within the same minute
    // shows.
    EXPECT_EQ(source.requests.back().start, QStringLiteral("2024-05-01T09:36:00%2b10:00"));
    EXPECT_EQ(source.requests.back().end, QStringLiteral("2024-05-01T10:06:00%2b10:00"));
    EXPECT_EQ(window.parkingTimeRange.get(), QStringLiteral("Parking now for 30 min"));
    EXPECT_EQ(window.tmpStartDate.get(), window.startDate.get()) << "the rate box reads the same window";

    // Within the same minute the window stays as it is.
    clock.set(QDateTime(QDate(2024, 5, 1), QTime(9, 36, 50), brisbane));
    later->fetchDetails();
    // From 09:36:20 to 09:36:50 the minute is unchanged, so another fetch does not move the start.
    EXPECT_EQ(window.startDate.get(), QDateTime(QDate(2024, 5, 1), QTime(9, 36, 20), brisbane));

    ParkingSearchTimePickerState picker(window.startDate.get(), window.startDate.get(), window.endDate.get(),
                                        ParkingSearchTimePickerState::SelectionType::arriving);
    picker.setWindow(&window);
    // These dates belong to the picker until done() passes them to the window. After that, moving
    // the clock to 09:50 no longer changes what is requested.
    picker.tmpArrivingDate = QDateTime(QDate(2024, 5, 1), QTime(11, 0), brisbane);
    picker.tmpLeavingDate = QDateTime(QDate(2024, 5, 1), QTime(12, 0), brisbane);
    picker.done();
    clock.set(QDateTime(QDate(2024, 5, 1), QTime(9, 50), brisbane));
    auto chosen = open(QStringLiteral("off_street_1"), POIParkingType::off_street);
    EXPECT_EQ(source.requests.back().start, QStringLiteral("2024-05-01T11:00:00%2b10:00"));
    EXPECT_EQ(source.requests.back().end, QStringLiteral("2024-05-01T12:00:00%2b10:00"));
}

// Each request for a car park's details brings the window up to date: after Done, a window that
// still starts at the present minute for the default half hour goes on following the clock; one the
// traveller moved is kept.
TEST_F(ParkingDetails, AfterDoneTheWindowFollowsTheClockUnlessTheTravellerMovedIt) {
    for (const parkingtest::WindowScenario& scenario : parkingtest::windowScenarios()) {
        // Each scenario gets its own window, so one the traveller moved in an earlier scenario
        // cannot affect the next.
        ParkingTimeStore ownWindow{clock};
        // Declared outside the callbacks because the first returns a reference to the picker,
        // which has to stay alive until the second one drops it.
        std::unique_ptr<ParkingSearchTimePickerState> picker;
        const parkingtest::ExpectedWindow expected = parkingtest::playToDone(
            scenario, ownWindow, clock,
            [&]() -> ParkingSearchTimePickerState& {
                picker = parkingtest::pickerOn(ownWindow);
                return *picker;
            },
            [&] { picker.reset(); });
        // Opening the store is what brings the window up to date, so the window is compared with
        // the expected one only after this line.
        POIParkingDetailsStore details(QStringLiteral("off_street_1"), POIParkingType::off_street, ownWindow,
                                       source, location, scheduler, nullptr);
        EXPECT_EQ(ownWindow.startDate.get(), expected.start) << scenario.name;
        EXPECT_EQ(ownWindow.endDate.get(), expected.end) << scenario.name;
        EXPECT_EQ(source.requests.back().start, parkingRequestTimeText(expected.start)) << scenario.name;
    }
}
