// Every endpoint's document checked against the wire formats the app decodes.
#include "BackendTestSupport.h"
#include "Geo.h"
#include "WireTime.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>

#include <sys/stat.h>

using namespace orvel::backend;
using namespace orvel::backend::test;

namespace {
// Latitude first, as the query parameter wants it; the coordinates in the answers have longitude
// first.
const std::string kCentre = "-37.81245,144.95951";
// A closed list: a stop type outside it fails the tests, so a new kind of stop has to be added
// here too.
const std::set<std::string> kStopTypes = {"train_station", "tram_stop",      "bus_stop",
                                          "ferry_stop",    "night_bus_stop", "tarni_station"};

// contains comes first because reading a missing key of a const document with [] is not allowed.
bool isString(const json& o, const char* key) { return o.contains(key) && o[key].is_string(); }
// Null is accepted but absence is not: the key must be there even when there is nothing to say.
bool isStringOrNull(const json& o, const char* key) {
    return o.contains(key) && (o[key].is_string() || o[key].is_null());
}

// The ASSERTs leave only this helper. The calling test goes on with its next line, though it is
// marked as failed.
void expectPoint(const json& geometry) {
    ASSERT_TRUE(geometry.is_object());
    EXPECT_EQ(geometry["type"], "Point");
    ASSERT_TRUE(geometry["coordinates"].is_array());
    // At least two numbers, longitude then latitude; a third, such as a height, would pass.
    ASSERT_GE(geometry["coordinates"].size(), 2u);
    EXPECT_TRUE(geometry["coordinates"][0].is_number() && geometry["coordinates"][1].is_number());
}

void expectRoute(const json& r) {
    EXPECT_TRUE(isString(r, "id") && isString(r, "name") && isString(r, "color")) << r;
    EXPECT_TRUE(r.contains("nightService") && r["nightService"].is_boolean()) << r;
    // Seven characters is the length of a colour written as "#rrggbb".
    EXPECT_EQ(r["color"].get<std::string>().size(), 7u);
}

void expectDisruption(const json& d) {
    EXPECT_TRUE(isString(d, "id") && isStringOrNull(d, "title") && isStringOrNull(d, "description")) << d;
}
} // namespace

TEST(ApiShape, LaunchConfigurationCarriesTheGateAndFeatures) {
    const Answer a = sharedBackend().get("/api/app-config?flavour=orvel");
    ASSERT_EQ(a.status, 200);
    const json& d = a.document;
    ASSERT_TRUE(d["ios"].is_object());
    EXPECT_TRUE(isString(d["ios"], "minVersion"));
    ASSERT_TRUE(d["ios"]["denylist"].is_array());
    // Whole seconds are required here, while the five settings below may also have a fraction.
    EXPECT_TRUE(d["minimumPollingIntervalSec"].is_number_integer());
    for (const char* k : {"defaultZoomLevel", "searchPaddingPercent", "requeryPaddingTolerancePercent",
                          "gpsUpdateIntervalSec", "gpsUpdateDistanceMeters"})
        EXPECT_TRUE(d[k].is_number()) << k;
    const json& tbt = d["features"]["turnByTurn"];
    ASSERT_TRUE(tbt.is_object());
    // An empty list would let the loop below pass without having checked a single reason.
    ASSERT_FALSE(tbt["feedback"]["reasonCodes"].empty());
    for (const json& r : tbt["feedback"]["reasonCodes"])
        EXPECT_TRUE(isString(r, "code") && isString(r, "codeDescription"));
    for (const char* f : {"parking", "favourites", "offersAndDiscounts"})
        EXPECT_TRUE(d["features"][f].is_object()) << f;
}

TEST(ApiShape, VersionGateIsConfigurable) {
    // Needs a backend of its own, because the gate is set when a backend starts and the shared one
    // serves other tests.
    BackendOptions o;
    o.minVersion = "9.1";
    o.currentVersion = "9.2";
    o.denylist = {"4.1.87", "4.1.88"};
    RunningBackend gated(o);
    const Answer a = gated.get("/api/app-config?flavour=zelvi");
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.document["ios"]["minVersion"], "9.1");
    EXPECT_EQ(a.document["ios"]["currentVersion"], "9.2");
    // Array equality covers length and order as well as the entries.
    EXPECT_EQ(a.document["ios"]["denylist"], json::array({"4.1.87", "4.1.88"}));
}

TEST(ApiShape, StopsAroundAPointAreStopFeaturesWithinTheRadius) {
    const Answer a =
        sharedBackend().get("/api/points-of-interest?type=all&location=" + kCentre + "&radius=600&zoom=15.0");
    ASSERT_EQ(a.status, 200);
    const json& features = a.document["features"];
    // Without this, an empty answer would satisfy every check in the loop.
    ASSERT_FALSE(features.empty());
    for (const json& f : features) {
        expectPoint(f["geometry"]);
        const json& p = f["properties"];
        EXPECT_EQ(p["property-identifier"], "point_of_interest");
        EXPECT_TRUE(isString(p, "id") && isString(p, "name"));
        EXPECT_TRUE(kStopTypes.count(p["type"].get<std::string>())) << p;
        // Swaps the order: index 1 is the latitude and index 0 the longitude, while LatLng takes
        // the latitude first.
        const LatLng at{f["geometry"]["coordinates"][1].get<double>(),
                        f["geometry"]["coordinates"][0].get<double>()};
        // One metre more than the radius of 600 asked for, so that rounding in the coordinates
        // does not fail a stop on the edge.
        EXPECT_LE(distanceMeters(at, {-37.81245, 144.95951}), 601.0);
    }
    // The limit is written "5.0", so a number with a decimal point has to be accepted. Exactly
    // five stops shows that it is both reached and kept.
    const Answer trams = sharedBackend().get("/api/points-of-interest?type=tram_stop&location=" + kCentre +
                                             "&radius=3000&zoom=15.0&limit=5.0");
    ASSERT_EQ(trams.status, 200);
    EXPECT_EQ(trams.document["features"].size(), 5u);
    for (const json& f : trams.document["features"])
        EXPECT_EQ(f["properties"]["type"], "tram_stop");
    // The map asks for every kind of stop as "public_transport": the same stops as "all".
    const Answer transit = sharedBackend().get(
        "/api/points-of-interest?type=public_transport&location=" + kCentre + "&radius=600&zoom=15.0");
    ASSERT_EQ(transit.status, 200);
    // Compares whole documents, so the same stops must also come in the same order.
    EXPECT_EQ(transit.document["features"], features);
}

TEST(ApiShape, StopDetailsHoldRoutesAndDisruptions) {
    // The busiest stop near the centre: the first one of the list.
    const Answer list =
        sharedBackend().get("/api/points-of-interest?location=" + kCentre + "&radius=300&zoom=16.0");
    ASSERT_FALSE(list.document["features"].empty());
    // Disruptions may be empty for a single stop, so the loop below could run without checking
    // any; this flag makes sure one was seen.
    bool sawDisruption = false;
    for (const json& f : list.document["features"]) {
        const Answer a =
            sharedBackend().get("/api/points-of-interest/" + f["properties"]["id"].get<std::string>());
        ASSERT_EQ(a.status, 200);
        // The details come as a feature collection too, with the stop as its first feature.
        const json& first = a.document["features"][0];
        expectPoint(first["geometry"]);
        const json& p = first["properties"];
        EXPECT_EQ(p["property-identifier"], "point_of_interest");
        EXPECT_TRUE(isString(p, "id") && isString(p, "name") &&
                    kStopTypes.count(p["type"].get<std::string>()));
        const json& details = p["point-of-interest-details"];
        EXPECT_TRUE(isStringOrNull(details, "address"));
        // Each stop near the centre must be served by at least one route.
        ASSERT_FALSE(details["routes"].empty());
        for (const json& r : details["routes"])
            expectRoute(r);
        for (const json& d : details["disruptions"]) {
            expectDisruption(d);
            sawDisruption = true;
        }
    }
    EXPECT_TRUE(sawDisruption) << "the centre's stops include a disrupted line";
    // An id that belongs to no stop gives 404 with the error document, not an empty collection.
    const Answer missing = sharedBackend().get("/api/points-of-interest/S9999");
    EXPECT_EQ(missing.status, 404);
    EXPECT_TRUE(isErrorBody(missing.document));
}

// A station's alert about its lifts names that station, in its details and its departures alike.
TEST(ApiShape, AStationsLiftAlertNamesTheStationItself) {
    // The radius of 20 km takes in stations well outside the centre, so that several with this
    // alert are found.
    const Answer list = sharedBackend().get("/api/points-of-interest?type=train_station&location=" + kCentre +
                                            "&radius=20000&zoom=12.0");
    ASSERT_EQ(list.status, 200);
    // Counts alerts rather than stations: one station seen in its details and in its departures
    // adds two.
    int stations = 0;
    for (const json& f : list.document["features"]) {
        const std::string id = f["properties"]["id"].get<std::string>();
        const std::string name = f["properties"]["name"].get<std::string>();
        const Answer details = sharedBackend().get("/api/points-of-interest/" + id);
        // pinnedNow() fixes the moment the answer is worked out for, so the result does not depend
        // on when the test runs.
        const Answer departures =
            sharedBackend().get("/api/points-of-interest/" + id + "/departures?limit=20", pinnedNow());
        ASSERT_EQ(details.status, 200);
        ASSERT_EQ(departures.status, 200) << departures.body;
        // Walks both arrays through pointers without copying them, which works because `details`
        // and `departures` live until the end of this pass.
        for (const json* alerts : {&details.document["features"][0]["properties"]["point-of-interest-details"]
                                              ["disruptions"],
                                   &departures.document["disruptions"]})
            for (const json& d : *alerts) {
                if (d["title"] != "Lifts out of service")
                    continue;
                // rfind with position 0 looks at the start of the text only, so a result of 0
                // means "begins with". The name must stand right after "The lifts at ", which
                // rules out another station's name there.
                EXPECT_EQ(d["description"].get<std::string>().rfind("The lifts at " + name + " are", 0), 0u)
                    << name << ": " << d["description"];
                ++stations;
            }
    }
    // Also keeps the test from passing when no such alert was found at all.
    EXPECT_GE(stations, 4) << "several stations of the line, each in both answers";
}

// The terms promise only what the app offers: an account is closed by asking for it to be
// deactivated, since the app cannot delete one, and only zelvi and pell show that row in their
// settings; orvel's traveller is sent to the support address.
TEST(ApiShape, TheTermsOfferOnlyWhatTheFlavourDoes) {
    const struct {
        const char* flavour;
        const char* path;
        const char* present;
        const char* absent;
    } cases[] = {
        {"orvel", "/pages/terms", "write to support@orvel.example", "Deactivate account"},
        {"zelvi", "/help/articles/terms", "from the settings (Deactivate account)", "support@"},
        {"pell", "/help/articles/terms", "from the settings (Deactivate account)", "support@"},
    };
    for (const auto& c : cases) {
        // The flavour is chosen when a backend starts, so each case runs its own.
        BackendOptions o;
        o.flavour = c.flavour;
        const RunningBackend backend(o);
        const Answer terms = backend.get(c.path);
        ASSERT_EQ(terms.status, 200) << c.flavour;
        EXPECT_EQ(terms.body.find("delete your account"), std::string::npos)
            << c.flavour << ": " << terms.body;
        // `present` and `absent` are checked together: a page that carried both ways of closing an
        // account would fail, as would one that named neither.
        EXPECT_NE(terms.body.find(c.present), std::string::npos) << c.flavour << ": " << terms.body;
        EXPECT_EQ(terms.body.find(c.absent), std::string::npos) << c.flavour << ": " << terms.body;
    }
}

TEST(ApiShape, TimesAreNamedInTheFlavoursOwnZone) {
    const struct {
        const char* flavour;
        const char* centre;
        const char* zone;
    } cases[] = {{"orvel", "-37.81245,144.95951", "Australia/Melbourne"},
                 {"zelvi", "-33.86880,151.20930", "Australia/Sydney"}};
    for (const auto& c : cases) {
        BackendOptions o;
        o.flavour = c.flavour;
        // Set for the pinned clock that the departures request below uses.
        o.testMode = true;
        RunningBackend backend(o);
        // Asks around the flavour's own centre, since a point in the other city may have no stops
        // of this backend.
        const Answer list = backend.get(std::string("/api/points-of-interest?type=all&location=") + c.centre +
                                        "&radius=2000&zoom=15.0");
        ASSERT_FALSE(list.document["features"].empty()) << c.flavour;
        const std::string stopId = list.document["features"][0]["properties"]["id"];
        const Answer a =
            backend.get("/api/points-of-interest/" + stopId + "/departures?limit=1", pinnedNow());
        ASSERT_EQ(a.status, 200) << c.flavour;
        ASSERT_FALSE(a.document["departures"].empty()) << c.flavour;
        // The zone is expected as a region name and not as an offset; the two cities share their
        // offset in June, so only the name tells them apart.
        EXPECT_EQ(a.document["departures"][0]["scheduledDepartureTimeZone"], c.zone) << c.flavour;
    }
}

TEST(ApiShape, DeparturesAndTheTimetableOfTheirRun) {
    const Answer list = sharedBackend().get("/api/points-of-interest?type=tram_stop&location=" + kCentre +
                                            "&radius=2000&zoom=15.0&limit=1.0");
    const std::string stopId = list.document["features"][0]["properties"]["id"];
    const Answer a =
        sharedBackend().get("/api/points-of-interest/" + stopId + "/departures?limit=6", pinnedNow());
    ASSERT_EQ(a.status, 200);
    const json& deps = a.document["departures"];
    // Exactly the limit asked for, which also makes reading deps[0] further down valid.
    ASSERT_EQ(deps.size(), 6u);
    // Collected before the departures are looked at, so that every departure can be checked to
    // point at a route listed in the same answer.
    std::set<std::string> routeIds;
    for (const json& r : a.document["routes"]) {
        expectRoute(r);
        routeIds.insert(r["id"]);
    }
    for (const json& d : a.document["disruptions"])
        expectDisruption(d);
    // Lower than any value to be expected, so the first departure passes the comparison.
    long long previous = -1000000;
    for (const json& d : deps) {
        EXPECT_TRUE(isString(d, "routeId") && routeIds.count(d["routeId"].get<std::string>())) << d;
        EXPECT_TRUE(isString(d, "departureId") && isString(d, "runUri") && isString(d, "runId"));
        EXPECT_TRUE(d.contains("disruptionIds") && d["disruptionIds"].is_array());
        EXPECT_TRUE(isStringOrNull(d, "departureArea") && isStringOrNull(d, "direction"));
        EXPECT_TRUE(isWireTime(d["scheduledDepartureTime"]) && isWireTime(d["estimatedDepartureTime"])) << d;
        ASSERT_TRUE(d["departingInSec"].is_number_integer());
        EXPECT_GE(d["departingInSec"].get<long long>(), previous) << "sorted by departure";
        // A departure may stay in the list for up to a minute after it has left, so slightly
        // negative values are fine.
        EXPECT_GE(d["departingInSec"].get<long long>(), -60);
        previous = d["departingInSec"];
        // The timetable view finds the stop among the dash-separated parts of the departure id.
        EXPECT_NE(("-" + d["departureId"].get<std::string>() + "-").find("-" + stopId + "-"),
                  std::string::npos);
    }
    const json& first = deps[0];
    // The runUri is relative to "/api", so the prefix is put in front before it is followed.
    const Answer run = sharedBackend().get("/api" + first["runUri"].get<std::string>());
    ASSERT_EQ(run.status, 200);
    bool containsStop = false;
    // Empty until the first step has been read, as that one has no earlier time to compare with.
    std::optional<Seconds> last;
    for (const json& s : run.document["steps"]) {
        EXPECT_TRUE(isString(s, "stopId") && isString(s, "stopName") && s["lat"].is_number() &&
                    s["long"].is_number());
        // Must stop the test on failure, because the next line dereferences the parsed time
        // without asking whether there is one.
        ASSERT_TRUE(isWireTime(s["departureTime"]));
        const Seconds t = *parseWireTime(s["departureTime"].get<std::string>());
        if (last) {
            // Strictly later: two stops of a run with the same time would fail.
            EXPECT_GT(t, *last);
        }
        last = t;
        if (s["stopId"] == stopId) {
            containsStop = true;
            // The run's timetable holds the scheduled time, so it is compared with that and not
            // with the estimate.
            EXPECT_EQ(s["departureTime"], first["scheduledDepartureTime"]);
        }
    }
    // Without it, a run that never calls at the stop would pass, as the comparison above would not
    // have been reached.
    EXPECT_TRUE(containsStop);

    // The routes filter keeps only the named routes.
    const std::string oneRoute = first["routeId"];
    const Answer filtered = sharedBackend().get(
        "/api/points-of-interest/" + stopId + "/departures?routes=" + oneRoute + "&limit=20", pinnedNow());
    ASSERT_EQ(filtered.status, 200);
    // The filter must leave something over, or the loop below would prove nothing.
    ASSERT_FALSE(filtered.document["departures"].empty());
    for (const json& d : filtered.document["departures"])
        EXPECT_EQ(d["routeId"], oneRoute);
    EXPECT_EQ(sharedBackend().get("/api/runs/T1_0_20240603_1").status, 404);
}

// A line's first trip leaves at the same clock time every Sunday, the Sundays the clocks go back
// (a day of 25 hours) and forward (23 hours) included, and its run's timetable says the same.
TEST(ApiShape, TheFirstTramKeepsItsClockTimeOnTheSundaysTheClocksChange) {
    // Two cities with the same clock changes, each asked at a point where its own backend has
    // stops.
    const struct {
        const char* flavour;
        const char* centre;
    } flavours[] = {{"orvel", "-37.81245,144.95951"}, {"zelvi", "-33.86880,151.20930"}};
    // Before the first trams, on an ordinary Sunday and on the two Sundays of a change.
    const char* const sundays[] = {"2024-04-14T04:00:00+10:00", "2024-04-07T04:00:00+10:00",
                                   "2024-10-06T04:00:00+11:00", "2024-10-13T04:00:00+11:00"};
    for (const auto& f : flavours) {
        BackendOptions o;
        o.flavour = f.flavour;
        o.testMode = true;
        RunningBackend backend(o);
        const Answer list = backend.get(std::string("/api/points-of-interest?type=tram_stop&location=") +
                                        f.centre + "&radius=2000&zoom=15.0&limit=1.0");
        ASSERT_FALSE(list.document["features"].empty()) << f.flavour;
        const std::string stopId = list.document["features"][0]["properties"]["id"];
        // Serves only to pick a line at this stop; the Sundays below are then asked about that
        // same line.
        const Answer monday =
            backend.get("/api/points-of-interest/" + stopId + "/departures?limit=1", pinnedNow());
        ASSERT_FALSE(monday.document["departures"].empty()) << f.flavour;
        // With the route fixed and a limit of 1, each answer is the first trip of one line, so the
        // clock times can be compared with each other.
        const std::string path = "/api/points-of-interest/" + stopId + "/departures?limit=1&routes=" +
                                 monday.document["departures"][0]["routeId"].get<std::string>();
        // Filled by the first Sunday, the ordinary one, and the measure for the three after it.
        std::string firstClockTime;
        for (const char* sunday : sundays) {
            const Answer a = backend.get(path, pinnedNow(sunday));
            ASSERT_EQ(a.status, 200) << sunday;
            // Checked before the element is read, since [0] of an empty array is not there.
            ASSERT_EQ(a.document["departures"].size(), 1u) << sunday;
            const json& d = a.document["departures"][0];
            const std::string scheduled = d["scheduledDepartureTime"];
            // "yyyy-MM-ddTHH:mm:ss+hh:mm": the same day, offset and clock time as the Sunday asked about.
            EXPECT_EQ(scheduled.substr(0, 10), std::string(sunday).substr(0, 10))
                << f.flavour << " " << sunday;
            // Position 19 is where the offset starts: "2024-04-07T04:00:00+10:00" gives "+10:00".
            // On that day the clocks have already gone back by four, so an offset still at
            // "+11:00" would fail.
            EXPECT_EQ(scheduled.substr(19), std::string(sunday).substr(19)) << f.flavour << " " << sunday;
            if (firstClockTime.empty())
                firstClockTime = scheduled.substr(11, 8);
            // Eight characters from position 11 are the clock time, "04:00:00" in a text such as
            // "2024-04-14T04:00:00+10:00". A start counted as elapsed hours from midnight would
            // come out an hour off on the Sundays of a change.
            EXPECT_EQ(scheduled.substr(11, 8), firstClockTime) << f.flavour << " " << sunday;
            const Answer run = backend.get("/api" + d["runUri"].get<std::string>());
            ASSERT_EQ(run.status, 200) << run.body;
            bool found = false;
            for (const json& step : run.document["steps"])
                if (step["stopId"] == stopId) {
                    found = true;
                    // Compared as text, so the offset has to agree as well and not just the
                    // instant.
                    EXPECT_EQ(step["departureTime"], scheduled) << f.flavour << " " << sunday;
                }
            EXPECT_TRUE(found) << d["runUri"];
        }
    }
}

TEST(ApiShape, OffScheduleMakesTheFirstDeparturesToComeLateAndEarly) {
    BackendOptions o;
    o.testMode = true; // for the pinned clock
    o.offSchedule = true;
    RunningBackend offSchedule(o);
    const std::string path = "/api/points-of-interest/S0004/departures?limit=8";
    // The shared backend gives the undisturbed answer for the same stop and the same pinned
    // moment, so any difference comes from offSchedule.
    const Answer plain = sharedBackend().get(path, pinnedNow());
    const Answer moved = offSchedule.get(path, pinnedNow());
    ASSERT_EQ(plain.status, 200);
    ASSERT_EQ(moved.status, 200);
    const json& before = plain.document["departures"];
    const json& after = moved.document["departures"];
    // Both lists must be equally long, because the loop pairs them by index.
    ASSERT_EQ(after.size(), before.size());
    // Dereferences the result at once, so it may be used only on fields that hold a valid time.
    const auto at = [](const json& d, const char* key) { return *parseWireTime(d[key].get<std::string>()); };
    // Expected minus timetable time of each departure still to come, in order: late, early, as it was.
    std::vector<Seconds> lateness;
    for (size_t i = 0; i < after.size(); ++i) {
        // Expected times stay as they were; it is the timetable time that is moved. A tram
        // expected at 08:10 that is to be 180 seconds late gets 08:07 as its scheduled time, and
        // one 120 seconds early gets 08:12.
        EXPECT_EQ(after[i]["estimatedDepartureTime"], before[i]["estimatedDepartureTime"]);
        EXPECT_EQ(after[i]["departingInSec"], before[i]["departingInSec"]);
        // A departure that has left, or leaves this very second, keeps its times and does not
        // count as one of the first to come.
        if (after[i]["departingInSec"].get<long long>() <= 0) {
            EXPECT_EQ(after[i]["scheduledDepartureTime"], before[i]["scheduledDepartureTime"]);
            continue;
        }
        lateness.push_back(at(after[i], "estimatedDepartureTime") - at(after[i], "scheduledDepartureTime"));
        // The size is taken after the push, so this begins with the third departure to come, from
        // which on nothing is moved.
        if (lateness.size() > 2) {
            EXPECT_EQ(after[i]["scheduledDepartureTime"], before[i]["scheduledDepartureTime"]);
        }
    }
    // Protects the two indexes below, and makes sure at least one unmoved departure was checked.
    ASSERT_GE(lateness.size(), 3u);
    // Positive means later than the timetable, negative earlier: three minutes late, then two
    // minutes early.
    EXPECT_EQ(lateness[0], 180);
    EXPECT_EQ(lateness[1], -120);
}

TEST(ApiShape, ParkingAreasAndDetailsFollowTheWindow) {
    // The corners of the visible map, with the latitudes negative: north, -37.78, is the larger
    // number.
    const std::string box =
        "&bound.north=-37.78&bound.east=144.99&bound.south=-37.85&bound.west=144.93&zoom=14";
    // The "+" of the offset is written "%2B", as a bare plus in a query is commonly read as a
    // space.
    const Answer a =
        sharedBackend().get("/api/parking/locations?type=parking&location=" + kCentre + box +
                            "&arriveBy=2024-06-03T10:00:00%2B10:00&departAt=2024-06-03T12:00:00%2B10:00");
    ASSERT_EQ(a.status, 200);
    const json& features = a.document["features"];
    ASSERT_GE(features.size(), 50u);
    // Gathers the kinds of geometry met, for the comparison after the loop.
    std::set<std::string> geometries;
    for (const json& f : features) {
        const json& p = f["properties"];
        EXPECT_TRUE(p["type"] == "on_street" || p["type"] == "off_street");
        EXPECT_TRUE(isString(p, "id") && !p["id"].get<std::string>().empty());
        // A place that does not report its bays has to say "not_provided" rather than leave the
        // key out.
        EXPECT_TRUE(p["parking-availability"] == "vacancies" || p["parking-availability"] == "full" ||
                    p["parking-availability"] == "not_provided");
        EXPECT_TRUE(p["cost"].is_number() && p["number-of-bays"].is_number() && p["distance"].is_number());
        const json& route = p["routes"][0];
        EXPECT_TRUE(isString(route, "transportType") && isString(route, "arrivalTime") &&
                    route["durationSec"].is_number());
        geometries.insert(f["geometry"]["type"]);
        // Opening hours are looked at for car parks only; items() gives each day's name along with
        // its hours.
        if (p["type"] == "off_street") {
            for (const auto& [day, hours] : p["opening-hours"].items())
                EXPECT_TRUE(isString(hours, "openTime") && isString(hours, "closeTime")) << day;
        }
    }
    // Equality in both directions: all three kinds have to occur in the window, and no other may.
    EXPECT_EQ(geometries, (std::set<std::string>{"Point", "LineString", "MultiPolygon"}));

    // A tall vehicle sees fewer car parks.
    const Answer tall = sharedBackend().get("/api/parking/locations?type=off_street&location=" + kCentre +
                                            box + "&vehicleHeight=2.4");
    // The same question without a height, as the measure for the tall vehicle's answer.
    const Answer any =
        sharedBackend().get("/api/parking/locations?type=off_street&location=" + kCentre + box);
    // Strictly fewer, so at least one car park in the window must be too low for 2.4.
    EXPECT_LT(tall.document["features"].size(), any.document["features"].size());

    // Details come as a plain object with latitude and longitude fields, unlike the map's answer,
    // which is a feature collection.
    const Answer d = sharedBackend().get(
        "/api/parking/locations/off_street/CP002?arriveBy=2024-06-03T10:00:00%2B10:00&location=" + kCentre);
    ASSERT_EQ(d.status, 200);
    const json& p = d.document;
    EXPECT_TRUE(isString(p, "id") && isString(p, "description") && p["type"] == "off_street");
    EXPECT_TRUE(p["latitude"].is_number() && p["longitude"].is_number());
    ASSERT_FALSE(p["parkingOptions"].empty());
    for (const json& band : p["parkingOptions"]) {
        // Notes and times may be null, for a band without them, but their keys have to be present.
        EXPECT_TRUE(isString(band, "name") && isStringOrNull(band, "notes") &&
                    isStringOrNull(band, "startTime") && isStringOrNull(band, "endTime"));
        ASSERT_TRUE(band["days"].is_array());
        for (const json& price : band["prices"])
            EXPECT_TRUE(isString(price, "label") && price["price"].is_number());
    }
    EXPECT_TRUE(p["clearance"]["type"].is_string() && p["clearance"]["height"].is_number());
    EXPECT_TRUE(p["facilities"][0]["name"].is_string());
    EXPECT_TRUE(p["distance"].is_number());
    // The app asks by the id it composed from the map's answer ("<type>_<id>"): the same place.
    const Answer composed = sharedBackend().get(
        "/api/parking/locations/off_street/off_street_CP002?arriveBy=2024-06-03T10:00:00%2B10:00&location=" +
        kCentre);
    ASSERT_EQ(composed.status, 200);
    // The whole document must agree, so its id is the same whichever form was asked for.
    EXPECT_EQ(composed.document, d.document);
    const Answer street = sharedBackend().get("/api/parking/locations/on_street/OS001");
    ASSERT_EQ(street.status, 200);
    EXPECT_TRUE(street.document["phoneNumber"].is_null());
    // CP002 exists, but as off_street. The type in the path counts, so the id alone does not find
    // it.
    EXPECT_EQ(sharedBackend().get("/api/parking/locations/on_street/CP002").status, 404);
}

TEST(ApiShape, ParkingAvailabilityChangesOverTheDay) {
    int changed = 0;
    for (const char* id : {"CP001", "CP002", "CP003", "CP004"}) {
        // The same car park is asked about at three in the morning and at half past twelve on one
        // day; no pinned clock is needed because arriveBy names the time.
        const Answer night = sharedBackend().get(std::string("/api/parking/locations/off_street/") + id +
                                                 "?arriveBy=2024-06-03T03:00:00%2B10:00");
        const Answer noon = sharedBackend().get(std::string("/api/parking/locations/off_street/") + id +
                                                "?arriveBy=2024-06-03T12:30:00%2B10:00");
        ASSERT_EQ(night.status, 200);
        // A car park without a freeBays field is passed over, and the check for the field comes
        // first so that a missing one is never read.
        if (night.document.contains("freeBays") && night.document["freeBays"] != noon.document["freeBays"])
            ++changed;
    }
    // Three of the four must differ. One may have equal numbers at both hours, or report none.
    EXPECT_GE(changed, 3);
}

TEST(ApiShape, PlacesSearchAndReverseLookup) {
    const Answer a = sharedBackend().get("/api/places/search?location=" + kCentre + "&query=station");
    ASSERT_EQ(a.status, 200);
    ASSERT_FALSE(a.document["features"].empty());
    for (const json& f : a.document["features"]) {
        expectPoint(f["geometry"]);
        const json& p = f["properties"];
        EXPECT_TRUE(isString(p, "id") && isString(p, "name") && isString(p, "address") &&
                    isString(p, "type"));
        // isString above accepts an empty text, so this is checked separately.
        EXPECT_FALSE(p["name"].get<std::string>().empty());
    }
    // An encoded "&" is part of the text, not a new parameter.
    const Answer amp = sharedBackend().get("/api/places/search?location=&query=A%26B");
    // Also shows that an empty location is accepted when searching by text, whereas the lookup by
    // place refuses it with 400.
    EXPECT_EQ(amp.status, 200);
    EXPECT_TRUE(amp.document["features"].is_array());
    const Answer at = sharedBackend().get("/api/places/at?location=" + kCentre);
    ASSERT_EQ(at.status, 200);
    ASSERT_FALSE(at.document["features"].empty());
    // The first answer is the street address, written out whole in "address" (a dropped pin's
    // card shows the address as its name).
    const json& first = at.document["features"][0]["properties"];
    const std::string name = first["name"].get<std::string>();
    EXPECT_FALSE(name.empty());
    // The address must begin with the name and a comma: for a name "1 Example St", something like
    // "1 Example St, Town". An address equal to the name alone would fail.
    EXPECT_EQ(first["address"].get<std::string>().rfind(name + ", ", 0), 0u) << first;
}

TEST(ApiShape, BreadcrumbsAndFeedbackAreStoredAndReadBack) {
    // Lists of key and value pairs become objects. The additional pair of braces around the
    // breadcrumb makes "breadcrumbs" an array with one object in it.
    const json batch = {
        {"routeId", "J1"},
        {"rerouteIndex", 0},
        {"breadcrumbs",
         {{{"recordedTimestamp", "2024-06-03T08:30:12+10:00"},
           {"location", {{"latitude", -37.81}, {"longitude", 144.96}, {"gpsQualityHdop", 5.0}}},
           {"speedAverageKph", 4.2},
           {"currentDirectionStep", json::object()}}}}};
    // dump(2) indents the text, while the repeat below uses the compact form, so the two bodies
    // differ in bytes but hold the same document.
    const Answer posted = sharedBackend().request("POST", "/api/routes/J1/locations", batch.dump(2));
    ASSERT_EQ(posted.status, 201);
    EXPECT_FALSE(posted.body.empty());
    // A client that lost the answer sends the same batch again (in another layout): kept once,
    // and the repeat is still a success. Another batch of the route is kept beside it.
    EXPECT_EQ(sharedBackend().request("POST", "/api/routes/J1/locations", batch.dump()).status, 201);
    // Differs from the first batch by a timestamp 15 seconds later and nothing else, which must be
    // enough to make it another batch.
    json later = batch;
    later["breadcrumbs"][0]["recordedTimestamp"] = "2024-06-03T08:30:27+10:00";
    ASSERT_EQ(sharedBackend().request("POST", "/api/routes/J1/locations", later.dump()).status, 201);
    const Answer back = sharedBackend().get("/test/breadcrumbs?routeId=J1");
    // Three posts, two batches. The count is exact, so no other test may store breadcrumbs for J1
    // on the shared backend; the J1 bodies in the test of bad parameters are refused and leave
    // nothing behind.
    ASSERT_EQ(back.document["batches"].size(), 2u);
    // Read back in the order in which they were first sent, with every field as it was.
    EXPECT_EQ(back.document["batches"][0], batch);
    EXPECT_EQ(back.document["batches"][1], later);

    const json fb = {{"score", 5}, {"code", "ROUTE_UNSAFE"}, {"comments", "Dark underpass"}};
    ASSERT_EQ(sharedBackend().request("POST", "/api/routes/J1/feedback", fb.dump()).status, 201);
    const Answer fbBack = sharedBackend().get("/test/feedback?routeId=J1");
    ASSERT_EQ(fbBack.document["feedback"].size(), 1u);
    // The stored entry wraps what was sent in "body", so the comparison goes one level down.
    EXPECT_EQ(fbBack.document["feedback"][0]["body"], fb);
    // A rating with no reason (the top rating, or Submit with none chosen) travels with an empty
    // code at any score; a code that was never configured is refused.
    struct Rating {
        int score;
        const char* code;
        int status;
    };
    // Takes the ends of the range: 0 and 10 are accepted and 11 is not. NOT_A_REASON comes with a
    // valid score, so its refusal is due to the code alone.
    for (const Rating& r : {Rating{10, "", 201}, Rating{0, "", 201}, Rating{5, "", 201},
                            Rating{5, "NOT_A_REASON", 400}, Rating{11, "", 400}}) {
        const json body = {{"score", r.score}, {"code", r.code}, {"comments", ""}};
        EXPECT_EQ(sharedBackend().request("POST", "/api/routes/J2/feedback", body.dump()).status, r.status)
            << body;
    }
    // Only the three accepted ratings are kept; the two answered with 400 must not appear.
    EXPECT_EQ(sharedBackend().get("/test/feedback?routeId=J2").document["feedback"].size(), 3u);
    // Feedback without a route is refused instead of being lost under an empty id.
    const Answer noRoute = sharedBackend().request("POST", "/api/routes//feedback", fb.dump());
    EXPECT_EQ(noRoute.status, 400);
    // The refusal carries the usual error document, so the app can read it like any other.
    EXPECT_TRUE(isErrorBody(noRoute.document));
}

TEST(ApiShape, BadParametersGet400WithTheErrorBody) {
    struct Case {
        const char* method;
        std::string path;
        std::string body;
    };
    // A valid map window, so that a case using it fails only for the parameter it is about.
    const std::string box =
        "&bound.north=-37.78&bound.east=144.99&bound.south=-37.85&bound.west=144.93&zoom=14";
    // Each row is one request to be refused. Some are malformed, such as a radius of "ten". Others
    // read well but make no sense: a latitude of 91, a north of -37.9 below a south of -37.85, or
    // an arriveBy two hours after departAt. "Orvel" with a capital shows that flavours are matched
    // by case.
    const Case cases[] = {
        {"GET", "/api/app-config", ""},
        {"GET", "/api/app-config?flavour=Orvel", ""},
        {"GET", "/api/points-of-interest?location=91,0&radius=10&zoom=14.0", ""},
        {"GET", "/api/points-of-interest?location=" + kCentre + "&radius=ten&zoom=14.0", ""},
        {"GET", "/api/points-of-interest?location=" + kCentre + "&radius=10&zoom=nan", ""},
        {"GET", "/api/points-of-interest?type=bus&location=" + kCentre + "&radius=10&zoom=14.0", ""},
        {"GET", "/api/points-of-interest/S0001/departures?limit=0", ""},
        {"GET", "/api/points-of-interest/S0001/departures?limit=1e9", ""},
        {"GET", "/api/parking/locations?type=garage&location=" + kCentre + box, ""},
        {"GET",
         "/api/parking/locations?type=parking&location=" + kCentre +
             "&bound.north=-37.9&bound.east=144.99&bound.south=-37.85&bound.west=144.93&zoom=14",
         ""},
        {"GET",
         "/api/parking/locations?type=parking&location=" + kCentre + box +
             "&arriveBy=2024-06-03T12:00:00%2B10:00&departAt=2024-06-03T10:00:00%2B10:00",
         ""},
        {"GET", "/api/parking/locations?type=parking&location=" + kCentre + box + "&vehicleHeight=-1", ""},
        {"GET", "/api/parking/locations/garage/CP001", ""},
        {"GET", "/api/parking/locations/off_street/CP001?arriveBy=tomorrow", ""},
        {"GET", "/api/places/search?location=" + kCentre, ""},
        {"GET", "/api/places/at?location=", ""},
        {"POST", "/api/routes/J1/locations", "not json"},
        {"POST", "/api/routes/J1/locations", R"({"routeId":"J1","rerouteIndex":0.5,"breadcrumbs":[]})"},
        {"POST", "/api/routes/J1/feedback", R"({"score":"5","code":"","comments":""})"},
        {"POST", "/api/authenticate", R"({"method":"password","jwtToken":"x"})"},
        {"POST", "/identity/v1/verifications", R"({"phoneNumber":"0412 345 678"})"},
        {"POST", "/identity/v1/sign-in", R"({"verificationId":"nope","code":"123456"})"},
    };
    for (const Case& c : cases) {
        // For the GET rows the body is empty; it matters only to the POST rows.
        const Answer a = sharedBackend().request(c.method, c.path, c.body);
        EXPECT_EQ(a.status, 400) << c.method << " " << c.path << " " << a.body;
        EXPECT_TRUE(isErrorBody(a.document)) << c.path << " " << a.body;
    }
    const Answer unknown = sharedBackend().get("/api/no-such-thing");
    // A path that does not exist is told apart from a bad parameter: 404, with the same error
    // document.
    EXPECT_EQ(unknown.status, 404);
    EXPECT_TRUE(isErrorBody(unknown.document));
}

TEST(ApiShape, HttpsServesTheBuildCertificateAndThePinsFileMatchesIt) {
    const std::string dir = ORVEL_BACKEND_TLS_DIR_PUBLIC;
    httplib::SSLClient client("127.0.0.1", sharedBackend().httpsPort());
    // The served certificate is given as the CA itself, so the check passes only if the server
    // presents the one in this directory.
    client.set_ca_cert_path((dir + "/cert.pem").c_str());
    client.enable_server_certificate_verification(true);
    const auto res = client.Get("/api/app-config?flavour=pell");
    // False when there was no answer at all, a failed handshake included; it has to hold before
    // res is dereferenced.
    ASSERT_TRUE(res) << "TLS handshake with the generated certificate";
    EXPECT_EQ(res->status, 200);

    // sha256/<base64 of SHA-256 over the DER SubjectPublicKeyInfo> of the served certificate.
    FILE* f = std::fopen((dir + "/cert.pem").c_str(), "r");
    ASSERT_TRUE(f);
    X509* cert = PEM_read_X509(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    ASSERT_TRUE(cert);
    unsigned char* der = nullptr;
    // With `der` null, OpenSSL allocates the buffer itself and returns its length, hence the
    // OPENSSL_free below. X509_get0_pubkey hands out a key that still belongs to the certificate,
    // so the certificate is freed only afterwards.
    const int len = i2d_PUBKEY(X509_get0_pubkey(cert), &der);
    // 32 bytes is the size of a SHA-256 digest.
    unsigned char digest[32];
    unsigned int digestLen = 0;
    EVP_Digest(der, static_cast<size_t>(len), digest, &digestLen, EVP_sha256(), nullptr);
    OPENSSL_free(der);
    X509_free(cert);
    // 32 bytes make 44 characters of base64, and EVP_EncodeBlock adds a closing zero. That fits in
    // 64, and the result can be read as a C string.
    unsigned char b64[64];
    EVP_EncodeBlock(b64, digest, static_cast<int>(digestLen));
    std::ifstream pins(dir + "/keys.json");
    std::stringstream text;
    text << pins.rdbuf();
    // With exceptions turned off, a missing or broken file gives a value that is not an object,
    // which the next line reports as a failure.
    const json doc = json::parse(text.str(), nullptr, false);
    ASSERT_TRUE(doc.is_object());
    // The array must hold this one pin and nothing else; a leftover pin from an earlier
    // certificate would fail.
    EXPECT_EQ(doc["keys"], json::array({std::string("sha256/") + reinterpret_cast<char*>(b64)}));
}

// The certificate is made at build time but valid from years before: a TLS client whose clock reads
// a date before the build (a clock set back, a replayed day) still connects. Its notAfter stays
// years ahead.
TEST(ApiShape, TheBuildCertificateHoldsAtDatesBeforeTheBuild) {
    const std::string path = std::string(ORVEL_BACKEND_TLS_DIR_PUBLIC) + "/cert.pem";
    struct stat made {};
    ASSERT_EQ(::stat(path.c_str(), &made), 0);
    // The file's modification time stands for the time of the build. Anything that rewrites or
    // touches the file later moves this reference with it.
    const std::time_t built = made.st_mtime;
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_TRUE(f);
    X509* cert = PEM_read_X509(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    ASSERT_TRUE(cert);
    // 365 days without leap days, so four of these are 1460 days, about a day less than four
    // calendar years.
    constexpr std::time_t kYear = 365 * 86400;
    // Given a null pointer, ASN1_TIME_set allocates the result, so both times are freed below.
    ASN1_TIME* fourYearsBefore = ASN1_TIME_set(nullptr, built - 4 * kYear);
    ASN1_TIME* yearAfter = ASN1_TIME_set(nullptr, built + kYear);
    int days = 0, seconds = 0;
    // ASN1_TIME_diff counts from its first time to its second and is positive when the second is
    // later. So notBefore has to lie on or before the date four years ahead of the build.
    EXPECT_TRUE(ASN1_TIME_diff(&days, &seconds, X509_get0_notBefore(cert), fourYearsBefore) && days >= 0)
        << "notBefore is less than four years before the build";
    // Counts from a year after the build, so more than 365 further days means more than two years
    // in all.
    EXPECT_TRUE(ASN1_TIME_diff(&days, &seconds, yearAfter, X509_get0_notAfter(cert)) && days > 365)
        << "notAfter is less than two years after the build";
    ASN1_TIME_free(fourYearsBefore);
    ASN1_TIME_free(yearAfter);
    X509_free(cert);

    // A TLS connection whose certificate check reads the given time.
    const auto connectsAt = [](std::time_t when) {
        // A new client for each time, so each call makes its own handshake and its own check of
        // the certificate.
        httplib::SSLClient client("127.0.0.1", sharedBackend().httpsPort());
        client.set_ca_cert_path((std::string(ORVEL_BACKEND_TLS_DIR_PUBLIC) + "/cert.pem").c_str());
        client.enable_server_certificate_verification(true);
        // Must come before Get, since the connection takes its check time from the context when it
        // is made. The parameters belong to the context and are not freed here.
        X509_VERIFY_PARAM_set_time(SSL_CTX_get0_param(client.ssl_context()), when);
        const auto res = client.Get("/api/app-config?flavour=orvel");
        // A refused handshake leaves res empty, and the && keeps its status from being read then.
        return res && res->status == 200;
    };
    // Two years back lies inside the four that notBefore must cover. Six years back, tried last,
    // has to be refused, so notBefore may not be much earlier either.
    EXPECT_TRUE(connectsAt(built - 2 * kYear)) << "two years before the build";
    EXPECT_TRUE(connectsAt(std::time(nullptr)));
    // The clock given is the one the check reads: before notBefore the certificate is refused.
    EXPECT_FALSE(connectsAt(built - 6 * kYear));
}
