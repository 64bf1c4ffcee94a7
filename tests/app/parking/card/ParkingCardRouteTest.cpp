// The parking card within the map screen: its route button hands the car park to the planner as
// the trip's end, and a row of the home card's car park list opens that car park's card.
#include "app/common/AnalyticsUseCase.h"
#include "app/parking/OffStreetParkingListModel.h"
#include "app/parking/ParkingCardModel.h"
#include "app/planner/JourneySearchStore.h"
#include "cards/coordinator/CardCoordinatorFixtures.h"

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

TEST(ParkingCardRoute, HandsTheLoadedCarParkToThePlannerAsTheTripsEnd) {
    CardWorld w;
    w.start();
    w.viewState->presentPOIParkingDetailsCard.send(carPark("off_street_cp-17"));
    w.turn();
    ASSERT_TRUE(w.cardStore->pOIParkingDetailsStore.get());

    w.actions->routeToSelectedParking();
    w.settleAll();
    EXPECT_FALSE(w.viewState->journeySearchViewPresented.get()) << "no position yet: nothing happens";
    EXPECT_FALSE(w.cardStore->journeySearchStore.get());

    ASSERT_EQ(w.backend.parkingDetails.size(), 1u);
    w.backend.parkingDetails[0].respond(carParkDetails());
    w.settleAll();
    ASSERT_TRUE(w.cardStore->pOIParkingDetailsStore.get()->hasParking());

    w.actions->routeToSelectedParking();
    EXPECT_TRUE(w.viewState->journeySearchViewPresented.get());
    w.turn();
    const auto& journey = w.cardStore->journeySearchStore.get();
    ASSERT_TRUE(journey);
    const auto& to = journey->toDestination.get();
    ASSERT_TRUE(to);
    EXPECT_EQ(to->id(), QStringLiteral("cp-17"));
    EXPECT_EQ(to->name(), QStringLiteral("Central Car Park"));
    EXPECT_DOUBLE_EQ(to->geometry().latitude, -37.81);
    EXPECT_DOUBLE_EQ(to->geometry().longitude, 144.96);
    EXPECT_FALSE(journey->fromDestination.get()) << "the trip starts at the traveller";
}

TEST(ParkingCardRoute, WithoutAParkingCardTheButtonDoesNothing) {
    CardWorld w;
    w.start();
    w.actions->routeToSelectedParking();
    w.settleAll();
    EXPECT_FALSE(w.viewState->journeySearchViewPresented.get());
    EXPECT_FALSE(w.cardStore->journeySearchStore.get());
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
