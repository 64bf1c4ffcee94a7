// The car park list follows the applied order each time the sort sheet opens and each time it
// closes, whether a row of the sheet chose the order or something else wrote it.
#include "cards/coordinator/CardCoordinatorFixtures.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace orvel::test;

// A car park open around the clock every day, at a price and a driving distance.
std::shared_ptr<POIParkingAnnotation> carPark(const char* id, float cost, float metres) {
    auto place = std::make_shared<POIParkingAnnotation>(POIParkingType::off_street, QString::fromLatin1(id));
    place->cost = cost;
    for (OpeningHourType day : {OpeningHourType::mon, OpeningHourType::tue, OpeningHourType::wed,
                                OpeningHourType::thu, OpeningHourType::fri, OpeningHourType::sat,
                                OpeningHourType::sun})
        place->openingHours.push_back(
            OpeningHour{day, Hour{QStringLiteral("00:00"), QStringLiteral("00:00")}});
    place->eta.emplace(JourneyLegType::drive, std::optional<QDateTime>(), 60.0);
    place->eta->distance = metres;
    return place;
}

QStringList order(const MapStore& map) {
    QStringList ids;
    for (const auto& place : map.pOIAreaOffstreetParkingAnnotations.get().value_or(MapStore::ParkingList{}))
        ids.append(place->pointID);
    return ids;
}

TEST(ParkingSortSheet, TheListIsSortedAgainWhenTheSheetOpensAndWhenItCloses) {
    CardWorld w;
    w.start();
    MapStore& map = *w.store;
    ParkingFilterStore& filter = *map.filterParkingState.get();
    const QStringList byPrice{QStringLiteral("off_street_cheap"), QStringLiteral("off_street_dear")};
    const QStringList byDistance{QStringLiteral("off_street_dear"), QStringLiteral("off_street_cheap")};
    // The cheap one is the farther: the two orders differ. The list holds them by price.
    map.pOIAreaOffstreetParkingAnnotations =
        MapStore::ParkingList{carPark("off_street_cheap", 2.0f, 900), carPark("off_street_dear", 9.0f, 100)};
    filter.isSortBy = ParkingSortType::distance;
    w.settleAll();
    ASSERT_EQ(order(map), byPrice) << "writing the order alone does not sort";

    // The sort bar opens the sheet: the list takes the applied order.
    w.viewState->showSortByParkingTimePickerPresented = true;
    w.settleAll();
    EXPECT_EQ(order(map), byDistance);

    // A row applies its order and closes the sheet: the list follows.
    w.actions->sortPickerApply(int(ParkingSortType::price));
    w.settleAll();
    EXPECT_FALSE(w.viewState->showSortByParkingTimePickerPresented.get());
    EXPECT_EQ(order(map), byPrice);

    // Cancelled from the backdrop, the sheet still leaves the list in the applied order.
    w.viewState->showSortByParkingTimePickerPresented = true;
    w.settleAll();
    filter.isSortBy = ParkingSortType::distance;
    w.actions->sortPickerCancel();
    w.settleAll();
    EXPECT_EQ(order(map), byDistance);
}

} // namespace
} // namespace orvel
