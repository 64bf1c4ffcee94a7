// The card flags with their full-screen derivation, and the card store's start-up work.
#include "CardCoordinatorFixtures.h"
#include "SharedMapScreenServices.h"

#include "app/common/DistanceFormatter.h"
#include "app/common/OrvelConstants.h"
#include "planner/JourneySearchStore.h"
#include "platform/foundation/GeoCoordinate.h"
#include "search/SearchDestinationListItem.h"
#include "stops/PointOfInterestDetailsStore.h"

#include <gtest/gtest.h>

#include <QJsonObject>

namespace orvel::test {
namespace {

using Flag = rx::Published<bool> CardPresentationViewState::*;

// Members are built in declaration order: the scheduler before the state that takes it, and `sent`
// before the subscription that writes into it. Destruction runs the other way round, so the
// recording goes first and its handler cannot touch a vector that is already gone. Subscribing
// delivers the current value at once, which is why `sent` holds one entry before a test body
// begins.
struct FullScreenFixture : ::testing::Test {
    rx::VirtualScheduler scheduler;
    CardPresentationViewState state{scheduler};
    std::vector<bool> sent;
    rx::AnyCancellable recording =
        state.requiresFullScreenPublisher().sink([this](bool value) { sent.push_back(value); });
};

// The first false is the value handed over on subscribing; the second comes from the derivation
// that runs on the first turn. Equal results are not merged, so both stay in the list.
TEST_F(FullScreenFixture, StartsWithTheDashboardAloneAndSendsFalseAgainOnTheFirstTurn) {
    EXPECT_TRUE(state.dashboardCardPresented.get());
    EXPECT_FALSE(state.pointOfInterestDetailsCardPresented.get());
    EXPECT_FALSE(state.isShowSideMenu.get());
    EXPECT_EQ(sent, std::vector<bool>{false});
    scheduler.runTurn();
    EXPECT_EQ(sent, (std::vector<bool>{false, false}));
}

TEST_F(FullScreenFixture, EveryWriteOfACountingFlagIsSentOnTheNextTurnWithoutDroppingRepeats) {
    // Lets the start-up derivation run and then forgets it, so that what follows in `sent` comes
    // from the writes below alone.
    scheduler.runTurn();
    sent.clear();
    state.searchItemsOnMapPresented = true;
    EXPECT_TRUE(sent.empty()) << "derived on a later turn, never inside the write";
    EXPECT_FALSE(state.requiresFullScreenPublisher().value());
    scheduler.runTurn();
    EXPECT_EQ(sent, std::vector<bool>{true});
    EXPECT_TRUE(state.requiresFullScreenValue());

    state.searchItemsOnMapPresented = true; // the same value again
    state.pointOfInterestDetailsCardPresented = true;
    state.searchItemsOnMapPresented = false; // another counting flag is still up
    scheduler.runPending();
    // The list was not cleared after the first true, so it holds that one plus one for each of the
    // three writes: the repeated value, the second flag going up, and the first flag going down
    // while the second still counts.
    EXPECT_EQ(sent, (std::vector<bool>{true, true, true, true}));
    state.pointOfInterestDetailsCardPresented = false;
    scheduler.runPending();
    EXPECT_EQ(sent.back(), false);
}

// Raises one flag at a time through a pointer to member and compares the derived value with the
// table. A new flag on the state needs a row here, since nothing in the loop finds flags that are
// not listed.
TEST_F(FullScreenFixture, ExactlyTenFlagsMakeTheScreenFullScreen) {
    // The first ten rows count towards full screen and the last nine do not. The dashboard's flag
    // has no row: it is up from the start while the derived value is false, so it does not count
    // either.
    const std::vector<std::pair<Flag, bool>> table = {
        {&CardPresentationViewState::pointOfInterestDetailsCardPresented, true},
        {&CardPresentationViewState::pOIParkingDetailsCardPresented, true},
        {&CardPresentationViewState::searchDestinationViewPresented, true},
        {&CardPresentationViewState::selectedSearchResultCardPresented, true},
        {&CardPresentationViewState::journeySearchViewPresented, true},
        {&CardPresentationViewState::journeyDetailsCardPresented, true},
        {&CardPresentationViewState::findingOnMapPresented, true},
        {&CardPresentationViewState::pinOnMapDetailInfoCardPresented, true},
        {&CardPresentationViewState::searchItemsOnMapPresented, true},
        {&CardPresentationViewState::editFavoutiteItemCardPresented, true},
        {&CardPresentationViewState::mapLoadingErrorPresented, false},
        {&CardPresentationViewState::turnbyTurnNavigationPresented, false},
        {&CardPresentationViewState::endOfTripFeedbackPresented, false},
        {&CardPresentationViewState::pickerDateTimePresented, false},
        {&CardPresentationViewState::isAddNewFavouriteViaLocationSearch, false},
        {&CardPresentationViewState::isSettingPresented, false},
        {&CardPresentationViewState::isParkingTimePickerPresented, false},
        {&CardPresentationViewState::showSortByParkingTimePickerPresented, false},
        {&CardPresentationViewState::isShowSideMenu, false},
    };
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& [flag, counts] = table[i];
        state.*flag = true;
        scheduler.runPending();
        EXPECT_EQ(state.requiresFullScreenValue(), counts) << "flag #" << i;
        // Each flag goes down again before the next row. If a counting flag stayed up, the rows
        // after it would read true whatever their own flag does.
        state.*flag = false;
        scheduler.runPending();
        EXPECT_FALSE(state.requiresFullScreenValue()) << "flag #" << i;
    }
}

// ---- the card store ---------------------------------------------------------------------------

QVariantMap storedPlace(const char* id, double latitude, double longitude) {
    // The map is made by the place's own `toJson`, so its keys match what the type writes, and
    // tests need not spell out the format. The id "a" gives the name "Place a".
    return DestinationResult(QString::fromLatin1(id), Geometry::fromPosition(latitude, longitude),
                             QStringLiteral("Place ") + QLatin1String(id), QStringLiteral("Address"),
                             std::nullopt)
        .toJson()
        .toVariantMap();
}

// The directory is declared before the defaults because their file path is taken from it. The card
// store is not a member: it reads the recent searches while it is being constructed, so each test
// must fill the defaults first and build the store afterwards.
struct CardStoreFixture : ::testing::Test {
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    FakeIdentity identity;
    ManualLocation location;
    MapStoreWorld map;
};

TEST_F(CardStoreFixture, RebuildsTheReadableRecentSearchesInOrderAndMeasuresThemInWholeMetres) {
    // About 999.7 m east along the equator: truncated to 999, where rounding would give 1 km.
    const double longitude = 999.7 / 111319.49;
    // Checks the premise before relying on it: only a distance between 999.5 and 1000 metres tells
    // truncating (999) from rounding (1000).
    const auto measured = distanceMeters(GeoCoordinate{0, 0}, GeoCoordinate{0, longitude});
    ASSERT_TRUE(measured && *measured > 999.5 && *measured < 1000.0) << *measured;
    // The middle element has no "destinationResult" entry, so it is left out and the two around it
    // close up in their stored order: three elements in, "a" and "c" out.
    defaults.setValue(
        QLatin1String(SearchDestinationListItem::recentSearchItemsKey),
        QVariantList{QVariantMap{{QStringLiteral("destinationResult"), storedPlace("a", 0, longitude)}},
                     QVariantMap{{QStringLiteral("other"), 1}},
                     QVariantMap{{QStringLiteral("destinationResult"), storedPlace("c", 0, 0)}}});
    // The position is there before the store is built, so the distances can be measured during
    // construction.
    location.location.send(Coordinate{0, 0});

    CardPresentationStore store(*map.store, location, defaults, identity);
    const auto& items = store.recentSearchItems.get();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->destinationResult.id(), QStringLiteral("a"));
    EXPECT_EQ(items[1]->destinationResult.id(), QStringLiteral("c"));
    EXPECT_EQ(items[0]->distanceFromUser.get(), DistanceFormatter::formatCleanDistance(999));
    EXPECT_EQ(items[1]->distanceFromUser.get(), DistanceFormatter::formatCleanDistance(0));

    // Without a current position an item keeps measuring from the position stored with it.
    location.location.send(std::nullopt);
    // Writes the same list back while there is no current position. The distance checked next
    // therefore has to come from the position the item already holds.
    store.recentSearchItems = store.recentSearchItems.get();
    EXPECT_EQ(items[0]->distanceFromUser.get(), DistanceFormatter::formatCleanDistance(999));
}

// The defaults may hold any type under the key, so reading must cope with each: a value that is
// not a list counts as no searches, while a list loses only its unusable elements.
TEST_F(CardStoreFixture, AnythingButAListGivesNoRecentSearchesAndABadElementIsSkipped) {
    struct Case {
        QVariant stored;
        QStringList ids;
    };
    const QVariantMap a{{QStringLiteral("destinationResult"), storedPlace("a", 0, 0)}};
    const QVariantMap b{{QStringLiteral("destinationResult"), storedPlace("b", 0, 0)}};
    // In the third row the number and the text are dropped and "a" and "b" keep their order. The
    // last row shows that a list of nothing but bad elements ends up empty, just like a missing
    // value.
    for (const Case& c :
         {Case{QVariant(), {}}, Case{QVariant(QStringLiteral("text")), {}},
          Case{QVariantList{a, 3, QStringLiteral("x"), b}, {"a", "b"}}, Case{QVariantList{3}, {}}}) {
        defaults.setValue(QLatin1String(SearchDestinationListItem::recentSearchItemsKey), c.stored);
        // A new store for each case, because the stored value is read when the store is made.
        CardPresentationStore store(*map.store, location, defaults, identity);
        QStringList ids;
        for (const auto& item : store.recentSearchItems.get())
            ids << item->destinationResult.id();
        EXPECT_EQ(ids, c.ids) << c.stored.typeName();
    }
}

// No position is sent here. The distance must then be absent rather than zero, since zero is a
// real answer for a traveller standing at the place.
TEST_F(CardStoreFixture, WithoutAPositionRecentSearchesHaveNoDistance) {
    defaults.setValue(
        QLatin1String(SearchDestinationListItem::recentSearchItemsKey),
        QVariantList{QVariantMap{{QStringLiteral("destinationResult"), storedPlace("a", 0, 0)}}});
    CardPresentationStore store(*map.store, location, defaults, identity);
    ASSERT_EQ(store.recentSearchItems.get().size(), 1u);
    EXPECT_FALSE(store.recentSearchItems.get()[0]->usersLocation);
    EXPECT_FALSE(store.recentSearchItems.get()[0]->distanceFromUser.get());
}

// The first store signs out and leaves a mark in the defaults. The second finds the mark in the
// same defaults, so the count of sign-outs stays at one.
TEST_F(CardStoreFixture, OnlyTheFirstLaunchSignsOut) {
    {
        // The inner scope ends the first store before the next one is made, as between two
        // launches; only the defaults and the identity live on.
        CardPresentationStore first(*map.store, location, defaults, identity);
        EXPECT_FALSE(first.isOnboardingShown.get());
        EXPECT_EQ(identity.logouts, 1);
        EXPECT_TRUE(OrvelUserDefaults::isAppOpenAtLeastOne(defaults));
    }
    CardPresentationStore next(*map.store, location, defaults, identity);
    EXPECT_TRUE(next.isOnboardingShown.get());
    EXPECT_EQ(identity.logouts, 1);
}

TEST_F(CardStoreFixture, ResetClearsTheJourneyStateOnly) {
    CardPresentationStore store(*map.store, location, defaults, identity);
    ManualCardBackend backend;
    auto place = std::make_shared<const DestinationResult>(QStringLiteral("p"), Geometry::fromPosition(1, 2),
                                                           QStringLiteral("P"), std::nullopt, std::nullopt);
    store.journeySearchStore =
        std::make_shared<JourneySearchStore>(nullptr, place, std::nullopt, backend, location);
    store.pointOfInterestDetailsStore = std::make_shared<PointOfInterestDetailsStore>(
        QStringLiteral("s1"), StopDataSources{backend, backend, backend}, map.scheduler, std::vector<Route>{},
        std::vector<Route>{}, [] {});
    // The same place is put into the card store and the map store, so the checks can tell the two
    // apart: `reset` empties the map store's selection and keeps the card store's own.
    store.selectedSearchResult = place;
    map.store->selectedSearchResult = place;
    map.store->fromToCoordinates = FromToCoordinates{nullptr, place};

    // Dropped are the planner store and the map store's selection and from/to pair. The stop's
    // details and the card store's selected place must survive.
    store.reset();
    EXPECT_FALSE(store.journeySearchStore.get());
    EXPECT_FALSE(map.store->selectedSearchResult.get());
    EXPECT_FALSE(map.store->fromToCoordinates.get());
    EXPECT_TRUE(store.pointOfInterestDetailsStore.get());
    EXPECT_EQ(store.selectedSearchResult.get(), place);
}

// Made without a map store, the card store makes a public-transport one of its own on the shared
// services: the region it is shown reaches their backend, and the recent searches are measured
// from their location. Each such store has its own.
TEST(CardStoreWithoutAMapStore, MakesAPublicTransportMapStoreOnTheSharedServices) {
    CardWorld w;
    w.start();
    SharedMapScreenServices shared(w.services());
    // Measured from the position (0, 0) sent below, the distance is cut to whole metres, hence 500
    // in the expectation.
    const double longitude = 500.5 / 111319.49; // about 500.5 m east along the equator
    w.defaults.setValue(
        QLatin1String(SearchDestinationListItem::recentSearchItemsKey),
        QVariantList{QVariantMap{{QStringLiteral("destinationResult"), storedPlace("a", 0, longitude)}}});
    w.location.location.send(Coordinate{0, 0});

    CardPresentationStore store(w.defaults, w.identity, w.scheduler, QStringLiteral("orvel"));
    ASSERT_NE(store.mapStore, nullptr);
    EXPECT_NE(store.mapStore, w.store.get());
    EXPECT_EQ(store.mapStore->mapType.get(), MapStoreType::publicTransport);
    ASSERT_EQ(store.recentSearchItems.get().size(), 1u);
    EXPECT_EQ(store.recentSearchItems.get()[0]->distanceFromUser.get(),
              DistanceFormatter::formatCleanDistance(500));

    store.mapStore->mapRegion = regionAt(-37.81, 144.96, 14);
    // The region's request goes out only as time passes. The clock is virtual, so these 200 ms
    // cost no real waiting, and exactly one stops request is expected after them.
    w.scheduler.advanceBy(std::chrono::milliseconds(200));
    ASSERT_EQ(w.data.stops.size(), 1u);
    EXPECT_NEAR(w.data.stops[0].latitude, -37.81, 1e-9);

    CardPresentationStore next(w.defaults, w.identity, w.scheduler, QStringLiteral("orvel"));
    // Both stores are alive at this point, so differing addresses do prove two map stores; a
    // destroyed one could have had its address used again.
    EXPECT_NE(next.mapStore, store.mapStore);
}

} // namespace
} // namespace orvel::test
