// The journey planner's answers: shape, connected legs, increasing times, the requested time
// honoured, and distinct cycling profiles.
#include "BackendTestSupport.h"
#include "Geo.h"
#include "WireTime.h"

#include <gtest/gtest.h>

#include <set>

using namespace orvel::backend;
using namespace orvel::backend::test;

namespace {
// Both points are written latitude first and kept as text, because they are spliced unchanged into
// the query strings. They lie about 5 km apart in a straight line: some 3.9 km north and 3.1 km
// east.
const std::string kFrom = "-37.83000,144.94400";
const std::string kTo = "-37.79500,144.97900";

// The time argument is a whole query parameter, name included, such as
// "departAt=2024-06-03T08:30:00%2B10:00". It goes into the URL as it stands, so the offset's plus
// sign must already be written %2B; a bare plus in a query can be read as a space.
Answer journeys(const std::string& types, const std::string& time,
                const std::string& profile = "maas_fastest") {
    return sharedBackend().get("/api/journeys?from=" + kFrom + "&to=" + kTo + "&" + time +
                               "&favourPaths=paths&profile=" + profile + "&transportTypes=" + types);
}

// Expects a string that parses as a wire time: the parse result is dereferenced directly, and get
// throws if the value is not a string.
Seconds timeOf(const json& v) {
    return *parseWireTime(v.get<std::string>());
}

// Checks one journey and returns its departure and arrival.
std::pair<Seconds, Seconds> checkJourney(const json& j, const std::set<std::string>& routeIds) {
    // The key has to be present even when the trip has no single route, in which case it is null.
    // Testing contains first also matters because indexing a const json object with a missing key
    // is undefined.
    EXPECT_TRUE(j.contains("routeId") && (j["routeId"].is_string() || j["routeId"].is_null()));
    EXPECT_TRUE(j["orderIndex"].is_number_integer() && j["durationSec"].is_number_integer());
    EXPECT_TRUE(j["distanceMeters"].is_number());
    EXPECT_TRUE(isWireTime(j["departureTime"]) && isWireTime(j["arrivalTime"]));
    // A trip may carry a summary type such as "all" or "public_transport", while a leg has to name
    // one concrete mode, so "public_transport" passes on a journey and fails on a leg.
    const std::set<std::string> tripTypes = {"all", "public_transport", "walk", "bicycle", "road", "unknown"};
    const std::set<std::string> legTypes = {"walk", "bicycle", "road", "train", "tram", "bus", "ferry"};
    EXPECT_TRUE(tripTypes.count(j["transportType"].get<std::string>()));
    const json& legs = j["legs"];
    EXPECT_FALSE(legs.empty());
    // The expectation above only records a failure, and gtest's ASSERT macros cannot be used in a
    // function that returns a value. Returning here keeps legs[0] from being read on an empty
    // array.
    if (legs.empty())
        return {0, 0};
    // Seeded with the first leg's own departure, so the ordering check inside the loop holds
    // trivially for that leg and only has force from the second one on.
    Seconds previousArrival = timeOf(legs[0]["departureTime"]);
    std::optional<LatLng> previousEnd;
    for (const json& leg : legs) {
        EXPECT_TRUE(legTypes.count(leg["type"].get<std::string>())) << leg["type"];
        EXPECT_TRUE(leg["durationSec"].is_number_integer());
        EXPECT_TRUE(isWireTime(leg["departureTime"]) && isWireTime(leg["arrivalTime"]));
        const Seconds dep = timeOf(leg["departureTime"]), arr = timeOf(leg["arrivalTime"]);
        // Equal times are fine and a gap is a wait: after an arrival at 08:40, a leg leaving at
        // 08:40 or 08:44 passes and one leaving at 08:39 fails.
        EXPECT_GE(dep, previousArrival) << "a leg starts once the previous one has ended";
        EXPECT_GE(arr, dep);
        // No tolerance here: a leg from 08:44:00 to 08:51:30 must say exactly 450. Waiting between
        // legs belongs to no leg's duration.
        EXPECT_EQ(leg["durationSec"].get<Seconds>(), arr - dep);
        previousArrival = arr;
        EXPECT_TRUE(leg.contains("departure"));
        // Legs without a scheduled service still carry the departure key, set to null. Tests
        // further down rely on this, telling rides from other legs by is_null alone.
        if (leg["type"] == "walk" || leg["type"] == "bicycle" || leg["type"] == "road") {
            EXPECT_TRUE(leg["departure"].is_null());
        } else {
            const json& d = leg["departure"];
            // The ids come from the same answer's top-level routes, so a ride may not refer to a
            // line that the answer leaves out.
            EXPECT_TRUE(d["routeId"].is_string() && routeIds.count(d["routeId"].get<std::string>()));
            EXPECT_TRUE(d["disruptionIds"].is_array() && d["departureDescription"].is_string());
        }
        EXPECT_FALSE(leg["steps"].empty());
        // Skipping ahead leaves previousEnd at the last leg that was decoded, so the next leg is
        // measured against that one; previousArrival has already moved on.
        if (leg["steps"].empty())
            continue;
        for (const json& s : leg["steps"])
            EXPECT_TRUE(s["name"].is_string() && s["lat"].is_number() && s["long"].is_number());
        const auto shape = decodePolyline(leg["polyline"].get<std::string>());
        EXPECT_GE(shape.size(), 2u);
        const LatLng start{leg["steps"][0]["lat"].get<double>(), leg["steps"][0]["long"].get<double>()};
        // The drawn line and the list of steps give the leg's start separately, so the two are
        // compared with a small tolerance instead of for equality.
        EXPECT_LT(distanceMeters(shape.front(), start), 5.0);
        if (previousEnd) {
            // The allowance is for changing between places that are near but not the same: 120 m
            // from one leg's end to the next one's start passes, 350 m fails.
            EXPECT_LT(distanceMeters(*previousEnd, shape.front()), 300.0) << "legs connect in space";
        }
        previousEnd = shape.back();
    }
    // The trip's times are those of its outer legs, so a wait before the first leg or after the
    // last cannot be counted into the journey.
    EXPECT_EQ(timeOf(j["departureTime"]), timeOf(legs.front()["departureTime"]));
    EXPECT_EQ(timeOf(j["arrivalTime"]), timeOf(legs.back()["arrivalTime"]));
    EXPECT_FALSE(j["directions"].empty());
    for (const json& d : j["directions"]) {
        EXPECT_TRUE(d["instruction"].is_string() && d["action"].is_string() &&
                    d["transportType"].is_string());
        // Instructions are words for people: never the action's wire name ("slightly-left").
        const std::string action = d["action"].get<std::string>();
        // Only hyphenated actions are looked for, since a one-word action such as "left" may
        // rightly occur in a sentence. For "slightly-left", the text "Turn slightly left" passes
        // and "Turn slightly-left" fails.
        if (action.find('-') != std::string::npos) {
            EXPECT_EQ(d["instruction"].get<std::string>().find(action), std::string::npos) << d;
        }
        EXPECT_TRUE(d["lat"].is_number() && d["long"].is_number());
        EXPECT_TRUE(d["remaining"]["distanceMeters"].is_string())
            << "the distance travels as a decimal string";
        EXPECT_TRUE(d["remaining"]["time"].is_string());
        // An empty elevation list passes; where there are points, each must begin with two numbers
        // and may hold more.
        for (const json& p : d["elevation"])
            EXPECT_TRUE(p.is_array() && p.size() >= 2 && p[0].is_number() && p[1].is_number());
    }
    return {timeOf(j["departureTime"]), timeOf(j["arrivalTime"])};
}

std::set<std::string> routeIdsOf(const json& doc) {
    std::set<std::string> ids;
    for (const json& r : doc["routes"])
        ids.insert(r["id"].get<std::string>());
    return ids;
}
} // namespace

TEST(Journeys, EveryModeGivesConnectedLegsFromTheDepartureTime) {
    // The bound comes from this constant while the requests below spell the time out, so the two
    // must name the same instant and be changed together.
    const Seconds departAt = *parseWireTime(kMondayMorning);
    for (const char* types : {"public_transport", "walk", "bicycle", "road", "public_transport,bicycle",
                              "public_transport,walk", "all"}) {
        const Answer a = journeys(types, "departAt=2024-06-03T08:30:00%2B10:00");
        // A failed ASSERT ends the whole test, so the modes after it are not tried; the EXPECT
        // checks below let the loop go on.
        ASSERT_EQ(a.status, 200) << types << a.body;
        ASSERT_TRUE(a.document["journeys"].is_array() && a.document["routes"].is_array() &&
                    a.document["disruptions"].is_array());
        ASSERT_FALSE(a.document["journeys"].empty()) << types;
        for (const json& j : a.document["journeys"]) {
            const auto [dep, arr] = checkJourney(j, routeIdsOf(a.document));
            // Leaving later than asked is allowed, as when a service has to be waited for; leaving
            // earlier is not.
            EXPECT_GE(dep, departAt) << types;
            EXPECT_GT(arr, dep) << types;
        }
    }
}

// The last instruction names the finish after the place picked (a search result, a stop), which
// sits exactly on its spot, and after its street address where no place is: never a placeholder.
TEST(Journeys, TheLastInstructionNamesTheFinish) {
    const Answer found =
        sharedBackend().get("/api/places/search?location=" + kFrom + "&query=Queen%20Market");
    ASSERT_EQ(found.status, 200);
    ASSERT_FALSE(found.document["features"].empty());
    const json& place = found.document["features"][0];
    const std::string name = place["properties"]["name"].get<std::string>();
    // Pins the search result before anything is built on it, so a change in the sample data fails
    // here and not in the instruction check below.
    ASSERT_EQ(name, "Queen Market");
    const json& at = place["geometry"]["coordinates"];
    // GeoJSON coordinates put longitude first and the location parameters here put latitude first,
    // hence index 1 before index 0. std::to_string keeps six decimals, which is about a tenth of a
    // metre.
    const std::string placeAt =
        std::to_string(at[1].get<double>()) + "," + std::to_string(at[0].get<double>());
    // A spot with no place: the reverse lookup's street address names it.
    const Answer spot = sharedBackend().get("/api/places/at?location=" + kTo);
    ASSERT_EQ(spot.status, 200);
    const std::string address = spot.document["features"][0]["properties"]["name"].get<std::string>();
    for (const auto& [to, finish] : {std::pair{placeAt, name}, std::pair{kTo, address}}) {
        for (const char* types : {"walk", "road", "public_transport"}) {
            SCOPED_TRACE(std::string(types) + " to " + finish);
            const Answer a =
                sharedBackend().get("/api/journeys?from=" + kFrom + "&to=" + to +
                                    "&departAt=2024-06-03T08:30:00%2B10:00&transportTypes=" + types);
            ASSERT_EQ(a.status, 200) << a.body;
            ASSERT_FALSE(a.document["journeys"].empty());
            const json& directions = a.document["journeys"][0]["directions"];
            ASSERT_FALSE(directions.empty());
            // The whole sentence is compared, so the name must match letter for letter with
            // nothing added after it.
            EXPECT_EQ(directions.back()["instruction"], "Arrive at " + finish);
        }
    }
}

TEST(Journeys, PublicTransportUsesAtMostTwoTransfers) {
    const Answer a = journeys("public_transport", "departAt=2024-06-03T08:30:00%2B10:00");
    ASSERT_EQ(a.status, 200);
    for (const json& j : a.document["journeys"]) {
        // Rides are counted, not transfers: two transfers join three rides, so the upper bound is
        // 3. Walks between rides have a null departure and add nothing.
        int rides = 0;
        for (const json& leg : j["legs"])
            rides += leg["departure"].is_null() ? 0 : 1;
        EXPECT_GE(rides, 1);
        EXPECT_LE(rides, 3);
    }
}

TEST(Journeys, RidesFollowTheirLinesCourseThroughEveryStop) {
    // Both ways, so that rides against a line's stored direction are covered too.
    int rides = 0;
    for (const auto& [from, to] : {std::pair{kFrom, kTo}, std::pair{kTo, kFrom}}) {
        const Answer a =
            sharedBackend().get("/api/journeys?from=" + from + "&to=" + to +
                                "&departAt=2024-06-03T08:30:00%2B10:00&transportTypes=public_transport");
        ASSERT_EQ(a.status, 200);
        for (const json& j : a.document["journeys"])
            for (const json& leg : j["legs"]) {
                if (leg["departure"].is_null())
                    continue;
                // Counted over both directions, so that the check after the loops fails if the
                // answers held no rides and the checks in here never ran.
                ++rides;
                const auto shape = decodePolyline(leg["polyline"].get<std::string>());
                const json& steps = leg["steps"];
                ASSERT_GE(steps.size(), 2u);
                EXPECT_GE(shape.size(), steps.size());
                // Each stop in turn lies on the course, in the order the ride reaches them.
                size_t at = 0;
                // The index is not reset between stops, which is what tests the order. If the
                // first stop matches point 0 and the second point 4, the third is sought from
                // point 4 onwards; a course drawn backwards runs off the end. A match does not
                // advance the index, so two stops may share a point.
                for (const json& step : steps) {
                    const LatLng stop{step["lat"].get<double>(), step["long"].get<double>()};
                    while (at < shape.size() && distanceMeters(shape[at], stop) > 3.0)
                        ++at;
                    EXPECT_LT(at, shape.size()) << step["name"] << " is not on the ride's course in order";
                }
                // The scan above only shows that the last stop lies somewhere on the course; this
                // shows that the course ends there and does not run on past it.
                EXPECT_LT(distanceMeters(shape.back(), {steps.back()["lat"].get<double>(),
                                                        steps.back()["long"].get<double>()}),
                          3.0);
                double along = 0;
                for (size_t i = 1; i < shape.size(); ++i)
                    along += distanceMeters(shape[i - 1], shape[i]);
                // The stated distance is held to the drawn line's length within 2 percent plus 5
                // m. For a 3000 m course that allows 65 m either way; the fixed part keeps very
                // short rides from needing near equality.
                EXPECT_NEAR(leg["distanceMeters"].get<double>(), along, 0.02 * along + 5);
            }
    }
    EXPECT_GE(rides, 2);
}

TEST(Journeys, ArriveByIsHonoured) {
    // The same instant as in the query, but with a plain plus sign, since this text goes to the
    // parser and not through a URL.
    const Seconds deadline = *parseWireTime("2024-06-03T09:00:00+10:00");
    for (const char* types : {"public_transport", "bicycle", "walk", "road"}) {
        const Answer a = journeys(types, "arriveBy=2024-06-03T09:00:00%2B10:00");
        ASSERT_EQ(a.status, 200);
        ASSERT_FALSE(a.document["journeys"].empty()) << types;
        for (const json& j : a.document["journeys"]) {
            const auto [dep, arr] = checkJourney(j, routeIdsOf(a.document));
            EXPECT_LE(arr, deadline) << types;
            // With the deadline at 09:00 the accepted arrivals run from just after 08:00 up to and
            // including 09:00.
            EXPECT_GT(arr, deadline - 3600) << types << ": not needlessly early";
        }
    }
}

// A destination a short walk away is a trip of its own on foot: at night the planner does not
// send the rider to wait hours for the first service, by day a ride is offered only when it gets
// there sooner than the walk, and an answer that has a walk anyway has it once.
TEST(Journeys, AShortWalkIsATripOfItsOwn) {
    const std::string nearby = "-37.83000,144.94900"; // some 440 m east of kFrom as the crow flies
    // Covers night and day, both ways of giving the time, and a request that names walk itself,
    // where the walk offered by rule and the one asked for must not both appear.
    const struct {
        const char* types;
        const char* time;
    } cases[] = {
        {"public_transport", "departAt=2024-06-04T00:20:00%2B10:00"},
        {"public_transport", "departAt=2024-06-03T08:30:00%2B10:00"},
        {"public_transport", "arriveBy=2024-06-04T00:20:00%2B10:00"},
        {"public_transport,walk", "departAt=2024-06-04T00:20:00%2B10:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.types) + " " + c.time);
        const Answer a =
            sharedBackend().get("/api/journeys?from=" + kFrom + "&to=" + nearby + "&" + c.time +
                                "&favourPaths=paths&profile=maas_fastest&transportTypes=" + c.types);
        ASSERT_EQ(a.status, 200) << a.body;
        std::vector<json> walks;
        for (const json& j : a.document["journeys"]) {
            checkJourney(j, routeIdsOf(a.document));
            if (j["transportType"] == "walk")
                walks.push_back(j);
        }
        ASSERT_EQ(walks.size(), 1u) << a.body;
        const json& walk = walks.front();
        ASSERT_EQ(walk["legs"].size(), 1u);
        EXPECT_EQ(walk["legs"][0]["type"], "walk");
        EXPECT_GT(walk["distanceMeters"].get<double>(), 400);
        // A generous ceiling of 900 seconds: covering 440 m in that time takes only about 0.5 m/s.
        EXPECT_LT(walk["durationSec"].get<Seconds>(), 15 * 60);
        const bool arriveBy = std::string(c.time).rfind("arriveBy", 0) == 0;
        const std::string asked = std::string(c.time).substr(std::string(c.time).find('=') + 1);
        // The first 19 characters are the date and time, "2024-06-04T00:20:00", without the
        // URL-encoded offset. The offset is then put back in plain form, so any case added above
        // must also use +10:00.
        const Seconds at = *parseWireTime(asked.substr(0, 19) + "+10:00");
        // A walk waits for nothing, so it has to start or end exactly at the requested time.
        EXPECT_EQ(timeOf(walk[arriveBy ? "arrivalTime" : "departureTime"]), at);
        for (const json& j : a.document["journeys"]) {
            if (&j == &walk || j["transportType"] == "walk")
                continue;
            // What counts as beating the walk depends on which end is fixed: with a set arrival a
            // ride must leave later, with a set departure it must arrive sooner. Both are strict,
            // so a tie with the walk fails.
            if (arriveBy) {
                EXPECT_GT(timeOf(j["departureTime"]), timeOf(walk["departureTime"]))
                    << "left before the walk";
            } else {
                EXPECT_LT(timeOf(j["arrivalTime"]), timeOf(walk["arrivalTime"]))
                    << "got there after the walk";
            }
        }
    }
}

// A trip starts along the street its origin lies on and turns into the street its destination
// lies on before it arrives, whichever streets the route takes between: the rider is never told
// to head along a cross street they are not on, nor to arrive with the last turn left out.
TEST(Journeys, ATripStartsOnTheOriginsStreetAndTurnsIntoTheDestinationsOne) {
    // Drops everything up to the first space, so "12 Example Street" gives "Example Street". With
    // no space, find returns npos, adding 1 wraps to 0, and the whole text is kept.
    const auto streetOf = [](const std::string& address) { return address.substr(address.find(' ') + 1); };
    BackendOptions pellOptions;
    pellOptions.flavour = "pell";
    // Declared before the cases because they hold their backend by reference; the trace message
    // also tells the two backends apart by address.
    const RunningBackend pell(pellOptions);
    const struct {
        const RunningBackend& backend;
        const char* types;
        const char* profile;
        bool startsOnTheOriginsStreet; // a cyclist may set off along a path nearer than any street
    } cases[] = {
        {sharedBackend(), "road", "maas_fastest", true},
        {sharedBackend(), "bicycle", "maas_quietest", true},
        {pell, "road", "maas_fastest", true},
        {pell, "bicycle", "maas_quietest", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.types) + " " + c.profile + (&c.backend == &pell ? " in pell" : ""));
        const Answer origin = c.backend.get("/api/places/at?location=" + kFrom);
        ASSERT_EQ(origin.status, 200);
        const std::string originStreet = streetOf(origin.document["features"][0]["properties"]["name"]);
        const Answer a =
            c.backend.get("/api/journeys?from=" + kFrom + "&to=" + kTo +
                          "&departAt=2026-03-05T09:00:00Z&favourPaths=paths&profile=" + c.profile +
                          "&transportTypes=" + c.types);
        ASSERT_EQ(a.status, 200) << a.body;
        ASSERT_FALSE(a.document["journeys"].empty());
        const json& directions = a.document["journeys"][0]["directions"];
        // Three is the least that holds a start, a last turn and an arrival as separate
        // instructions, and it keeps the size() - 2 index below valid.
        ASSERT_GE(directions.size(), 3u);
        const std::string finish = directions.back()["instruction"];
        ASSERT_EQ(finish.rfind("Arrive at ", 0), 0u) << finish;
        // The prefix "Arrive at " is 10 characters long, so "Arrive at 12 Example Street" becomes
        // "12 Example Street" and then "Example Street".
        const std::string destinationStreet = streetOf(finish.substr(10));
        const std::string lastTurn = directions[directions.size() - 2]["instruction"];
        EXPECT_TRUE(lastTurn.ends_with(" onto " + destinationStreet)) << lastTurn << ", then " << finish;
        if (c.startsOnTheOriginsStreet) {
            // The spaces around "on" make it a whole word, so an instruction that turns "onto" the
            // street does not pass for one that starts on it.
            EXPECT_TRUE(directions.front()["instruction"].get<std::string>().ends_with(" on " + originStreet))
                << directions.front()["instruction"] << " from " << originStreet;
        }
    }
}

TEST(Journeys, CyclingProfilesTakeDifferentRoutes) {
    std::set<std::string> shapes;
    for (const char* profile : {"maas_fastest", "maas_quietest", "maas_flattest"}) {
        const Answer a = journeys("bicycle", "departAt=2024-06-03T08:30:00%2B10:00", profile);
        ASSERT_EQ(a.status, 200);
        ASSERT_EQ(a.document["journeys"].size(), 1u);
        // The encoded line serves as the route's fingerprint: profiles that take the same course
        // add the same string, and the set keeps it once.
        shapes.insert(a.document["journeys"][0]["legs"][0]["polyline"].get<std::string>());
    }
    // Two of the three profiles may agree on a route; the test fails only when all three do.
    EXPECT_GE(shapes.size(), 2u);
}

TEST(Journeys, BadRequestsAreRefused) {
    const std::string base = "/api/journeys?from=" + kFrom + "&to=" + kTo;
    // In order: no time, both kinds of time, an unknown profile, an unknown mode, a date without a
    // time of day, and an origin that is not a coordinate pair. The first five share valid
    // endpoints, so those cannot be the cause of the refusal.
    for (const std::string& q :
         {base + "&profile=maas_fastest&transportTypes=walk",
          base + "&departAt=2024-06-03T08:30:00%2B10:00&arriveBy=2024-06-03T09:30:00%2B10:00&transportTypes="
                 "walk",
          base + "&departAt=2024-06-03T08:30:00%2B10:00&profile=maas_scenic&transportTypes=walk",
          base + "&departAt=2024-06-03T08:30:00%2B10:00&transportTypes=hovercraft",
          base + "&departAt=2024-06-03&transportTypes=walk",
          std::string("/api/journeys?from=x&to=1,2&departAt=2024-06-03T08:30:00Z&transportTypes=walk")}) {
        const Answer a = sharedBackend().get(q);
        // EXPECT rather than ASSERT, so one run reports each query that was wrongly accepted.
        EXPECT_EQ(a.status, 400) << q;
        EXPECT_TRUE(isErrorBody(a.document)) << q;
    }
}
