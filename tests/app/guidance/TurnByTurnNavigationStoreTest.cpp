/*
 * Drives a guided trip on virtual time and checks what its store publishes: the start texts,
 * breadcrumb batches, rerouting, speech and the rows of the trip card. Apart from the bearing
 * check at the end, the tests build a GuidanceWorld, start a trip in it and then act through
 * position and counter subjects, setters and the scheduler. Breadcrumbs and timed hand-offs come
 * about only as the virtual clock is advanced. Where a reroute gets an answer, the test completes
 * the captured request by hand and runs the scheduler before it looks at the outcome. The row
 * tests count the model's signals as well as reading its contents.
 */
#include "GuidanceFixtures.h"

#include "app/common/DurationFormatter.h"
#include "app/common/LocalizedString.h"
#include "app/kit/OrvelColors.h"
#include "guidance/OrvelSpeech.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testing;

namespace {

// Only step 0 is altered, because the start texts are taken from the first step's remaining
// values. An empty optional stands for a value that is not known.
std::shared_ptr<JourneyDetailItem> tripWithFirstStep(std::optional<double> distance,
                                                     std::optional<qint64> time) {
    auto trip = straightTrip(kStart, 2, 100);
    (*trip->directions)[0].remaining.distanceMeters = distance;
    (*trip->directions)[0].remaining.timeInSec = time;
    return trip;
}

// The trip card's rows as read through the model's role: a step by its instruction, the origin
// and destination rows by their kind.
QStringList stepRowNames(const GuidanceStepRows& rows) {
    QStringList names;
    for (int i = 0; i < rows.rowCount(); ++i) {
        const QVariantMap row = rows.data(rows.index(i), GuidanceStepRows::RowRole).toMap();
        const QString kind = row[QStringLiteral("kind")].toString();
        // Steps are told apart by title, since they all share one kind; the two end rows give
        // their kind instead, so a list reads like "origin", "Step 0", "destination".
        names.append(kind == QStringLiteral("manoeuvre") ? row[QStringLiteral("title")].toString() : kind);
    }
    return names;
}

// Every change signal of the trip card's rows.
struct StepRowSignals {
    // Counting begins at construction, so create this after the trip has started; otherwise the
    // rows' first filling would be counted too.
    explicit StepRowSignals(GuidanceStepRows* rows)
        : removed(rows, &QAbstractItemModel::rowsRemoved)
        , inserted(rows, &QAbstractItemModel::rowsInserted)
        , reset(rows, &QAbstractItemModel::modelReset)
        , changed(rows, &QAbstractItemModel::dataChanged)
        , layout(rows, &QAbstractItemModel::layoutChanged) {}
    void clear() {
        for (QSignalSpy* spy : {&removed, &inserted, &reset, &changed, &layout})
            spy->clear();
    }
    // Comparing this sum with 1 shows that the expected signal came and that none of the other
    // watched signals came with it.
    int total() const {
        return int(removed.size() + inserted.size() + reset.size() + changed.size() + layout.size());
    }
    QSignalSpy removed;
    QSignalSpy inserted;
    QSignalSpy reset;
    QSignalSpy changed;
    QSignalSpy layout;
};

} // namespace

TEST(GuidanceStore, StartTextsFromTheFirstStep) {
    const QString minute = LocalizedString::lookup("remain_time_unit_minute");
    const QString km = LocalizedString::lookup("unit_km");
    const QString m = LocalizedString::lookup("unit_m");
    struct Case {
        const char* name;
        std::optional<double> distance;
        std::optional<qint64> time;
        QString remainTime;
        QString remainDistance;
        QString unit;
        QString arrival;
    };
    // The unit is chosen before rounding: 999.6 m is shown as "1000" in metres, while exactly 1000
    // m becomes "1.0" km. Times under a minute, or unknown, still show one minute, but the arrival
    // time uses the real seconds: from a 9:00 clock, 59 s stays at 9:00am and 60 s gives 9:01am.
    const std::vector<Case> cases{
        {"59 s is a minute", 500, 59, "1" + minute, "500", m, "9:00am"},
        {"60 s", 999.6, 60, DurationFormatter::convertToHM(60), "1000", m, "9:01am"},
        {"1000 m", 1000, 3600, DurationFormatter::convertToHM(3600), "1.0", km, "10:00am"},
        {"nothing known", std::nullopt, std::nullopt, "1" + minute, "0", m, "9:00am"},
    };
    for (const Case& c : cases) {
        GuidanceWorld w;
        w.start(tripWithFirstStep(c.distance, c.time));
        EXPECT_EQ(w.store->remainTime.get(), c.remainTime) << c.name;
        EXPECT_EQ(w.store->remainDistance.get(), c.remainDistance) << c.name;
        EXPECT_EQ(w.store->remainDistanceLbl.get(), c.unit) << c.name;
        EXPECT_EQ(w.store->arrivalTime.get(), c.arrival) << c.name;
    }
}

// A null trip is a legal start: the optionals stay empty, the flat point list has no entries and
// the route preference falls back to the fastest.
TEST(GuidanceStore, WithoutATripThereAreNoStepsOrLines) {
    GuidanceWorld w;
    w.start(nullptr);
    EXPECT_FALSE(w.store->directions.get());
    EXPECT_FALSE(w.store->poylineRoutes.get());
    EXPECT_TRUE(w.store->polyLineRoutePointFlat.get().empty());
    EXPECT_EQ(w.store->sortType, SortType::sortByFastest);
}

// A step's length is the drop in remaining distance from the step before it: 5000 - 4200 = 800 for
// step 1 and 4200 - 4200 = 0 for step 2. Step 0 has no predecessor, so its length is measured from
// the rider's position.
TEST(GuidanceStore, StepLengthsAndTheFirstStepOnlyWithAKnownPosition) {
    auto trip = straightTrip(kStart, 3, 100);
    (*trip->directions)[0].remaining.distanceMeters = 5000;
    (*trip->directions)[1].remaining.distanceMeters = 4200;
    (*trip->directions)[2].remaining.distanceMeters = 4200;
    GuidanceWorld w;
    w.start(trip);
    const auto& steps = *w.store->directions.get();
    EXPECT_EQ(steps[1].distanceForward, 800);
    EXPECT_EQ(steps[1].distanceForwardString, "800 " + LocalizedString::lookup("unit_m"));
    EXPECT_EQ(steps[2].distanceForward, 0);
    // No position yet: no distance, rather than one from latitude 0, longitude 0.
    EXPECT_EQ(steps[0].distanceForwardString, QString());

    GuidanceWorld placed;
    // The position has to be sent before the start, because step 0's distance is checked straight
    // after it, with no further update.
    placed.location.location.send(offset(kStart, -50, 0));
    placed.start(straightTrip(kStart, 3, 100));
    EXPECT_NEAR((*placed.store->directions.get())[0].distanceForward, 50, 0.5);
}

TEST(GuidanceStore, BreadcrumbsEveryIntervalAndHandOffsEvenWhenEmpty) {
    // One breadcrumb every 5 s gives 60 / 5 = 12 in the minute between two hand-offs.
    GuidanceWorld w(
        GuidanceSettingsSource{LaunchConfiguration::TurnByTurn{.positionRecordingIntervalSec = 5}, {}, 14});
    w.start(straightTrip(kStart, 3, 100));
    w.scheduler.advanceBy(60s);
    ASSERT_EQ(w.handedOff.size(), 1u);
    // Before any position there is no current step: nothing recorded, the hand-off still happens.
    EXPECT_TRUE(w.handedOff[0].locations.empty());
    // Recording needs both a current step and a position, so both are supplied before the second
    // minute begins.
    w.store->setUserDirection(0, 10);
    w.location.location.send(kStart);
    w.scheduler.advanceBy(60s);
    ASSERT_EQ(w.handedOff.size(), 2u);
    // Twelve breadcrumbs in the minute; the one recorded at the hand-off instant may go either way.
    EXPECT_GE(w.handedOff[1].locations.size(), 11u);
    // Adding the batch still open to the one handed over makes 12 whichever of recording and
    // hand-off runs first at the 60 s mark.
    EXPECT_EQ(w.handedOff[1].locations.size() + w.store->locationBatch.locations.size(), 12u);
    EXPECT_EQ(w.handedOff[1].mainRouteId, QStringLiteral("main-1"));
    EXPECT_EQ(w.handedOff[1].routeId, QStringLiteral("route-1"));
}

TEST(GuidanceStore, StoppingHandsOverWhatWasGatheredSinceTheLastHandOff) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 3, 100));
    w.store->setUserDirection(0, 10);
    w.location.location.send(kStart);
    // With the default settings a breadcrumb is recorded every 15 s, so 45 s yields three and ends
    // before a timed hand-off is due.
    w.scheduler.advanceBy(45s);
    EXPECT_TRUE(w.handedOff.empty());
    w.store->stopTracking();
    ASSERT_EQ(w.handedOff.size(), 1u);
    EXPECT_EQ(w.handedOff[0].locations.size(), 3u);
    // A second stop finds nothing new to hand over, and the two minutes after it show that neither
    // recording nor timed hand-offs go on once tracking has stopped.
    w.store->stopTracking();
    w.scheduler.advanceBy(120s);
    EXPECT_EQ(w.handedOff.size(), 1u);
    EXPECT_EQ(w.store->rerouteIndex, 0);
}

// Only 30 s pass here, so the single hand-off is caused by the changed main route and not by the
// minute timer. The breadcrumb at 15 s goes out under "main-1"; the one at 30 s opens the batch
// for "main-2".
TEST(GuidanceStore, AnotherMainRouteStartsANewBatchAfterHandingOverTheOldOne) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 3, 100));
    w.store->setUserDirection(0, 10);
    w.location.location.send(kStart);
    w.scheduler.advanceBy(15s);
    w.userStore.mainRouteId = QStringLiteral("main-2");
    w.scheduler.advanceBy(15s);
    ASSERT_EQ(w.handedOff.size(), 1u);
    EXPECT_EQ(w.handedOff[0].mainRouteId, QStringLiteral("main-1"));
    EXPECT_EQ(w.store->locationBatch.mainRouteId, QStringLiteral("main-2"));
    EXPECT_EQ(w.store->locationBatch.locations.size(), 1u);
}

TEST(GuidanceStore, RerouteCounterStartsOneRequestAndReturnsToZero) {
    GuidanceWorld w;
    w.location.location.send(kStart);
    w.start(straightTrip(kStart, 3, 100));
    // While the first request is unanswered, higher counter values must not start others, or
    // several answers would compete to replace the trip.
    w.store->reRouteAction.send(1);
    w.store->reRouteAction.send(2);
    w.store->reRouteAction.send(3);
    ASSERT_EQ(w.journeys.requests.size(), 1u);
    EXPECT_TRUE(w.store->isRerouting.get());
    EXPECT_EQ(w.journeys.requests[0].transportTypes, QStringLiteral("bicycle"));
    EXPECT_EQ(w.journeys.requests[0].from.latitude, kStart.latitude);
    EXPECT_EQ(w.journeys.requests[0].from.speed, -1);
    // A failed answer must also clear the rerouting flag and set the counter back to 0, as
    // otherwise the next deviation could not ask again.
    w.journeys.requests[0].answer.complete(
        rx::Completion<AnyError>::failed(AnyError(APIError::badResponse())));
    w.scheduler.runPending();
    EXPECT_FALSE(w.store->isRerouting.get());
    EXPECT_EQ(w.store->reRouteAction.value(), 0);
    // Counting starts afresh after the reset, so a 1 leads to a second request.
    w.store->reRouteAction.send(1);
    EXPECT_EQ(w.journeys.requests.size(), 2u);
}

TEST(GuidanceStore, RerouteAsksForTheRoutePreferenceOfTheTripsBadges) {
    struct Case {
        std::vector<RouteCondition> conditions;
        SortType sent;
    };
    // Badges that name no special preference, or no badges at all, ask for the fastest route. When
    // least effort and least congested are both present, the safest route wins.
    const Case cases[] = {
        {{}, SortType::sortByFastest},
        {{RouteCondition::fastest, RouteCondition::possibleDelays}, SortType::sortByFastest},
        {{RouteCondition::leastEffort}, SortType::sortByLeastEffort},
        {{RouteCondition::leastCongested}, SortType::sortBySafest},
        {{RouteCondition::leastEffort, RouteCondition::leastCongested}, SortType::sortBySafest},
    };
    for (const Case& c : cases) {
        GuidanceWorld w;
        w.location.location.send(kStart);
        auto trip = straightTrip(kStart, 3, 100);
        trip->routeConditions = c.conditions;
        w.start(trip);
        w.store->reRouteAction.send(1);
        ASSERT_EQ(w.journeys.requests.size(), 1u);
        EXPECT_EQ(w.journeys.requests[0].sortType, c.sent) << c.conditions.size();
    }
}

// With no position there is no starting point to ask from. The flag and the counter are checked
// without running the scheduler, so the attempt has to end within the send itself.
TEST(GuidanceStore, RerouteWithoutAPositionEndsAtOnce) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 3, 100));
    w.store->reRouteAction.send(1);
    EXPECT_TRUE(w.journeys.requests.empty());
    EXPECT_FALSE(w.store->isRerouting.get());
    EXPECT_EQ(w.store->reRouteAction.value(), 0);
}

TEST(GuidanceStore, RerouteTakesTheFirstJourneyOfTheTripsKindAndRecordsIt) {
    GuidanceWorld w;
    // Set before the start, because the colours of the first trip's lines are checked as well as
    // those of the new one.
    w.dark = true;
    const Coordinate off = offset(kStart, 50, 40);
    w.location.location.send(off);
    w.start(straightTrip(kStart, 3, 100));
    w.store->setUserDirection(1, 40);
    // A value other than 0, so that the later check proves the reroute put it back.
    w.store->passedPoint = 1;
    // Copied now, because the reroute replaces the published lines and moves the old ones to the
    // deprecated list.
    const auto oldRoutes = *w.store->poylineRoutes.get();
    w.store->reRouteAction.send(1);
    ASSERT_EQ(w.journeys.requests.size(), 1u);
    JourneyRoutes answer;
    // The walk comes first on purpose: taking simply the first journey of the answer would pick
    // "walk-1" instead of the cycling one.
    answer.journeys = {journeyOf(JourneyTransportType::walk, "walk-1", off),
                       journeyOf(JourneyTransportType::cycle, "cycle-2", off)};
    w.journeys.requests[0].answer.send(answer);
    w.journeys.requests[0].answer.complete(rx::Completion<AnyError>::finished());
    w.scheduler.runPending();
    EXPECT_EQ(w.store->journeyDetailItem.get()->routeId, QStringLiteral("cycle-2"));
    EXPECT_TRUE(w.store->isReroute.get());
    EXPECT_FALSE(w.store->isRerouting.get());
    EXPECT_EQ(w.store->passedPoint.get(), 0);
    EXPECT_EQ(w.store->deprecatedPolineRoutes.get().size(), oldRoutes.size());
    // Both trips' lines in the dark appearance's colour of their kind.
    const QColor darkCycle = kit::OrvelColors::routeColor(JourneyLegType::cycle).dark;
    // Guards the colour checks below, which would prove nothing if the light and dark colours were
    // equal.
    ASSERT_NE(darkCycle, kit::OrvelColors::routeColor(JourneyLegType::cycle).light);
    EXPECT_EQ(oldRoutes[0].lineColor, darkCycle);
    EXPECT_EQ((*w.store->poylineRoutes.get())[0].lineColor, darkCycle);
    EXPECT_EQ(w.store->userDirection.get()->instruction, QStringLiteral("Step 0"));
    EXPECT_EQ(w.store->rerouteIndex, 1);
    ASSERT_EQ(w.store->locationBatch.locations.size(), 1u);
    // The reroute breadcrumb carries the index before the reroute and the new route's id.
    EXPECT_EQ(w.store->locationBatch.routeId, QStringLiteral("cycle-2"));
    EXPECT_EQ(w.store->locationBatch.reRouteIndex, 0);
    EXPECT_EQ(w.store->reRouteAction.value(), 0);
}

TEST(GuidanceStore, AnAnswerWithoutAJourneyOfTheTripsKindKeepsTheTripAndRecordsNoReroute) {
    GuidanceWorld w;
    w.location.location.send(kStart);
    w.start(straightTrip(kStart, 3, 100));
    // Gives the store a current step, so an empty batch at the end means that no reroute was
    // recorded, not that recording was impossible.
    w.store->setUserDirection(0, 10);
    const auto trip = w.store->journeyDetailItem.get();
    w.store->reRouteAction.send(1);
    JourneyRoutes answer;
    answer.journeys = {journeyOf(JourneyTransportType::walk, "walk-1", kStart)};
    w.journeys.requests[0].answer.send(answer);
    w.journeys.requests[0].answer.complete(rx::Completion<AnyError>::finished());
    w.scheduler.runPending();
    // Compares the item itself, not its contents: the store must still hold the very same trip.
    EXPECT_EQ(w.store->journeyDetailItem.get(), trip);
    EXPECT_EQ(w.store->rerouteIndex, 0);
    EXPECT_TRUE(w.store->locationBatch.locations.empty());
    EXPECT_FALSE(w.store->isReroute.get());
    EXPECT_EQ(w.store->reRouteAction.value(), 0);
}

TEST(GuidanceStore, SoundSwitchStopsSpeechAndSilencesLaterAnnouncements) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 3, 100));
    // "a" is spoken at once and "b" waits behind it, so switching the sound off has both a running
    // text to stop and a queue to empty.
    w.store->orvelSpeech->textToSpeech("a", false, false);
    w.store->orvelSpeech->textToSpeech("b", false, false);
    w.store->toggleSound();
    EXPECT_FALSE(w.store->isPlaySoundOpen.get());
    EXPECT_TRUE(w.store->orvelSpeech->speechTextList().isEmpty());
    EXPECT_FALSE(w.speaker->isSpeaking());
    w.store->orvelSpeech->textToSpeech("c", false, false);
    // "b" was dropped from the queue and "c" was refused while the sound was off. Neither is
    // caught up on later, as only "d" follows once it is on again.
    EXPECT_EQ(w.spokenTexts(), QStringList{"a"});
    w.store->toggleSound();
    w.store->orvelSpeech->textToSpeech("d", false, false);
    EXPECT_EQ(w.spokenTexts(), (QStringList{"a", "d"}));
}

TEST(GuidanceStepRows, PassedStepsLeaveFromTheTopAndStepsGoneBackToReturnThere) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 5, 100));
    GuidanceStepRows* rows = w.store->stepRows();
    // Checks the model's consistency on every signal and aborts the run on a violation, such as a
    // row count that does not match the announced rows.
    QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    StepRowSignals spies(rows);
    ASSERT_EQ(stepRowNames(*rows),
              (QStringList{"origin", "Step 0", "Step 1", "Step 2", "Step 3", "Step 4", "destination"}));
    struct Case {
        int passed;
        bool removes; // else inserts
        int count;    // rows taken from or put at the top
        QStringList after;
    };
    // Each case starts from the rows the previous one left. The origin row goes and returns with
    // step 0, so moving from 0 to 4 passed removes five rows, and passing the fifth step takes the
    // destination along with "Step 4".
    const std::vector<Case> cases{
        {1, true, 2, {"Step 1", "Step 2", "Step 3", "Step 4", "destination"}}, // with the origin row
        {3, true, 2, {"Step 3", "Step 4", "destination"}},
        {1, false, 2, {"Step 1", "Step 2", "Step 3", "Step 4", "destination"}},
        {0, false, 2, {"origin", "Step 0", "Step 1", "Step 2", "Step 3", "Step 4", "destination"}},
        {4, true, 5, {"Step 4", "destination"}},
        {5, true, 2, {}}, // every step behind: no rows at all
    };
    for (const Case& c : cases) {
        spies.clear();
        w.store->passedPoint = c.passed;
        QSignalSpy& spy = c.removes ? spies.removed : spies.inserted;
        ASSERT_EQ(spy.size(), 1) << c.passed;
        EXPECT_EQ(spies.total(), 1) << c.passed;
        // The signal's arguments are parent, first row and last row, so two rows at the top are
        // reported as 0 to 1.
        EXPECT_EQ(spy[0][1].toInt(), 0) << c.passed;
        EXPECT_EQ(spy[0][2].toInt(), c.count - 1) << c.passed;
        EXPECT_EQ(stepRowNames(*rows), c.after) << c.passed;
    }
}

TEST(GuidanceStepRows, AnUpdateThatLeavesTheRowsAsTheyAreSendsNothing) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 4, 100));
    w.store->passedPoint = 1;
    GuidanceStepRows* rows = w.store->stepRows();
    StepRowSignals spies(rows);
    const QStringList before = stepRowNames(*rows);
    // A position that passes no step, then the store's other state and the same values again.
    w.move(offset(kStart, 150, 30));
    // Confirms the move really passed no step; otherwise a removal signal would be justified and
    // the count below would mean something else.
    ASSERT_EQ(w.store->passedPoint.get(), 1);
    w.store->remainTime = QStringLiteral("7");
    w.store->isPlaySoundOpen = false;
    w.store->setUserDirection(2, 40);
    w.store->passedPoint = 1;
    w.store->journeyDetailItem = w.store->journeyDetailItem.get();
    // An equal list in new storage: the rows must be judged by their content, since the assignment
    // alone is no reason to signal.
    w.store->directions = std::optional<std::vector<Direction>>(w.store->directions.get());
    EXPECT_EQ(spies.total(), 0);
    EXPECT_EQ(stepRowNames(*rows), before);
}

// Two steps are passed before the reroute, so the new trip's full list, origin included, also
// shows that the passed count went back to 0. Views must see one reset, not a mix of removals and
// insertions.
TEST(GuidanceStepRows, ANewTripReplacesTheRowsInOneReset) {
    GuidanceWorld w;
    const Coordinate off = offset(kStart, 50, 40);
    w.location.location.send(off);
    w.start(straightTrip(kStart, 4, 100));
    w.store->passedPoint = 2;
    GuidanceStepRows* rows = w.store->stepRows();
    QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    StepRowSignals spies(rows);
    w.store->reRouteAction.send(1);
    JourneyRoutes answer;
    answer.journeys = {journeyOf(JourneyTransportType::cycle, "cycle-2", off)};
    w.journeys.requests[0].answer.send(answer);
    w.journeys.requests[0].answer.complete(rx::Completion<AnyError>::finished());
    w.scheduler.runPending();
    ASSERT_EQ(w.store->journeyDetailItem.get()->routeId, QStringLiteral("cycle-2"));
    EXPECT_EQ(spies.reset.size(), 1);
    EXPECT_EQ(spies.total(), 1);
    EXPECT_EQ(stepRowNames(*rows), (QStringList{"origin", "Step 0", "Step 1", "Step 2", "destination"}));
}

// Coordinates are latitude then longitude, and the result is in degrees clockwise from north
// within 0 to 360, so due west is 270 and not -90.
TEST(Bearing, CompassDirections) {
    EXPECT_NEAR(bearing(Coordinate{0, 0}, Coordinate{0, 1}), 90, 1e-9);
    EXPECT_NEAR(bearing(Coordinate{0, 0}, Coordinate{1, 0}), 0, 1e-9);
    EXPECT_NEAR(bearing(Coordinate{0, 0}, Coordinate{0, -1}), 270, 1e-9);
}
