// The tab container's planner stores: made on first read over the map screen's services, once, and
// wired so that the planner's own card events reach the backend through its own coordinator.
#include "CardCoordinatorFixtures.h"
#include "RecordingAnalytics.h"
#include "SharedMapScreenServices.h"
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
                          TabBarController::PlannerGraph{[&] {
                                                             ++servicesTaken;
                                                             return w.services();
                                                         },
                                                         w.defaults, w.identity, w.reachabilityService,
                                                         QStringLiteral("pell")});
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
    // The cycling planner's store is made without a map store: it makes its own on the shared
    // services.
    SharedMapScreenServices shared(w.services());
    CardPresentationStore* bike = tabs.bikePlannerCardPresentationStore();
    EXPECT_EQ(tabs.bikePlannerCardPresentationStore(), bike);
    ASSERT_NE(bike->mapStore, nullptr);
    EXPECT_NE(bike->mapStore, store->mapStore);
    EXPECT_EQ(bike->mapStore->mapType.get(), MapStoreType::publicTransport);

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
