// What the map store stands on: the filter type, the parking time window and filter, the
// favourites loaded from the backend, and the pin markers with each flavour's artwork.
#include "MapStoreFixtures.h"

#include "app/common/Bundle.h"
#include "app/model/PinAnnotations.h"
#include "app/parking/ParkingFilterStore.h"

#include <gtest/gtest.h>

#include <QJsonObject>

using namespace orvel;
using namespace orvel::test;

// The round trip covers the whole enumeration, while the fixed strings pin the spelling itself.
// Matching is case-sensitive, and an unknown or empty string gives no value instead of a default
// filter.
TEST(FilterType, RawValuesAreExactCaseNames) {
    for (FilterPOIType type : allFilterPOITypes)
        EXPECT_EQ(filterPOITypeFromRaw(toRaw(type)), type);
    EXPECT_EQ(toRaw(FilterPOIType::public_transport), QStringLiteral("public_transport"));
    EXPECT_EQ(filterPOITypeFromRaw(u"parking"), FilterPOIType::parking);
    EXPECT_EQ(filterPOITypeFromRaw(u"Parking"), std::nullopt);
    EXPECT_EQ(filterPOITypeFromRaw(u""), std::nullopt);
}

// The clock stands at 10:00, so the first window is 10:00 to 10:30 (1800 s) while the preset reads
// oneHrFromNow. The window and the preset are separate values and are checked separately.
TEST(ParkingNeighbours, TimeWindowAndFilter) {
    rx::VirtualScheduler scheduler;
    FakeClock clock(tuesdayMorning(), &scheduler);
    ParkingTimeStore window(clock);
    EXPECT_EQ(window.startDate.get(), tuesdayMorning());
    EXPECT_EQ(window.endDate.get(), tuesdayMorning().addSecs(1800));
    EXPECT_EQ(window.parkingTimeType.get(), ParkingTimeType::oneHrFromNow);
    // The working copy follows the chosen window, not the other way round.
    window.startDate = tuesdayMorning().addSecs(3600);
    EXPECT_EQ(window.tmpStartDate.get(), tuesdayMorning().addSecs(3600));
    // Writing the working copy leaves the chosen end at 10:30. The reset then copies 10:30 back
    // over the edit, which is what dropping an unconfirmed change needs.
    window.tmpEndDate = tuesdayMorning();
    EXPECT_EQ(window.endDate.get(), tuesdayMorning().addSecs(1800));
    window.resetTmpParkingTime();
    EXPECT_EQ(window.tmpEndDate.get(), window.endDate.get());
    EXPECT_EQ(parkingTimeTypeFromRaw(u"fourHrsForNow"), ParkingTimeType::fourHrsForNow);
    EXPECT_EQ(parkingTimeTypeFromRaw(u"FourHrsForNow"), std::nullopt);

    ParkingFilterStore filter;
    EXPECT_EQ(filter.isSortBy.get(), ParkingSortType::price);
    struct Case {
        QList<int> selected;
        const char* type;
    };
    // Index 0 stands for off_street and 1 for on_street. Both together, in either order, and an
    // empty selection give the general "parking", so selecting nothing does not mean finding
    // nothing.
    for (const Case& c : {Case{{0, 1}, "parking"}, Case{{1, 0}, "parking"}, Case{{0}, "off_street"},
                          Case{{1}, "on_street"}, Case{{}, "parking"}}) {
        filter.parkingTypeSelect = c.selected;
        EXPECT_EQ(filter.getfilterType(), QString::fromLatin1(c.type));
    }
    auto copy = filter.copy();
    EXPECT_TRUE(copy->hasSameFilter(filter));
    copy->isSortBy = ParkingSortType::distance; // the sort key takes no part
    EXPECT_TRUE(copy->hasSameFilter(filter));
    copy->heightValue = 2.0;
    EXPECT_FALSE(copy->hasSameFilter(filter));
    EXPECT_EQ(filter.heightValue.get(), 0.0); // the copy is independent
}

// Loads one list that holds both kinds of favourite, then lets a second load fail, to show that a
// bad answer does not empty what was loaded before.
TEST(FavouritesNeighbour, LoadsPlacesAndStopsOrKeepsThemOnFailure) {
    rx::VirtualScheduler scheduler;
    ManualFavouritesSource source;
    NoFavouritesBackend stopsSource;
    FavouriteManager manager(source, stopsSource.stops(), scheduler);
    int loaded = 0;
    auto token = manager.fetchFavouritesFromServer().sink([](const rx::Completion<AnyError>&) {},
                                                          [&](Unit) { ++loaded; });
    // The entry's type decides where it goes: "home" lands among the places, "public-transport"
    // among the stops, with its stopId as the id and its routes kept. One entry of each kind makes
    // a mix-up show in the sizes.
    source.pending.send(R"({"favourites":[
        {"label":"Home","type":"home","order":1,"address":"1 Main St",
         "coordinate":{"latitude":-37.8,"longitude":144.9}},
        {"label":"My tram","type":"public-transport","order":2,"stopId":"s9","routes":[{"id":"r1"}]}]})");
    source.pending.complete(rx::Completion<AnyError>::finished());
    scheduler.runPending();
    EXPECT_EQ(loaded, 1);
    ASSERT_EQ(manager.favouriteItems.get().size(), 1u);
    EXPECT_EQ(manager.favouriteItems.get()[0].name(), QStringLiteral("Home"));
    ASSERT_EQ(manager.favouritePOIItems.get().size(), 1u);
    EXPECT_EQ(manager.favouritePOIItems.get()[0].id, QStringLiteral("s9"));
    ASSERT_EQ(manager.favouritePOIItems.get()[0].favouritedRoutes.size(), 1u);
    EXPECT_EQ(manager.favouritePOIItems.get()[0].favouritedRoutes[0].id, QStringLiteral("r1"));
    ASSERT_EQ(manager.favouritePOIItemsStore.get().size(), 1u);
    EXPECT_EQ(manager.favouritePOIItemsStore.get()[0]->pointOfInterestId, QStringLiteral("s9"));

    std::optional<AnyError> failure;
    // This second fetch has replaced `source.pending`, so the body sent below goes to the new
    // request and not to the finished first one.
    auto again = manager.fetchFavouritesFromServer().sink(
        [&](const rx::Completion<AnyError>& c) {
            if (!c.isFinished())
                failure = c.error();
        },
        [](Unit) {});
    source.pending.send("not json");
    source.pending.complete(rx::Completion<AnyError>::finished());
    scheduler.runPending();
    // The source itself finishes normally; the error comes from reading the body. The place loaded
    // earlier must still be there afterwards.
    EXPECT_TRUE(failure.has_value());
    EXPECT_EQ(manager.favouriteItems.get().size(), 1u);
}

TEST(PinMarkers, DestinationPinUsesTheFlavoursArtwork) {
    struct Case {
        const char* flavour;
        const char* asset;
    };
    // The smallest search result a marker can be made from. It has no address, so the markers must
    // cope with a missing one.
    class Place final : public LocationSearchResult {
    public:
        QString id() const override { return QStringLiteral("p"); }
        Geometry geometry() const override { return Geometry::fromPosition(-37.8, 144.9); }
        QString name() const override { return QStringLiteral("Cafe"); }
        std::optional<QString> address() const override { return std::nullopt; }
    } place;
    for (const Case& c :
         {Case{"orvel", "pin_on_map"}, Case{"zelvi", "pin_on_map"}, Case{"pell", "pin_on_map_pell"}}) {
        SCOPED_TRACE(c.flavour);
        // The flavour comes from the main bundle, so the replacement has to be in place before the
        // markers below are created. Markers made earlier would carry the previous flavour's
        // artwork.
        Bundle::setMainForTesting(std::make_shared<Bundle>(
            QJsonObject{{QStringLiteral("APP_FLAVOUR"), QString::fromLatin1(c.flavour)}}));
        const auto journeyEnd =
            JourneyRouteAnnotation::create(&place, JourneyRouteAnnotation::PointType::to, QString(), {}, {});
        const auto result = SearchDestinationResultAnnotation::create(&place);
        const PinOnMapAnnotation pin(Coordinate{-37.8, 144.9});
        // These pointers borrow from the three annotations above, which live until the end of this
        // round of the loop.
        const std::vector<const PointAnnotation*> markers{&journeyEnd->pointAnnotation,
                                                          &result->pointAnnotation, &pin.pointAnnotation};
        for (const PointAnnotation* marker : markers) {
            ASSERT_TRUE(marker->image.has_value());
            EXPECT_EQ(marker->image->asset, QString::fromLatin1(c.asset));
            EXPECT_EQ(marker->iconAnchor, IconAnchor::bottom);
        }
        // The registered names never carry the flavour's suffix.
        EXPECT_EQ(journeyEnd->pointAnnotation.image->name,
                  QStringLiteral("SearchDestinationResultAnnotationIndentifier"));
        EXPECT_EQ(result->pointAnnotation.image->name,
                  QStringLiteral("SearchDestinationResultAnnotationIndentifier"));
        EXPECT_EQ(pin.pointAnnotation.image->name, QStringLiteral("location"));
    }
    // The main bundle is shared by the whole process. Without this the last flavour, pell, would
    // leak into tests that run later.
    Bundle::setMainForTesting(nullptr);
    // No place gives no marker. Two pins at the same coordinate still get different ids, so one
    // can be moved or removed without touching the other.
    EXPECT_EQ(SearchDestinationResultAnnotation::create(nullptr), nullptr);
    EXPECT_NE(PinOnMapAnnotation(Coordinate{}).pointAnnotation.id,
              PinOnMapAnnotation(Coordinate{}).pointAnnotation.id);
}
