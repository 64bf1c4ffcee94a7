/*
 * Checks how a planned journey becomes what the result list, the trip chain and the detail page
 * show. Most tests build a Journey from fixture legs, change a field or two, wrap it in a
 * JourneyListItem with the known routes and disruptions, and read back keys, texts and flags. Leg
 * items and chain pills are also built directly, to try combinations one at a time. Many expected
 * texts are put together from the same localized strings and duration formatter as the app uses,
 * so those checks hold how a text is composed and not its translated words.
 */
#include "PlannerFixtures.h"

#include "app/common/DurationFormatter.h"
#include "app/common/LocalizedString.h"
#include "planner/JourneyDetailItem.h"
#include "planner/JourneyListItem.h"
#include "app/kit/OrvelImages.h"
#include "planner/JourneySearchVocabulary.h"
#include "platform/foundation/Text.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {
using T = JourneyTransportType;
using L = JourneyLegType;

// Ids are taken as given, so a test can pass repeated or unknown ones. The description is fixed,
// which is why the leg titles below expect "To City".
JourneyDeparture departure(QString routeId, std::vector<QString> disruptions = {},
                           std::optional<QString> area = std::nullopt,
                           std::optional<QString> direction = std::nullopt) {
    JourneyDeparture d;
    d.routeId = std::move(routeId);
    d.disruptionIds = std::move(disruptions);
    d.departureArea = std::move(area);
    d.routeDescription = std::move(direction);
    d.departureDescription = QStringLiteral("To City");
    return d;
}

Route route(QString id, QString name) {
    return Route{std::move(id), std::move(name), QStringLiteral("#FF0000"), false};
}
} // namespace

TEST(JourneyVocabulary, SortRawValuesAreExactAndDateKindsListDepartFirst) {
    // Matching is exact: another letter case, the enumerator's own name and the empty string all
    // give no value and do not fall back to a default sort.
    EXPECT_EQ(sortTypeFromRaw(u"time"), SortType::sortByFastest);
    EXPECT_EQ(sortTypeFromRaw(u"safety"), SortType::sortBySafest);
    EXPECT_EQ(sortTypeFromRaw(u"flat"), SortType::sortByLeastEffort);
    for (QStringView other : {u"Time", u"FLAT", u"sortByFastest", u""})
        EXPECT_FALSE(sortTypeFromRaw(other).has_value()) << other.toString().toStdString();
    EXPECT_EQ(allDateSelectionTypes(),
              (std::vector<DateSelectionType>{DateSelectionType::departAt, DateSelectionType::arriveBy}));
}

// Every route condition's badge draws its icon.
TEST(JourneyVocabulary, EveryRouteConditionHasArt) {
    // The conditions are listed by hand, so a new one is checked only once it is added here.
    for (RouteCondition condition : {RouteCondition::possibleDelays, RouteCondition::leastEffort,
                                     RouteCondition::leastCongested, RouteCondition::fastest})
        EXPECT_TRUE(kit::OrvelImages::hasArt(iconName(condition))) << iconName(condition).toStdString();
}

// Two keys are compared: id() starts with the order index, while idWithNoOrderIndex() leaves it
// out and so stays the same when a trip moves within the list.
TEST(JourneyListItem, KeysUseUtcAndTheOrderIndexOnlyInTheFirstKey) {
    Journey j =
        journey(T::publicTransport, 15, 31, {leg(L::walk, 60), leg(L::bus, 1000), leg(L::walk, 800)}, 2);
    j.durationSec = 1860;
    // Shown in Melbourne, keyed in UTC.
    j.departingTime.timeZone = QTimeZone("Australia/Melbourne");
    const JourneyListItem item(j, {}, {});
    // The parts are the order index 2, the transport type, 1860 seconds (31 minutes), 3 legs, then
    // departure and arrival. Both times are written in UTC, so the zone they are shown in does not
    // change the key.
    EXPECT_EQ(
        item.id(),
        QStringLiteral("2_public_transport_1860_3_2023-05-01 08:15:00 +0000_2023-05-01 08:46:00 +0000"));
    EXPECT_EQ(item.idWithNoOrderIndex(),
              QStringLiteral("public_transport_1860_3_2023-05-01 08:15:00 +0000_2023-05-01 08:46:00 +0000"));
    // Each time is shown in its own zone. Melbourne is ten hours ahead of UTC in May, so 08:15
    // reads 6:15pm, while the arrival, whose zone was not changed, still reads 8:46am.
    EXPECT_EQ(item.departingTime.get(), QStringLiteral("6:15pm"));
    EXPECT_EQ(item.arrivingTime.get(), QStringLiteral("8:46am"));

    Journey other = j;
    other.orderIndex = 5;
    const JourneyListItem twin(other, {}, {});
    EXPECT_NE(twin.id(), item.id());
    EXPECT_EQ(twin.idWithNoOrderIndex(), item.idWithNoOrderIndex());

    // A trip without legs is still valid: it has an empty chain, no conditions and a leg count of
    // 0 in its key.
    Journey empty = journey(T::walk, 0, 1);
    empty.legs.clear();
    const JourneyListItem bare(empty, {}, {});
    EXPECT_TRUE(bare.journeyTripChain.get().empty());
    EXPECT_TRUE(bare.routeConditions.get().empty());
    EXPECT_TRUE(bare.idWithNoOrderIndex().startsWith(QStringLiteral("walk_60_0_")));
}

TEST(JourneyListItem, MinutesRoundHalfAwayFromZeroWithAFloorOfOne) {
    // 89 s is 1.48 minutes and gives 1, while 90 s is 1.5 and gives 2. 150 s is 2.5 and gives 3,
    // where rounding half to even would give 2. Zero and negative durations are lifted to 1.
    const std::vector<std::pair<qint64, qint64>> cases{{-30, 1}, {0, 1},  {1, 1},   {59, 1},   {60, 1},
                                                       {89, 1},  {90, 2}, {150, 3}, {3570, 60}};
    for (const auto& [seconds, minutes] : cases) {
        EXPECT_EQ(wholeMinutes(seconds), minutes) << seconds;
        Journey j = journey(T::walk, 0, 1);
        j.durationSec = seconds;
        EXPECT_EQ(JourneyListItem(j, {}, {}).duration.get(), DurationFormatter::formatAsHoursMins(minutes))
            << seconds;
    }
}

TEST(JourneyListItem, LegsGetTheirRouteDisruptionsAndTheTripsElevationAndOneDelayBadge) {
    Disruption d1{QStringLiteral("d1"), QStringLiteral("Works"), std::nullopt, std::nullopt};
    Disruption d2{QStringLiteral("d2"), std::nullopt, std::nullopt, std::nullopt};
    // The bus names d2 twice and must list it once. The train's route and disruption are not among
    // those handed in, so it keeps neither, yet its leg stays in the chain.
    Journey j = journey(
        T::publicTransport, 0, 60,
        {leg(L::walk, 120),
         leg(L::bus, 1200, departure(QStringLiteral("r1"), {QStringLiteral("d2"), QStringLiteral("d2")})),
         leg(L::train, 1200, departure(QStringLiteral("missing"), {QStringLiteral("unknown")}))});
    j.ascent = 12;
    j.descent = 7;
    const JourneyListItem item(j, {route(QStringLiteral("r1"), QStringLiteral("220"))}, {d1, d2});
    // One badge stands for the whole trip, however many disruption ids its legs carry.
    EXPECT_EQ(item.routeConditions.get(), std::vector<RouteCondition>{RouteCondition::possibleDelays});
    const auto& chain = item.journeyTripChain.get();
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_FALSE(chain[0].route.has_value());
    ASSERT_TRUE(chain[1].route.has_value());
    EXPECT_EQ(chain[1].route->name, QStringLiteral("220"));
    ASSERT_EQ(chain[1].disruptions.size(), 1u);
    EXPECT_EQ(chain[1].disruptions[0].id, QStringLiteral("d2"));
    EXPECT_FALSE(chain[2].route.has_value());
    EXPECT_TRUE(chain[2].disruptions.empty());
    // The climb and descent are known for the trip as a whole, so each leg item carries the same
    // two figures, the walk and the rides alike.
    for (const auto& legItem : chain) {
        EXPECT_EQ(legItem.upElevation, 12);
        EXPECT_EQ(legItem.downElevation, 7);
    }
}

TEST(JourneyLegItem, TextsByModeRouteAndDeparture) {
    const QString forText = LocalizedString::Shared::for_();
    // An absent title or subtitle means that the leg has no such text. That differs from a text
    // that is present but empty, which the train case expects.
    struct Case {
        const char* name;
        JourneyLeg leg;
        std::optional<Route> route;
        std::optional<QString> title;
        std::optional<QString> subtitle;
    };
    // 45 seconds is shown as 1 minute. Of the two steps only the last, where the walk ends, is
    // named in the subtitle.
    JourneyLeg walkWithSteps = leg(L::walk, 45);
    walkWithSteps.steps = {{QStringLiteral("First St"), {}}, {QStringLiteral("Last St"), {}}};
    const Route r = route(QStringLiteral("r1"), QStringLiteral("96"));
    const std::vector<Case> cases{
        {"bus with area and direction",
         leg(L::bus, 600,
             departure(QStringLiteral("r1"), {}, QStringLiteral("Stop A"), QStringLiteral("North"))),
         r, QStringLiteral("To City"), QStringLiteral("Stop A • North")},
        {"ferry like a train",
         leg(L::ferry, 600, departure(QStringLiteral("r1"), {}, QStringLiteral("Pier"))), r,
         QStringLiteral("To City"), QStringLiteral("Pier")},
        {"train without area or direction: present and empty",
         leg(L::train, 600, departure(QStringLiteral("r1"))), r, QStringLiteral("To City"),
         QString(QLatin1String(""))},
        {"bus without a matched route: no texts", leg(L::bus, 600, departure(QStringLiteral("r9"))),
         std::nullopt, std::nullopt, std::nullopt},
        {"walk without steps: no subtitle", leg(L::walk, 600), std::nullopt,
         capitalized(title(L::walk)) + u' ' + forText + u' ' + DurationFormatter::formatAsHoursMins(10),
         std::nullopt},
        {"walk with steps names the last", walkWithSteps, std::nullopt,
         capitalized(title(L::walk)) + u' ' + forText + u' ' + DurationFormatter::formatAsHoursMins(1),
         capitalized(LocalizedString::Shared::to()) + QStringLiteral(" Last St")},
    };
    // For a ride the title is the departure's description, and the subtitle joins area and
    // direction with a bullet, or shows the area alone when there is no direction. Without a
    // matched route a bus gets neither text, even though its departure has a description.
    for (const Case& c : cases) {
        const auto item = JourneyTripChainLegItem::make(3, c.leg, c.route, {}, 1, 2);
        EXPECT_EQ(item.title, c.title) << c.name;
        EXPECT_EQ(item.subtitle, c.subtitle) << c.name;
        // QString's == treats null and empty as equal, so the comparison above cannot tell them
        // apart. This one requires a subtitle that is present to be non-null.
        EXPECT_EQ(item.subtitle.has_value() && item.subtitle->isNull(), false) << c.name;
    }
    // The spoken title names the route and the mode before the description. The two spaces after
    // the comma belong to the exact text.
    const auto bus = JourneyTripChainLegItem::make(0, cases[0].leg, r, {}, std::nullopt, std::nullopt);
    EXPECT_EQ(bus.accessibilityTitle, LocalizedString::Journey::take_the() + QStringLiteral(" 96 ") +
                                          capitalized(title(L::bus)) + QStringLiteral(",  To City"));
    EXPECT_EQ(JourneyTripChainLegItem::make(1, leg(L::cycle, 45), std::nullopt, {}, {}, {}).durationMins, 1);
}

TEST(JourneyTripChain, PillSettingsAndNumbers) {
    const Route r = route(QStringLiteral("r1"), QStringLiteral("96"));
    std::vector<JourneyTripChainLegItem> chain{
        JourneyTripChainLegItem::make(0, leg(L::walk, 300), std::nullopt, {}, {}, {}),
        JourneyTripChainLegItem::make(1, leg(L::bus, 900, departure(QStringLiteral("r1"))), r, {}, {}, {}),
        JourneyTripChainLegItem::make(2, leg(L::ferry, 900, departure(QStringLiteral("r1"))), r, {}, {}, {}),
        JourneyTripChainLegItem::make(3, leg(L::train, 900, departure(QStringLiteral("r2"))), std::nullopt,
                                      {}, {}, {}),
    };
    struct Expect {
        bool next, route, minutes;
    };
    // In order: walk, bus, ferry, train. The last leg alone has no next. The ferry has a matched
    // route just as the bus does, but only the bus shows it. Minutes appear on the walk and not on
    // the rides.
    const std::vector<Expect> expected{
        {true, false, true}, {true, true, false}, {true, false, false}, {false, false, false}};
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const auto config = viewConfigForItem(chain, i);
        EXPECT_EQ(config.hasNextTripChain, expected[i].next) << i;
        EXPECT_EQ(config.displayPTRoute, expected[i].route) << i;
        EXPECT_EQ(config.displayTripDuration, expected[i].minutes) << i;
    }
    // A trip of one leg shows no minutes.
    EXPECT_FALSE(viewConfigForItem({chain[0]}, 0).displayTripDuration);

    // The leg lasts 300 s, so without a distance, or with a distance of zero, the number is its 5
    // minutes. 999.6 m rounds up to 1000 and still reads in metres, while 1234 m turns to
    // kilometres with one decimal.
    for (const auto& [meters, text] : std::vector<std::pair<std::optional<double>, QString>>{
             {std::nullopt, "5"}, {0.0, "5"}, {850.0, "850m"}, {999.6, "1000m"}, {1234.0, "1.2km"}})
        EXPECT_EQ(tripChainNumber(chain[0], meters), text);
    // This train has no matched route, and nothing but the joining word is expected in its label.
    EXPECT_EQ(tripChainAccessibilityLabel(chain[3], true),
              QStringLiteral(", ") + LocalizedString::Shared::then());
}

TEST(JourneyResultRow, ChainPillsShowEachLegsMinutesNeverTheTripsDistance) {
    Journey j =
        journey(T::publicTransport, 0, 20,
                {leg(L::walk, 300), leg(L::bus, 600, departure(QStringLiteral("r1"))), leg(L::walk, 180)});
    // Set so that a leak would show: if the trip's distance reached the pills, a walk would no
    // longer read as 5 or 3 minutes.
    j.distanceMeters = 2300;
    const JourneyListItem row(j, {route(QStringLiteral("r1"), QStringLiteral("96"))}, {});
    const QVariantList pills = row.tripChain();
    ASSERT_EQ(pills.size(), 3);
    struct Expect {
        QString number;
        bool shows;
    };
    // The bus pill still carries its number, 10. What hides it is the separate showsNumber flag.
    const std::vector<Expect> expected{{"5", true}, {"10", false}, {"3", true}};
    for (int i = 0; i < 3; ++i) {
        const QVariantMap pill = pills[i].toMap();
        EXPECT_FALSE(pill.value("isCount").toBool()) << i;
        EXPECT_EQ(pill.value("number").toString(), expected[std::size_t(i)].number) << i;
        EXPECT_EQ(pill.value("showsNumber").toBool(), expected[std::size_t(i)].shows) << i;
        EXPECT_TRUE(pill.value("accessibilityValue").toString().isEmpty()) << i;
    }
    EXPECT_EQ(pills[1].toMap().value("routeName").toString(), QStringLiteral("96"));
}

// The count takes up one of the allowed slots. With 7 legs and room for 6, five legs are drawn and
// the sixth slot says "+2"; with room for 2, one leg is drawn and the rest become "+6".
TEST(JourneyTripChain, ALongerChainEndsInASilentCountThatThePillBeforeItSpeaks) {
    std::vector<JourneyTripChainLegItem> legs;
    for (int i = 0; i < 7; ++i)
        legs.push_back(
            JourneyTripChainLegItem::make(i, leg(i % 2 ? L::bus : L::walk, 60), std::nullopt, {}, {}, {}));
    // An empty count means that the whole chain fits and no slot is given to a count, as with room
    // for 7 or 8.
    struct Case {
        std::size_t max;
        int slotCount;
        QString count;
    };
    for (const Case& c :
         std::vector<Case>{{7, 7, ""}, {8, 7, ""}, {6, 6, "+2"}, {5, 5, "+3"}, {2, 2, "+6"}}) {
        const QVariantList shown = tripChainPills(legs, c.max);
        ASSERT_EQ(shown.size(), c.slotCount) << c.max;
        for (int i = 0; i < c.slotCount; ++i) {
            const QVariantMap slot = shown[i].toMap();
            const bool last = i == c.slotCount - 1;
            const bool isCount = !c.count.isEmpty() && last;
            EXPECT_EQ(slot.value("isCount").toBool(), isCount) << c.max << " " << i;
            // The count slot has no label of its own, so the checks meant for leg pills are
            // skipped for it.
            if (isCount) {
                EXPECT_EQ(slot.value("countText").toString(), c.count);
                EXPECT_FALSE(slot.contains("accessibilityLabel"));
                continue;
            }
            // Only the pill right before the count carries the count as its spoken value.
            const bool beforeCount = !c.count.isEmpty() && i == c.slotCount - 2;
            EXPECT_EQ(slot.value("accessibilityValue").toString(),
                      beforeCount ? QStringLiteral(", ") + c.count : QString())
                << c.max << " " << i;
            // Whether a pill has a next one is judged against all 7 legs and not the shown ones,
            // so the last pill before a count still has a next.
            EXPECT_EQ(slot.value("hasNext").toBool(), i < 6) << c.max << " " << i;
        }
    }
    EXPECT_TRUE(tripChainPills({}, 5).isEmpty());
}

TEST(JourneyResultRow, TagDistanceElevationAndHeight) {
    struct Case {
        std::optional<QString> routeId;
        QString tag;
    };
    // The tag opens with the tail of the route id: "route-ab" gives "ab", a short "x" stays whole
    // and a missing id leaves that part empty. 1800 is the trip's 30 minutes in seconds.
    for (const Case& c : std::vector<Case>{{std::nullopt, "|1800|1"},
                                           {QStringLiteral("x"), "x|1800|1"},
                                           {QStringLiteral("route-ab"), "ab|1800|1"}}) {
        Journey j = journey(T::walk, 0, 30);
        j.routeId = c.routeId;
        EXPECT_EQ(JourneyListItem(j, {}, {}).referenceTag(), c.tag);
    }
    // Distances that are zero, negative or not a number give no text. NaN fails every ordered
    // comparison, so a guard that only looked for values at or below zero would let it through.
    for (const auto& [meters, text] : std::vector<std::pair<double, QString>>{
             {0, ""}, {-3, ""}, {std::nan(""), ""}, {850, "850m"}, {12345, "12.3km"}}) {
        Journey bike = journey(T::cycle, 0, 30);
        bike.distanceMeters = meters;
        EXPECT_EQ(JourneyListItem(bike, {}, {}).distanceText(), text) << meters;
    }
    // The same 850 m that a cycle trip shows as text is left out for a walk, which has the
    // external link.
    Journey walk = journey(T::walk, 0, 30);
    walk.distanceMeters = 850;
    const JourneyListItem walking(walk, {}, {});
    EXPECT_TRUE(walking.showsExternalLink());
    EXPECT_TRUE(walking.distanceText().isEmpty());

    // A negative climb hides the elevation even though the descent is a usable 20.
    Journey bike = journey(T::cycle, 0, 30);
    bike.ascent = -1;
    bike.descent = 20;
    EXPECT_FALSE(JourneyListItem(bike, {}, {}).showsElevation());
    bike.ascent = 1234;
    JourneyListItem climbing(bike, {}, {});
    EXPECT_TRUE(climbing.showsElevation());
    // Whole units: 1234 m of climb reads as kilometres without decimals, 20 m as metres.
    EXPECT_EQ(climbing.ascentText(), QStringLiteral("1km"));
    EXPECT_EQ(climbing.descentText(), QStringLiteral("20m"));
    EXPECT_EQ(climbing.rowHeight(), 85);
    // The condition is set on the finished item, so the height must be worked out when asked for
    // and not stored at construction. Having a condition raises it by 15, from 85 to 100.
    climbing.routeConditions = {RouteCondition::fastest};
    EXPECT_EQ(climbing.rowHeight(), 100);
}

// The detail item copies the row's values when it is built. The row's condition is changed
// afterwards to show that the copy keeps the earlier one.
TEST(JourneyDetailItem, ASnapshotOfTheRowWithTheTwoEnds) {
    Journey mixed = journey(T::cycle, 0, 80, {leg(L::cycle, 600), leg(L::train, 1200)});
    mixed.directions = {};
    mixed.ascent = 40;
    JourneyListItem row(mixed, {}, {});
    row.routeConditions = {RouteCondition::fastest};
    const JourneyDetailItem item(row, place("a", 1, 2), place("b", 3, 4));
    row.routeConditions = {RouteCondition::leastEffort};
    EXPECT_EQ(item.routeConditions, std::vector<RouteCondition>{RouteCondition::fastest});
    EXPECT_TRUE(item.isCycleJourney);
    // The train leg makes this a cycle journey that is not only cycling. The walking trip below is
    // neither.
    EXPECT_FALSE(item.isOnlyCycleJourney);
    // The journey was given no route id here, and the detail item holds that as an empty string.
    EXPECT_TRUE(item.routeId.isEmpty());
    // Emptied directions arrive as a list that is present with nothing in it, not as an absent
    // one. The assertion ends the test before the optional is dereferenced without a value.
    ASSERT_TRUE(item.directions.has_value());
    EXPECT_TRUE(item.directions->empty());
    EXPECT_EQ(item.durationInMins, row.duration.get());
    EXPECT_EQ(item.ascentValue, 40);
    EXPECT_EQ(item.journeyTripChain.size(), 2u);

    const JourneyDetailItem walking(JourneyListItem(journey(T::walk, 0, 10), {}, {}), place("a", 1, 2),
                                    place("b", 3, 4));
    EXPECT_FALSE(walking.isCycleJourney);
    EXPECT_FALSE(walking.isOnlyCycleJourney);
}
