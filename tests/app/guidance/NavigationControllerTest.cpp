#include "GuidanceFixtures.h"

#include "app/common/OrvelDateFormatters.h"
#include "guidance/OrvelSpeech.h"
#include "platform/foundation/DateFormatter.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testing;
using Controller = OrvelTbTNavigationController;

namespace {

Direction stepAt(double lat, double lon, std::optional<double> remaining = std::nullopt) {
    Direction d;
    d.lat = lat;
    d.lon = lon;
    d.remaining.distanceMeters = remaining;
    return d;
}

// A straight trip north from kStart with its step points at the given distances, the last one at
// the destination.
std::shared_ptr<JourneyDetailItem> tripWithStepsAt(const std::vector<double>& along) {
    auto trip = straightTrip(kStart, static_cast<int>(along.size()), 100);
    for (std::size_t i = 0; i < along.size(); ++i) {
        Direction& step = (*trip->directions)[i];
        const Coordinate point = offset(kStart, along[i], 0);
        step.lat = point.latitude;
        step.lon = point.longitude;
        step.remaining.distanceMeters = along.back() - along[i];
    }
    const Coordinate end = offset(kStart, along.back(), 0);
    trip->toDestination = std::make_shared<DestinationResult>(
        QStringLiteral("d1"), Geometry::fromPosition(end.latitude, end.longitude), QStringLiteral("Library"),
        QStringLiteral("1 Main St"), std::nullopt);
    return trip;
}

// A trip through `corners` (metres north and east of kStart), one step at each corner named
// `<prefix> <i>`, the last corner the destination, the route line through the corners.
std::shared_ptr<JourneyDetailItem> tripThrough(const std::vector<std::pair<double, double>>& corners,
                                               const QString& prefix, const QString& routeId) {
    auto trip =
        straightTrip(kStart, static_cast<int>(corners.size()), 100, JourneyTransportType::cycle, routeId);
    std::vector<Coordinate> points;
    for (const auto& [north, east] : corners)
        points.push_back(offset(kStart, north, east));
    std::vector<double> remaining(points.size(), 0);
    for (std::size_t i = points.size() - 1; i-- > 0;)
        remaining[i] = remaining[i + 1] + metres(points[i], points[i + 1]);
    std::vector<GeoCoordinate> line;
    for (std::size_t i = 0; i < points.size(); ++i) {
        Direction& step = (*trip->directions)[i];
        step.instruction = QStringLiteral("%1 %2").arg(prefix).arg(i);
        step.lat = points[i].latitude;
        step.lon = points[i].longitude;
        step.remaining.distanceMeters = remaining[i];
        step.remaining.timeInSec = static_cast<qint64>(remaining[i] / 5.0);
        line.push_back(GeoCoordinate{points[i].latitude, points[i].longitude});
    }
    trip->journeyTripChain[0].leg.encodedPolyline = encodePolyline(line, 5).value();
    trip->toDestination = std::make_shared<DestinationResult>(
        QStringLiteral("d1"), Geometry::fromPosition(points.back().latitude, points.back().longitude),
        QStringLiteral("Library"), QStringLiteral("1 Main St"), std::nullopt);
    return trip;
}

// Answers the traveller's one reroute request with `next` as the only journey and applies it,
// as the guidance screen does.
void answerReroute(GuidanceWorld& w, const JourneyDetailItem& next, const QString& routeId) {
    Journey journey;
    journey.routeId = routeId;
    journey.transportType = JourneyTransportType::cycle;
    journey.directions = *next.directions;
    journey.legs.push_back(next.journeyTripChain[0].leg);
    JourneyRoutes answer;
    answer.journeys = {journey};
    w.journeys.requests[0].answer.send(answer);
    w.journeys.requests[0].answer.complete(rx::Completion<AnyError>::finished());
    w.scheduler.runPending();
    ASSERT_TRUE(w.store->isReroute.get());
    w.controller->applyReroute();
}

} // namespace

TEST(Geometry, SnappingOntoASegment) {
    struct Case {
        const char* name;
        Coordinate p;
        Coordinate expected;
    };
    const Coordinate a{0, 0};
    const Coordinate b{0, 0.001};
    const std::vector<Case> cases{
        {"inside", Coordinate{0.0005, 0.0005}, Coordinate{0, 0.0005}},
        {"beyond the end", Coordinate{0, 0.002}, Coordinate{0, 0.001}},
        {"before the start", Coordinate{0, -0.002}, Coordinate{0, 0}},
        // On the perpendicular through an end: matched to that end at the real distance.
        {"level with the start", Coordinate{0.001, 0}, Coordinate{0, 0}},
        {"level with the end", Coordinate{0.001, 0.001}, Coordinate{0, 0.001}},
    };
    for (const Case& c : cases) {
        const SnappedPoint s = Controller::snapToRoad(c.p, a, b);
        EXPECT_NEAR(s.point.latitude, c.expected.latitude, 1e-12) << c.name;
        EXPECT_NEAR(s.point.longitude, c.expected.longitude, 1e-12) << c.name;
        EXPECT_NEAR(s.distance, metres(c.p, s.point), 1e-6) << c.name;
    }
    EXPECT_GT(Controller::snapToRoad(Coordinate{0.001, 0}, a, b).distance, 100);
    const SnappedPoint degenerate = Controller::snapToRoad(Coordinate{0.001, 0}, a, a);
    EXPECT_EQ(degenerate.point.latitude, 0);
}

TEST(Geometry, WrongDirection) {
    const Direction s = stepAt(0, 0);
    const Direction n = stepAt(0.001, 0);
    const Direction close = stepAt(0.0000135, 0); // about 1.5 m
    EXPECT_TRUE(Controller::isWrongDirection(Coordinate{-0.0005, 0}, &s, &n));
    EXPECT_FALSE(Controller::isWrongDirection(Coordinate{0.0005, 0.0001}, &s, &n));
    EXPECT_FALSE(Controller::isWrongDirection(Coordinate{-0.0005, 0}, &s, &close));
    EXPECT_FALSE(Controller::isWrongDirection(Coordinate{-0.0005, 0}, &s, nullptr));
}

TEST(Geometry, SpokenDistances) {
    const std::vector<std::pair<double, QString>> cases{
        {4, "0 meter"},
        {5, "10 meters"},
        {14.9, "10 meters"},
        {995, "1000 meters"},
        {1000, "1.0 kilometer"},
        {1999, "2.0 kilometer"},
        {2000, "2.0 kilometers"},
        {2560, "2.6 kilometers"},
        // Kilometres are rounded from the double: in single precision these come out as 1.0 and 2.2.
        {1050, "1.1 kilometer"},
        {2150, "2.1 kilometers"},
    };
    for (const auto& [x, text] : cases)
        EXPECT_EQ(Controller::roundUpAnnoumentDistance(x), text) << x;
}

TEST(Intake, FirstPositionSpeaksTheFirstStepAndSmallMovesAreIgnored) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 4, 100));
    w.move(kStart);
    EXPECT_EQ(w.spokenTexts(), QStringList{"Step 0"});
    EXPECT_TRUE(w.map.eases.empty());
    w.move(offset(kStart, 4.9, 0));
    EXPECT_EQ(w.controller->lastLocation->latitude, kStart.latitude);
    EXPECT_TRUE(w.map.eases.empty());
    const Coordinate far = offset(kStart, 5.2, 0);
    w.move(far);
    EXPECT_EQ(w.controller->lastLocation->latitude, far.latitude);
    ASSERT_EQ(w.map.eases.size(), 1u);
    const auto& ease = w.map.eases[0];
    EXPECT_EQ(ease.duration, 500ms);
    EXPECT_EQ(ease.curve, map::AnimationCurve::Linear);
    EXPECT_EQ(*ease.options.pitch, 45);
    EXPECT_EQ(ease.options.padding->top, 300);
    EXPECT_NEAR(*ease.options.bearing, 360, 0.5); // due north comes out as 360
}

TEST(Intake, HeadingKeepsTheCameraForSmallTurns) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 4, 100));
    const Coordinate from = kStart;
    const Coordinate east = offset(kStart, 0, 50);
    w.map.bearing = 88.5;
    EXPECT_EQ(w.controller->updateHeadingVer2(east, from), 88.5);
    w.map.bearing = 80;
    EXPECT_NEAR(w.controller->updateHeadingVer2(east, from), 90, 0.5);
}

TEST(Intake, InTheBackgroundStepsAdvanceWithoutCameraOrMarker) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 4, 100));
    w.controller->backgroundLocationUpdate(kStart); // active: ignored
    EXPECT_FALSE(w.controller->lastLocation);
    w.controller->setAppState(GuidanceAppState::background);
    for (double n = 0; n <= 160; n += 10) {
        w.location.location.send(offset(kStart, n, 0));
        w.controller->backgroundLocationUpdate(offset(kStart, n, 0));
        w.scheduler.runPending();
    }
    EXPECT_EQ(w.store->passedPoint.get(), 2);
    EXPECT_TRUE(w.map.eases.empty());
    EXPECT_FALSE(w.store->passedLocation.get().empty());
}

TEST(Guidance, WalkingTheRoutePassesEveryStepAnnouncesEachAndArrives) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 4, 100));
    QStringList current;
    for (double n = 0; n <= 290; n += 6) {
        w.move(offset(kStart, n, 0.5));
        if (w.store->userDirection.get())
            current.append(w.store->userDirection.get()->instruction);
        while (w.speaker->finishCurrent()) {
        }
    }
    current.removeDuplicates();
    EXPECT_EQ(current, (QStringList{"Step 0", "Step 1", "Step 2", "Step 3"}));
    const QStringList spoken = w.spokenTexts();
    // The first step, then for each further step the leave and the enter announcement.
    EXPECT_EQ(spoken.first(), QStringLiteral("Step 0"));
    for (const char* step : {"Step 1", "Step 2"}) {
        const bool leaveAnnounced = std::any_of(spoken.begin(), spoken.end(), [&](const QString& t) {
            return t.startsWith("In ") && t.endsWith(QString(" meters ") + step);
        });
        EXPECT_TRUE(leaveAnnounced) << step << " " << spoken.join(" | ").toStdString();
        EXPECT_TRUE(spoken.contains(step)) << step;
    }
    EXPECT_TRUE(w.store->isFinished.get());
    EXPECT_EQ(w.arrivals, std::vector<bool>{true});
    EXPECT_EQ(w.spokenTexts().last(), QStringLiteral("Step 3"));
    EXPECT_EQ(w.map.consumerRemovals, 1);
    EXPECT_TRUE(w.journeys.requests.empty());
}

TEST(Guidance, ArrivalDistances) {
    for (const auto& [metresShort, arrives] :
         std::vector<std::pair<double, bool>>{{29.5, true}, {31, false}}) {
        GuidanceWorld w;
        const auto trip = straightTrip(kStart, 2, 200);
        w.start(trip);
        const bool result =
            w.controller->showArrivedViewWarningIfReachDestination(offset(kStart, 200 - metresShort, 0));
        EXPECT_EQ(result, arrives) << metresShort;
        EXPECT_EQ(w.store->isFinished.get(), arrives) << metresShort;
    }
}

TEST(Guidance, PassingTheLastStepPointWithoutArrivingKeepsTheLastStep) {
    // A wide reroute distance (50 m) and a destination far beyond the last step point: riding a
    // street 40 m beside the route passes every step, the last one included, without arriving.
    GuidanceWorld w(
        GuidanceSettingsSource{LaunchConfiguration::TurnByTurn{.reroutingDeviationMeters = 50}, {}, 14});
    auto trip = straightTrip(kStart, 3, 100);
    trip->toDestination = std::make_shared<DestinationResult>(
        "far", Geometry::fromPosition(offset(kStart, 2000, 0).latitude, kStart.longitude), "Far",
        std::nullopt, std::nullopt);
    w.start(trip);
    for (double n = 0; n <= 224; n += 6)
        w.move(offset(kStart, n, 40));
    ASSERT_EQ(w.store->passedPoint.get(), 3); // every step behind
    EXPECT_EQ(w.store->userDirection.get()->instruction, QStringLiteral("Step 2"));
    EXPECT_FALSE(w.store->isFinished.get());
    EXPECT_TRUE(w.journeys.requests.empty());
    // The arrival is still tested: near the destination the trip ends.
    w.controller->updateDirectionViewBaseOn(offset(kStart, 1990, 0));
    EXPECT_TRUE(w.store->isFinished.get());
    EXPECT_EQ(w.store->userDirection.get()->instruction, QStringLiteral("Step 2"));
}

TEST(Guidance, LeavingTheRouteAsksForOneNewJourneyExceptByPublicTransport) {
    for (const auto type : {JourneyTransportType::cycle, JourneyTransportType::publicTransport}) {
        GuidanceWorld w;
        w.start(straightTrip(kStart, 4, 100, type));
        w.move(kStart);
        w.move(offset(kStart, 20, 0));
        w.move(offset(kStart, 30, 40));
        w.move(offset(kStart, 40, 48));
        w.move(offset(kStart, 50, 56));
        const bool transit = type == JourneyTransportType::publicTransport;
        EXPECT_EQ(w.journeys.requests.size(), transit ? 0u : 1u);
        EXPECT_EQ(w.store->isRerouting.get(), !transit);
    }
}

TEST(Guidance, ConfiguredDeviationIsRespected) {
    GuidanceWorld w(
        GuidanceSettingsSource{LaunchConfiguration::TurnByTurn{.reroutingDeviationMeters = 50}, {}, 14});
    w.start(straightTrip(kStart, 4, 100));
    w.move(kStart);
    w.move(offset(kStart, 20, 0));
    w.move(offset(kStart, 30, 40));
    EXPECT_TRUE(w.journeys.requests.empty());
}

// Guidance started far from the trip's start, on another street: the first position only says the
// first instruction; a device that stays where it is (moves under the 5 m minimum) changes
// nothing; the first position that counts asks for one new journey from where the traveller is.
TEST(Guidance, StartedFarFromTheRouteTheFirstMoveThatCountsAsksForANewJourney) {
    GuidanceWorld w;
    // 684 m south, then 300 m east.
    w.start(tripThrough({{0, 0}, {-684, 0}, {-684, 300}}, QStringLiteral("Step"), QStringLiteral("route-1")));
    const Coordinate standing = offset(kStart, -300, 700); // about 760 m from the start
    w.move(standing);
    EXPECT_EQ(w.spokenTexts(), QStringList{"Step 0"});
    for (const Coordinate& jitter :
         {offset(standing, 3, 0), offset(standing, 0, -4), offset(standing, -4.9, 0)})
        w.move(jitter);
    EXPECT_TRUE(w.journeys.requests.empty());
    EXPECT_EQ(w.store->reRouteAction.value(), 0);
    EXPECT_FALSE(w.store->isRerouting.get());

    const Coordinate moved = offset(standing, 6, 0);
    w.move(moved);
    ASSERT_EQ(w.journeys.requests.size(), 1u);
    EXPECT_NEAR(metres(w.journeys.requests[0].from, moved), 0, 1);
    EXPECT_TRUE(w.store->isRerouting.get());
    EXPECT_EQ(w.store->reRouteAction.value(), 1); // the banner's waiting state
    w.move(offset(moved, 8, 0));
    EXPECT_EQ(w.journeys.requests.size(), 1u);
}

TEST(Trace, TheLastSegmentOfTheRouteLineIsExamined) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 4, 100));
    // Route line: 4 points, 3 segments. A position along the last segment.
    const Coordinate onLast = offset(kStart, 250, 0);
    w.store->flatPassedPoint = 0;
    w.controller->updatePassedOutPolyline(onLast);
    EXPECT_EQ(w.store->flatPassedPoint.get(), 2);
    const auto& trace = w.store->passedLocation.get();
    ASSERT_EQ(trace.size(), 4u);
    EXPECT_NEAR(metres(trace.back(), onLast), 0, 1.0);
    EXPECT_TRUE(w.journeys.requests.empty());
}

TEST(Reroute, AppliedJourneyReplacesTheLinesAndTheRecountIsKept) {
    GuidanceWorld w;
    const Coordinate here = offset(kStart, 160, 0);
    w.location.location.send(here);
    w.start(straightTrip(kStart, 4, 100));
    w.controller->mapLoaded();
    const auto oldLines = *w.store->poylineRoutes.get();
    ASSERT_TRUE(w.map.style().layerExists(oldLines[0].reuseIdentifier()));
    // A new journey starting 150 m behind the traveller, so the recount finds step 2.
    w.store->reRouteAction.send(1);
    const auto newTrip = straightTrip(offset(kStart, 10, 0), 4, 100, JourneyTransportType::cycle, "route-2");
    answerReroute(w, *newTrip, QStringLiteral("route-2"));
    EXPECT_FALSE(w.store->isReroute.get());
    EXPECT_FALSE(w.map.style().layerExists(oldLines[0].reuseIdentifier()));
    EXPECT_TRUE(w.map.style().sourceExists(oldLines[0].reuseIdentifier()));
    EXPECT_TRUE(w.map.style().layerExists((*w.store->poylineRoutes.get())[0].reuseIdentifier()));

    w.controller->lastLocation = offset(here, -10, 0);
    w.move(here);
    EXPECT_EQ(w.store->userDirection.get()->instruction, QStringLiteral("Step 2"));
    w.move(offset(here, 6, 0));
    // The recount holds on the next position too.
    EXPECT_EQ(w.store->passedPoint.get(), 2);
    EXPECT_EQ(w.store->userDirection.get()->instruction, QStringLiteral("Step 2"));
}

// The trace lies directly below the traveller's marker; each position adds to the trace's source
// what it adds to the trace, and the layer drawn from it stays the one first added.
TEST(Drawing, RouteLinesGoBelowTheFirstRoadLabelAndTheTraceBelowTheTravellersMarker) {
    GuidanceWorld w;
    w.location.location.send(kStart);
    auto trip = straightTrip(kStart, 4, 100);
    JourneyTripChainLegItem empty;
    empty.id = 1;
    empty.type = JourneyLegType::walk;
    trip->journeyTripChain.insert(trip->journeyTripChain.begin(), empty);
    w.start(trip);
    w.map.latest = kStart;
    w.controller->mapLoaded();
    const QString lineId = (*w.store->poylineRoutes.get())[1].reuseIdentifier();
    QStringList layers = w.map.style().allLayerIdentifiers();
    EXPECT_EQ(layers.indexOf(lineId) + 1, layers.indexOf("road-label-minor"));
    EXPECT_EQ(layers.last(), Controller::kMarkerId);
    ASSERT_FALSE(w.map.eases.empty());
    EXPECT_EQ(w.map.eases.back().duration, 2000ms);
    EXPECT_EQ(*w.map.eases.back().options.bearing, 0);

    w.move(kStart);
    w.move(offset(kStart, 20, 0));
    layers = w.map.style().allLayerIdentifiers();
    EXPECT_EQ(layers.indexOf(Controller::kTraceId) + 1, layers.indexOf(Controller::kMarkerId));
    const auto location = w.map.style().layerProperty(Controller::kMarkerId, "location");
    ASSERT_TRUE(location.ok());
    EXPECT_NEAR(location.value().toArray()[0].toDouble(), offset(kStart, 20, 0).latitude, 1e-9);

    const auto traceLayer = w.map.style().layer(Controller::kTraceId);
    for (double north = 26; north <= 260; north += 6)
        w.move(offset(kStart, north, 0));
    ASSERT_FALSE(w.store->isFinished.get());
    EXPECT_EQ(w.map.style().layer(Controller::kTraceId), traceLayer);
    // The source draws the store's trace, point for point.
    const auto& trace = w.store->passedLocation.get();
    const auto& pieces = w.map.style().source(Controller::kTraceId)->data->features;
    std::vector<QPointF> drawn;
    for (const map::Feature& piece : pieces) {
        const auto& points = piece.geometry.parts.at(0);
        drawn.insert(drawn.end(), points.begin() + (drawn.empty() ? 0 : 1), points.end());
    }
    ASSERT_GT(trace.size(), 20u);
    ASSERT_EQ(drawn.size(), trace.size());
    for (std::size_t i = 0; i < trace.size(); ++i)
        EXPECT_EQ(drawn[i], map::mercator::project({trace[i].latitude, trace[i].longitude})) << i;
}

TEST(Drawing, AGestureStopsFollowingAndTheLocateButtonResumesIt) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 4, 100));
    w.controller->mapLoaded();
    w.move(kStart);
    w.controller->userGestureBegan();
    // The turning marker gives way to the map's own puck: the traveller stays drawn, once.
    EXPECT_FALSE(w.map.style().layerVisibility(Controller::kMarkerId).value());
    EXPECT_TRUE(w.map.puckVisible);
    w.move(offset(kStart, 20, 0));
    EXPECT_TRUE(w.map.eases.empty());
    w.controller->reposition(kStart);
    EXPECT_EQ(w.map.cancels, 1);
    ASSERT_EQ(w.map.eases.size(), 1u);
    EXPECT_EQ(w.map.eases[0].duration, 500ms);
    EXPECT_EQ(w.map.eases[0].curve, map::AnimationCurve::EaseInOut);
    EXPECT_TRUE(w.map.style().layerVisibility(Controller::kMarkerId).value());
    EXPECT_FALSE(w.map.puckVisible);
    EXPECT_TRUE(w.controller->isTracking());
}

TEST(Passing, AStepIsPassedWhenTheTravellerMovesAwayAfterComingNearIt) {
    struct Case {
        const char* name;
        std::vector<double> approach; // metres before the step point, in order
        bool passed;
    };
    // The step point lies 200 m north of the start; positions are given as metres short of it.
    const std::vector<Case> cases{
        {"closest 20, then 21.9 away", {60, 40, 20, 21.9}, false},
        {"closest 20, then 22.1 away", {60, 40, 20, 22.1}, true},
        // Never nearer than 40 m: moving away again is a bend in the route, not a passed step.
        {"closest 40, then 60 away", {80, 60, 40, 60}, false},
    };
    for (const Case& c : cases) {
        GuidanceWorld w;
        w.start(straightTrip(kStart, 3, 200));
        w.store->passedPoint = 1;
        w.store->setUserDirection(1, std::nullopt);
        for (double shortBy : c.approach)
            w.controller->updateDirectionViewBaseOn(offset(kStart, 200 - shortBy, 0));
        EXPECT_EQ(w.store->passedPoint.get(), c.passed ? 2 : 1) << c.name;
        EXPECT_TRUE(w.journeys.requests.empty()) << c.name;
    }
}

TEST(Passing, ARouteThatFirstLeadsAwayFromTheNextStepIsRiddenWithoutAReroute) {
    // The first street runs 80 m south, then the route turns towards the next step, which lies
    // 250 m east and 40 m north of the start: for the first 80 m every position is farther from
    // it than the one before. Riding the route line must neither pass that step early nor ask
    // for a new journey.
    const std::vector<Coordinate> corners{kStart, offset(kStart, -80, 0), offset(kStart, 40, 250),
                                          offset(kStart, 40, 450)};
    auto trip = straightTrip(kStart, 3, 200);
    const double first = 80 + metres(corners[1], corners[2]);
    const double second = metres(corners[2], corners[3]);
    const std::vector<double> remaining{first + second, second, 0};
    const std::vector<Coordinate> stepPoints{corners[0], corners[2], corners[3]};
    for (std::size_t i = 0; i < stepPoints.size(); ++i) {
        Direction& step = (*trip->directions)[i];
        step.lat = stepPoints[i].latitude;
        step.lon = stepPoints[i].longitude;
        step.remaining.distanceMeters = remaining[i];
    }
    std::vector<GeoCoordinate> line;
    for (const Coordinate& c : corners)
        line.push_back(GeoCoordinate{c.latitude, c.longitude});
    trip->journeyTripChain[0].leg.encodedPolyline = encodePolyline(line, 5).value();
    trip->toDestination = std::make_shared<DestinationResult>(
        QStringLiteral("d1"), Geometry::fromPosition(corners[3].latitude, corners[3].longitude),
        QStringLiteral("Library"), QStringLiteral("1 Main St"), std::nullopt);

    GuidanceWorld w;
    w.start(trip);
    int highestStep = 0;
    for (std::size_t c = 1; c < corners.size() && !w.store->isFinished.get(); ++c) {
        const double length = metres(corners[c - 1], corners[c]);
        const int parts = static_cast<int>(std::ceil(length / 5.5));
        for (int k = 0; k < parts && !w.store->isFinished.get(); ++k) {
            const double f = static_cast<double>(k) / parts;
            w.move(Coordinate{
                corners[c - 1].latitude + (corners[c].latitude - corners[c - 1].latitude) * f,
                corners[c - 1].longitude + (corners[c].longitude - corners[c - 1].longitude) * f, 10, 5});
            // Still on the first street: the turn ahead is not behind the traveller yet.
            if (c == 1) {
                EXPECT_LE(w.store->passedPoint.get(), 1) << "part " << k;
            }
            highestStep = std::max(highestStep, w.store->passedPoint.get());
        }
    }
    EXPECT_TRUE(w.journeys.requests.empty());
    EXPECT_EQ(highestStep, 2);
    EXPECT_TRUE(w.store->isFinished.get());
}

TEST(Announcements, EveryStepIsSaidOnceInOrderAlsoTheOneCloseBehindAnotherAndTheFirst) {
    // Step 2 lies 6 m after step 1: one position can be past both. Whatever way the positions
    // (6 m apart) fall, each instruction is said once, in the order of the steps; the first one
    // at the start only, not again on the next position, which is still as close to it.
    for (double phase = 0; phase < 6; phase += 0.5) {
        GuidanceWorld w;
        w.start(tripWithStepsAt({0, 100, 106, 200}));
        for (double n = phase; n <= 200 && !w.store->isFinished.get(); n += 6) {
            w.move(offset(kStart, n, 0.5));
            while (w.speaker->finishCurrent()) {
            }
        }
        QStringList instructions = w.spokenTexts();
        instructions.removeIf([](const QString& t) { return t.startsWith(QStringLiteral("In ")); });
        EXPECT_EQ(instructions, (QStringList{"Step 0", "Step 1", "Step 2", "Step 3"}))
            << "first position " << phase << " m on: " << w.spokenTexts().join(" | ").toStdString();
        EXPECT_TRUE(w.store->isFinished.get()) << phase;
        EXPECT_TRUE(w.journeys.requests.empty()) << phase;
    }
}

TEST(Announcements, AFirstStepStillAheadAtTheStartIsSaidAgainOnReachingIt) {
    struct Case {
        double startShortBy; // metres before the first step point
        int timesSaid;
    };
    for (const Case c : {Case{10, 1}, Case{10.5, 2}, Case{25, 2}}) {
        GuidanceWorld w;
        w.start(tripWithStepsAt({0, 100, 200}));
        for (double n = -c.startShortBy; n <= 3; n += 6) {
            w.move(offset(kStart, n, 0));
            while (w.speaker->finishCurrent()) {
            }
        }
        EXPECT_EQ(w.spokenTexts().count(QStringLiteral("Step 0")), c.timesSaid) << c.startShortBy;
        EXPECT_TRUE(w.journeys.requests.empty()) << c.startShortBy;
    }
}

TEST(Passing, AFirstStepWithoutAMeasuredDistanceIsNotPassedByTheFirstMove) {
    GuidanceWorld w; // no position when the trip starts
    w.start(straightTrip(kStart, 3, 200));
    w.move(offset(kStart, -25, 0));
    w.move(offset(kStart, -18, 0));
    w.move(offset(kStart, -11, 0));
    EXPECT_EQ(w.store->passedPoint.get(), 0);
    EXPECT_NEAR(w.store->userDirection.get()->distanceForward, 11, 0.5);
    EXPECT_TRUE(w.journeys.requests.empty());
}

TEST(Passing, AStepPassedWideOfItsPointCostsOneRerouteAndTheNewRouteIsAnnouncedOnce) {
    // Steps every 200 m north. The traveller drifts onto a street 35 m east of the route and rides
    // past step 1 that wide (beyond the 30 m reroute distance), so it never counts as passed: the
    // route is left, one new journey is asked for, and from there its instructions are said,
    // each once.
    GuidanceWorld w;
    w.start(tripThrough({{0, 0}, {200, 0}, {400, 0}}, QStringLiteral("Step"), QStringLiteral("route-1")));
    const auto finishSpeech = [&] {
        while (w.speaker->finishCurrent()) {
        }
    };
    std::vector<Coordinate> ride;
    for (double n = 0; n <= 100; n += 6)
        ride.push_back(offset(kStart, n, 0));
    for (double f = 0.125; f <= 1.0; f += 0.125)
        ride.push_back(offset(kStart, 100 + 50 * f, 35 * f));
    for (double n = 156; n <= 300; n += 6)
        ride.push_back(offset(kStart, n, 35));
    Coordinate leftAt = ride.front();
    for (const Coordinate& at : ride) {
        w.move(at);
        finishSpeech();
        leftAt = at;
        if (!w.journeys.requests.empty())
            break;
    }
    ASSERT_EQ(w.journeys.requests.size(), 1u);
    EXPECT_LE(w.store->passedPoint.get(), 1); // step 1 was never passed
    EXPECT_NEAR(metres(w.journeys.requests[0].from, leftAt), 0, 1);
    // Positions while the request runs ask for nothing more.
    w.move(offset(leftAt, 6, 0));
    EXPECT_EQ(w.journeys.requests.size(), 1u);

    // The new journey: from where the route was left, north on that street, then west to the
    // destination.
    const Coordinate here = w.journeys.requests[0].from;
    // As offset() counts metres.
    const double north = (here.latitude - kStart.latitude) * 111'132.0;
    const double east =
        (here.longitude - kStart.longitude) * 111'320.0 * std::cos(kStart.latitude * M_PI / 180.0);
    const auto next =
        tripThrough({{north, east}, {400, east}, {400, 0}}, QStringLiteral("New"), QStringLiteral("route-2"));
    answerReroute(w, *next, QStringLiteral("route-2"));

    for (double n = north + 6; n <= 400 && !w.store->isFinished.get(); n += 6) {
        w.move(offset(kStart, n, east));
        finishSpeech();
    }
    for (double e = east - 6; e >= 0 && !w.store->isFinished.get(); e -= 6) {
        w.move(offset(kStart, 400, e));
        finishSpeech();
    }
    EXPECT_TRUE(w.store->isFinished.get());
    EXPECT_EQ(w.journeys.requests.size(), 1u);
    QStringList instructions = w.spokenTexts();
    instructions.removeIf([](const QString& t) { return t.startsWith(QStringLiteral("In ")); });
    EXPECT_EQ(instructions, (QStringList{"Step 0", "New 0", "New 1", "New 2"}))
        << w.spokenTexts().join(" | ").toStdString();
}

// The two announcements on their own, at the edges of their distances (10 m each by default): the
// arrival one at 10 m and not beyond, once per step; the leaving one from 10 m behind the step
// before, only on a segment longer than both ranges together (20 m), and not while something is
// still being said.
TEST(Announcements, TheThresholdsOnTheirOwn) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 4, 100));
    Direction step = stepAt(0, 0);
    step.instruction = QStringLiteral("Turn left");
    step.setDistanceForward(12);

    struct Enter {
        double distance;
        bool spoken;
    };
    for (const Enter& c : {Enter{10.01, false}, Enter{10.0, true}, Enter{5.0, false}}) {
        const auto before = w.speaker->spoken.size();
        w.controller->announceEnterStepPointRangeIfNeeded(c.distance, step);
        EXPECT_EQ(w.speaker->spoken.size() > before, c.spoken) << c.distance;
    }
    EXPECT_EQ(w.spokenTexts().last(), QStringLiteral("Turn left"));

    struct Leave {
        double behind;
        double segment;
        bool busy;
        bool spoken;
    };
    for (const Leave& c : {Leave{9.9, 25, false, false}, Leave{10, 20, false, false},
                           Leave{30, 20.5, true, false}, Leave{10, 25, false, true}}) {
        w.controller->isNeedReadLeaveStepRangeDirection = true;
        w.store->orvelSpeech->stopSound();
        if (c.busy)
            w.store->orvelSpeech->textToSpeech(QStringLiteral("still talking"), false, false);
        const auto before = w.speaker->spoken.size();
        w.controller->announceLeaveStepPointRangeIfNeeded(c.behind, c.segment, step);
        EXPECT_EQ(w.speaker->spoken.size() - before, c.spoken ? 1u : 0u) << c.behind << " " << c.segment;
        EXPECT_EQ(w.controller->isNeedReadLeaveStepRangeDirection, !c.spoken) << c.behind << " " << c.segment;
    }
    EXPECT_EQ(w.spokenTexts().last(), QStringLiteral("In 10 meters Turn left"));
}

// Between two steps the time left runs from the current step's figure up to the previous one's
// in proportion to the distance still to go on the segment, never past the previous one's.
TEST(Remaining, TheTimeLeftIsInterpolatedAlongTheSegment) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 4, 100));
    std::vector<Direction> steps{stepAt(kStart.latitude, kStart.longitude, 400),
                                 stepAt(offset(kStart, 200, 0).latitude, kStart.longitude, 200),
                                 stepAt(offset(kStart, 400, 0).latitude, kStart.longitude, 0)};
    steps[0].remaining.timeInSec = 2400;
    steps[1].remaining.timeInSec = 1200;
    steps[2].remaining.timeInSec = 0;
    const Coordinate c = offset(kStart, 200, 0);
    struct Case {
        double beforeStep; // metres short of step 1 (half a metre more, clear of a minute's edge)
        double seconds;
    };
    for (const Case& k :
         {Case{0.5, 1200}, Case{50.5, 1500}, Case{100.5, 1800}, Case{250, 2400}, Case{300, 2400}}) {
        w.controller->updateRemainTime(offset(c, -k.beforeStep, 0), steps, 1);
        EXPECT_EQ(w.store->remainTime.get(), remainTimeText(k.seconds)) << k.beforeStep;
        EXPECT_EQ(w.store->arrivalTime.get(),
                  OrvelDateFormatters::Output::timeOutHmm(
                      w.clock.now().addSecs(static_cast<qint64>(k.seconds)), deviceTimeZone()))
            << k.beforeStep;
    }
    // While the first step is current the texts keep their start values.
    w.store->remainTime = QStringLiteral("start");
    w.controller->updateRemainTime(kStart, steps, 0);
    EXPECT_EQ(w.store->remainTime.get(), QStringLiteral("start"));
}
