// A favourite stop on the home card: from the favourites document to its first departure, and a
// chip that switches the departures to its route while the saved filter stays.
#include "FavouritesFixtures.h"
#include "app/favourites/FavouriteStopRowController.h"
#include "platform/foundation/Clock.h"
#include "stops/ScheduledDepartureListItem.h"
#include "stops/ScheduledDeparturesConfiguration.h"

#include <gtest/gtest.h>

namespace orvel::testing {
namespace {

// The row tests load a favourites document, answer the stop details, and bind a row controller to
// the manager and a list index; the row then derives its name, chips and departure from that
// entry. Choosing a chip sends a new departures request and empties the row until the answer
// arrives. This helper builds such an answer: one route, named by its upper-cased id, and
// departures five minutes apart. With the default count of 2, d0 leaves 300 seconds after the
// given time and d1 after 600.
ScheduledDepartures departuresOf(const char* routeId, const QDateTime& at, int count = 2) {
    ScheduledDepartures answer;
    answer.routes = {Route{QString::fromLatin1(routeId), QString::fromLatin1(routeId).toUpper(),
                           QStringLiteral("#336699"), false}};
    for (int i = 0; i < count; ++i) {
        ScheduledDeparture d;
        d.routeId = QString::fromLatin1(routeId);
        d.departureId = QStringLiteral("d%1").arg(i);
        d.scheduledDepartureTime = DateTimeZone{at.addSecs(300 * (i + 1)), QTimeZone::utc()};
        d.estimatedDepartureTime = d.scheduledDepartureTime;
        answer.departures.push_back(d);
    }
    return answer;
}

TEST(FavouriteStopRow, FromTheDocumentToTheFirstDepartureAndAChipSwitchesTheRoute) {
    FavouritesWorld w;
    // Departure times are built from the world's own clock, so they lie ahead of the time it
    // reports.
    const QDateTime now = w.clock.now();
    w.load(R"([{"label":"Tram","type":"public-transport","order":1,"stopId":"s1",)"
           R"("routes":[{"id":"r2"},{"id":"r3"}]}])");
    w.backend.details[QStringLiteral("s1")].send(stopDetails("s1", "Queen St", {"r1", "r2", "r3"}));
    w.scheduler.runUntilIdle();

    FavouriteStopRowController row;
    row.setManager(&w.manager);
    row.setIndex(0);
    EXPECT_EQ(row.stopName(), QStringLiteral("Queen St"));
    const QVariantList chips = row.chips();
    ASSERT_EQ(chips.size(), 2) << "the chosen routes, not every route";
    // The document saves r2 before r3 and the details list them the same way, so r2 is the first
    // chip and starts out filled.
    EXPECT_EQ(chips[0].toMap()[QStringLiteral("name")].toString(), QStringLiteral("r2"));
    EXPECT_TRUE(chips[0].toMap()[QStringLiteral("filled")].toBool());
    EXPECT_EQ(row.departure(), nullptr) << "the placeholder until departures arrive";

    // The departures store asked for the first chosen route (after the empty filter it started with).
    ASSERT_FALSE(w.backend.departureRequests.empty());
    // The request is recorded as stop id, colon, route id.
    EXPECT_EQ(w.backend.departureRequests.back(), QStringLiteral("s1:r2"));
    w.backend.departures.send(departuresOf("r2", now));
    w.scheduler.runUntilIdle();
    ASSERT_NE(row.departure(), nullptr);
    EXPECT_EQ(row.departure()->departureId, QStringLiteral("d0")) << "only the first departure shows";

    // The next three checks run before the scheduler does: the filter moves, the old departure
    // goes and the request for r3 is sent within this call.
    row.doFocusOnRoute(1);
    EXPECT_EQ(row.activeFilter(), 1);
    EXPECT_EQ(row.departure(), nullptr);
    EXPECT_EQ(w.backend.departureRequests.back(), QStringLiteral("s1:r3"));
    const auto& store = *w.manager.favouritePOIItemsStore.get()[0];
    EXPECT_EQ(idsOf(store.selectedRoutesFilters.get()), std::vector<QString>{QStringLiteral("r2")})
        << "the saved filter stays";
    // The same departures source answers whichever request came last, so the route in the answer
    // has to match the chip chosen above.
    w.backend.departures.send(departuresOf("r3", now, 1));
    w.scheduler.runUntilIdle();
    ASSERT_NE(row.departure(), nullptr);
    // The upper-case name shows that it comes from the departures answer; the stop details name
    // the route in lower case.
    EXPECT_EQ(row.departure()->routeName(), QStringLiteral("R3"));
}

TEST(FavouriteStopRow, WithoutChosenRoutesEveryRouteIsAChipAndNoRouteMeansNoChips) {
    FavouritesWorld w;
    // Both entries have order 1, and the equal values leave them in document order: Bus at index
    // 0, Ferry at index 1.
    w.load(R"([{"label":"Bus","type":"public-transport","order":1,"stopId":"s1","routes":[]},
               {"label":"Ferry","type":"public-transport","order":1,"stopId":"s2","routes":[]}])");
    w.backend.details[QStringLiteral("s1")].send(stopDetails("s1", "Bus stop", {"r1", "r2"}));
    w.backend.details[QStringLiteral("s2")].send(stopDetails("s2", "Ferry", {}));
    w.scheduler.runUntilIdle();
    FavouriteStopRowController first;
    first.setManager(&w.manager);
    first.setIndex(0);
    EXPECT_EQ(first.chips().size(), 2);
    FavouriteStopRowController second;
    second.setManager(&w.manager);
    second.setIndex(1);
    EXPECT_TRUE(second.chips().isEmpty());
    // No departures have been sent in this test, so a true value here does not mean that any have
    // loaded.
    EXPECT_TRUE(second.hasDepartures());
    second.doFocusOnRoute(0); // no chip: nothing happens
    EXPECT_EQ(second.activeFilter(), 0);
}

} // namespace
} // namespace orvel::testing
