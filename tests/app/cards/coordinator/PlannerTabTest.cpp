// The tab container's planner stores: made on first read over the map screen's services, once, and
// wired so that the planner's own card events reach the backend through its own coordinator.
#include "CardCoordinatorFixtures.h"
#include "RecordingAnalytics.h"
#include "cards/MapScreenServices.h"
#include "shell/TabBarController.h"

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

TEST(PlannerTab, StoresAreMadeOnceOnFirstReadAndTheCoordinatorServesThePlannersOwnCards) {
    CardWorld w;
    w.start();
    RecordingAnalytics analytics;
    int servicesTaken = 0;
    TabBarController tabs(w.scheduler, analytics, w.notifications,
                          TabBarController::PlannerGraph{
                              [&] {
                                  ++servicesTaken;
                                  return MapScreenServices{
                                      w.data,
                                      StopDataSources{w.backend, w.backend, w.backend},
                                      w.backend,
                                      w.backend,
                                      w.backend,
                                      w.location,
                                      *w.configuration,
                                      w.favourites,
                                      w.userStore,
                                      w.clock,
                                      [&w](const Coordinate& c) { return w.backend.searchPlaceData(c); }};
                              },
                              w.defaults, w.identity, w.reachabilityService, QStringLiteral("pell")});
    EXPECT_EQ(servicesTaken, 0) << "nothing is made before it is read";

    CardPresentationStore* store = tabs.journeyPlannerCardPresentationStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(tabs.journeyPlannerCardPresentationStore(), store);
    EXPECT_NE(store, w.cardStore.get()) << "the planner has a card store of its own";
    CardPresentationStateCoordinator* coordinator = tabs.journeyPlannerCardPresentationCoordinator();
    ASSERT_NE(coordinator, nullptr);
    EXPECT_EQ(tabs.journeyPlannerCardPresentationCoordinator(), coordinator);
    CardPresentationViewState* viewState = tabs.journeyPlannerCardPresentationViewState();
    EXPECT_EQ(tabs.journeyPlannerCardPresentationViewState(), viewState);
    EXPECT_NE(viewState, w.viewState.get());
    EXPECT_EQ(tabs.settingsViewState(), tabs.settingsViewState());
    EXPECT_EQ(tabs.bikePlannerCardPresentationStore(), tabs.bikePlannerCardPresentationStore());

    // A stop chosen on the planner's view state opens the planner's card, not the map screen's.
    viewState->presentPointOfInterestDetailsCard.send(
        std::make_shared<PointOfInterestAnnotation>(PointOfInterestType::bus_stop, QStringLiteral("s9")));
    w.scheduler.runPending();
    ASSERT_EQ(w.backend.stopDetails.size(), 1u);
    EXPECT_EQ(w.backend.stopDetails[0].what, QStringLiteral("s9"));
    EXPECT_TRUE(viewState->pointOfInterestDetailsCardPresented.get());
    EXPECT_FALSE(w.viewState->pointOfInterestDetailsCardPresented.get());
    EXPECT_TRUE(store->pointOfInterestDetailsStore.get());
    EXPECT_FALSE(w.cardStore->pointOfInterestDetailsStore.get());
}

} // namespace
} // namespace orvel::test
