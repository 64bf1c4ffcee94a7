// The parking card within the map screen: its route button hands a driving trip to a maps
// application, its error view's retry, and a row of the home card's car park list opens that car
// park's card.
#include "app/common/AnalyticsUseCase.h"
#include "app/common/UrlOpener.h"
#include "app/parking/OffStreetParkingListModel.h"
#include "app/parking/ParkingCardModel.h"
#include "app/planner/JourneySearchStore.h"
#include "cards/coordinator/CardCoordinatorFixtures.h"
#include "platform/net/UrlError.h"

#include <QFile>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace orvel::test;

QByteArray carParkDetails() {
    QFile file(QStringLiteral(ORVEL_SOURCE_DIR "/tests/fixtures/model/parking-details.json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::shared_ptr<POIParkingAnnotation> carPark(const char* id) {
    return std::make_shared<POIParkingAnnotation>(POIParkingType::off_street, QString::fromLatin1(id));
}

// The links handed to the desktop while a test runs; the browser accepts or refuses them.
struct OpenedLinks {
    explicit OpenedLinks(bool browserAccepts) {
        previous = UrlOpener::setOpenerForTesting([this, browserAccepts](const QUrl& url) {
            urls.append(QString::fromLatin1(url.toEncoded()));
            return browserAccepts || url.scheme() != QLatin1String("https");
        });
    }
    ~OpenedLinks() { UrlOpener::setOpenerForTesting(previous); }
    UrlOpener::Function previous;
    QStringList urls;
};

// The route button hands a driving trip from the traveller to the loaded car park to the web maps,
// and when the browser refuses it, without a word about the refusal, to the desktop's maps
// application with the car park's name, the traveller as the start and the driving mode.
// Without the traveller's position, or before the car park has loaded, nothing is handed over.
TEST(ParkingCardRoute, HandsADrivingTripToAMapsApplication) {
    const QString web = QStringLiteral(
        "https://www.openstreetmap.org/directions?engine=fossgis_osrm_car&route=-37.5,145.25;-37.81,144.96");
    const QString system = QStringLiteral("geo:-37.81,144.96?q=-37.81,144.96(Central%20Car%20Park)&saddr=-37."
                                          "5,145.25(Current%20location)&dirflg=d");
    struct Case {
        const char* name;
        bool position;
        bool loaded;
        bool browserAccepts;
        QStringList opened;
    };
    const Case cases[] = {
        {"browser takes the trip", true, true, true, {web}},
        {"no browser: the maps application", true, true, false, {web, system}},
        {"no position", false, true, true, {}},
        {"not loaded yet", true, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardWorld w;
        w.start();
        if (c.position)
            w.location.location.send(Coordinate{-37.5, 145.25});
        w.viewState->presentPOIParkingDetailsCard.send(carPark("off_street_cp-17"));
        w.turn();
        const auto store = w.cardStore->pOIParkingDetailsStore.get();
        ASSERT_TRUE(store);
        if (c.loaded) {
            ASSERT_EQ(w.backend.parkingDetails.size(), 1u);
            w.backend.parkingDetails[0].respond(carParkDetails());
            w.settleAll();
            ASSERT_TRUE(store->hasParking());
        }
        OpenedLinks links(c.browserAccepts);
        std::vector<OrvelAlert::Alert> alerts;
        auto recording = OrvelAlert::presentAlertPublisher().sink(
            [&](const OrvelAlert::Alert& a) { alerts.push_back(a); });
        store->openRoute();
        EXPECT_EQ(links.urls, c.opened);
        EXPECT_TRUE(alerts.empty())
            << "the refused web link is not reported before the maps application opens";
        EXPECT_FALSE(w.viewState->journeySearchViewPresented.get()) << "the in-app planner stays shut";
    }
}

// The call button hands the desktop a valid "tel:" link for every number the backend may send,
// the number kept as stored (letters keep their case) and encoded; a link nothing opens is said
// on screen.
TEST(ParkingCardRoute, CallHandsEveryNumberAsATelLink) {
    struct Case {
        const char* number;
        const char* link;
    };
    const Case cases[] = {
        {"03 9123 4567", "tel:03%209123%204567"},
        {"(03) 9123 4567", "tel:%2803%29%209123%204567"},
        {"+61 3 9123 4567", "tel:+61%203%209123%204567"},
        {"13PARKING", "tel:13PARKING"},
        {"1300-727-546", "tel:1300-727-546"},
        {"0391234567", "tel:0391234567"},
    };
    CardWorld w;
    w.start();
    w.viewState->presentPOIParkingDetailsCard.send(carPark("off_street_cp-17"));
    w.turn();
    const auto store = w.cardStore->pOIParkingDetailsStore.get();
    ASSERT_TRUE(store);
    ASSERT_EQ(w.backend.parkingDetails.size(), 1u);
    w.backend.parkingDetails[0].respond(carParkDetails());
    w.settleAll();
    ASSERT_TRUE(store->hasParking());
    ParkingCardModel card;
    card.setDetailsStore(store.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        auto record = *store->parking.get();
        record.phoneNumber = QString::fromUtf8(c.number);
        store->parking = record;
        ASSERT_TRUE(card.showsContact());
        OpenedLinks links(true);
        card.call();
        EXPECT_EQ(links.urls, QStringList{QString::fromLatin1(c.link)});
    }

    std::vector<OrvelAlert::Alert> alerts;
    auto recording =
        OrvelAlert::presentAlertPublisher().sink([&](const OrvelAlert::Alert& a) { alerts.push_back(a); });
    const auto previous = UrlOpener::setOpenerForTesting([](const QUrl&) { return false; });
    card.call();
    UrlOpener::setOpenerForTesting(previous);
    ASSERT_EQ(alerts.size(), 1u) << "a refused call is reported";
    EXPECT_EQ(alerts[0].id, OrvelAlert::OrvelAlertId::openLink);
}

// The error view's retry takes the failure banner down before loading again; the placeholder
// returns while the new load runs, and its answer fills the card.
TEST(ParkingCardRoute, ErrorViewRetryTakesTheBannerDownAndLoadsAgain) {
    CardWorld w;
    w.start();
    w.viewState->presentPOIParkingDetailsCard.send(carPark("off_street_cp-17"));
    w.turn();
    const auto store = w.cardStore->pOIParkingDetailsStore.get();
    ASSERT_TRUE(store);
    ASSERT_EQ(w.backend.parkingDetails.size(), 1u);
    w.backend.parkingDetails[0].fail(AnyError(net::UrlError(net::UrlError::Kind::timedOut, {})));
    w.settleAll();
    ASSERT_TRUE(store->hasError());
    ASSERT_TRUE(w.banner.isShowBanner.get()) << "a failed load raises the retry banner";

    store->retryFromErrorView();
    EXPECT_FALSE(w.banner.isShowBanner.get());
    EXPECT_FALSE(store->hasError());
    EXPECT_FALSE(store->hasParking());
    ASSERT_EQ(w.backend.parkingDetails.size(), 2u);
    w.backend.parkingDetails[1].respond(carParkDetails());
    w.settleAll();
    EXPECT_TRUE(store->hasParking());
    EXPECT_FALSE(w.banner.isShowBanner.get());
}

TEST(ParkingCardRoute, AListRowOpensItsCarParksCardAndARowPastTheEndNothing) {
    CardWorld w;
    w.start();
    OffStreetParkingListModel list;
    list.setParkings({carPark("off_street_1"), carPark("off_street_2")});

    w.actions->openOffStreetParking(&list, 5);
    w.actions->openOffStreetParking(&list, -1);
    w.actions->openOffStreetParking(nullptr, 0);
    w.turn();
    EXPECT_FALSE(w.viewState->pOIParkingDetailsCardPresented.get());

    w.actions->openOffStreetParking(&list, 1);
    w.turn();
    ASSERT_TRUE(w.cardStore->pOIParkingDetailsStore.get());
    EXPECT_EQ(w.cardStore->pOIParkingDetailsStore.get()->pointOfInterestId, QStringLiteral("off_street_2"));
    EXPECT_TRUE(w.viewState->pOIParkingDetailsCardPresented.get());
}

class StateLog final : public AnalyticsUseCase {
public:
    void trackEvent(AnalyticsConstants::AppEvent) override {}
    void trackEvent(AnalyticsConstants::NamedEvent, const std::optional<QVariantMap>&) override {}
    void trackState(const QString& name, const std::optional<QMap<QString, QString>>& parameters) override {
        states.append(name);
        emptyParameters = emptyParameters && parameters && parameters->isEmpty();
    }
    void trackScreen(AnalyticsConstants::ScreenName) override {}
    QStringList states;
    bool emptyParameters = true;
};

TEST(ParkingCardRoute, EachShowingOfTheCardLogsItsScreenState) {
    StateLog log;
    ParkingCardModel card;
    card.setAnalytics(&log);
    card.cardShown();
    card.cardShown();
    EXPECT_EQ(log.states, (QStringList{QStringLiteral("orvel:map:poi_details"),
                                       QStringLiteral("orvel:map:poi_details")}));
    EXPECT_TRUE(log.emptyParameters);
}

} // namespace
} // namespace orvel
