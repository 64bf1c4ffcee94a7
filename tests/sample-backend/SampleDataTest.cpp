// The sample region reads as a real one through the backend's answers: what the map labels can be
// searched for, house numbers lie on their streets, stops are found by their names, a search lists
// the same places in the same order every time, planned routes have no steps of a few metres and
// metered streets are priced for the hours their meters run.
#include "BackendTestSupport.h"
#include "Geo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace orvel::backend;
using namespace orvel::backend::test;

namespace sampledata {

const std::string kCentre = "-37.81245,144.95951";

std::string encoded(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

json search(const RunningBackend& backend, const std::string& text, const std::string& near = kCentre) {
    const Answer a = backend.get("/api/places/search?location=" + near + "&query=" + encoded(text));
    EXPECT_EQ(a.status, 200) << text;
    return a.document.value("features", json::array());
}

std::vector<std::string> namesOf(const json& features) {
    std::vector<std::string> names;
    for (const json& f : features)
        names.push_back(f["properties"]["name"].get<std::string>());
    return names;
}

LatLng positionOf(const json& feature) {
    const json& c = feature["geometry"]["coordinates"];
    return {c[1].get<double>(), c[0].get<double>()};
}

// The streets the base map draws with a name label, with their lines.
std::map<std::string, std::vector<std::vector<LatLng>>> labelledStreets(const RunningBackend& backend) {
    const Answer map = backend.get("/map/data/region.geojson");
    EXPECT_EQ(map.status, 200);
    std::map<std::string, std::vector<std::vector<LatLng>>> streets;
    for (const json& f : map.document["features"]) {
        const json& p = f["properties"];
        if (p.value("kind", "") != "street" || p.value("class", "") == "path")
            continue;
        std::vector<LatLng> line;
        for (const json& c : f["geometry"]["coordinates"])
            line.push_back({c[1].get<double>(), c[0].get<double>()});
        streets[p["name"].get<std::string>()].push_back(line);
    }
    return streets;
}

double metresFromLines(LatLng p, const std::vector<std::vector<LatLng>>& lines) {
    const LocalFrame frame{p};
    double best = 1e300;
    for (const auto& line : lines)
        for (size_t i = 1; i < line.size(); ++i) {
            double ax = 0, ay = 0, bx = 0, by = 0;
            frame.toXY(line[i - 1], ax, ay);
            frame.toXY(line[i], bx, by);
            const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
            const double t = len2 > 0 ? std::clamp((-ax * dx - ay * dy) / len2, 0.0, 1.0) : 0.0;
            best = std::min(best, std::hypot(ax + dx * t, ay + dy * t));
        }
    return best;
}

TEST(SampleData, EveryStreetTheMapLabelsIsFoundByItsNameFirst) {
    const auto streets = labelledStreets(sharedBackend());
    ASSERT_GT(streets.size(), 100u);
    ASSERT_TRUE(streets.count("Yarrow Road"));
    for (const auto& [name, lines] : streets) {
        const json found = search(sharedBackend(), name);
        ASSERT_FALSE(found.empty()) << name;
        EXPECT_EQ(found[0]["properties"]["name"], name);
        EXPECT_LT(metresFromLines(positionOf(found[0]), lines), 1.0) << name << " lies on the street";
    }
}

// A house number lies beside its street, and the address of that spot is the same house number.
TEST(SampleData, AHouseNumberIsFoundBesideItsStreetAndLooksUpAsItself) {
    const auto streets = labelledStreets(sharedBackend());
    int checked = 0;
    struct Case {
        std::string query, street;
        bool looksUp; // a number at a corner may look up as the cross street
    };
    for (const Case& c : std::vector<Case>{{"12 Cobham Street", "Cobham Street", true},
                                           {"12 cobham street", "Cobham Street", true},
                                           {"7 Yarrow Road", "Yarrow Road", true},
                                           {"40 Yarrow Road", "Yarrow Road", true},
                                           {"1 Cobham Street", "Cobham Street", false}}) {
        ASSERT_TRUE(streets.count(c.street)) << c.street;
        const json found = search(sharedBackend(), c.query);
        ASSERT_FALSE(found.empty()) << c.query;
        const std::string number = c.query.substr(0, c.query.find(' '));
        EXPECT_EQ(found[0]["properties"]["name"], number + " " + c.street) << c.query;
        const LatLng at = positionOf(found[0]);
        EXPECT_LT(metresFromLines(at, streets.at(c.street)), 10.0) << c.query;
        char location[64];
        std::snprintf(location, sizeof location, "%.6f,%.6f", at.lat, at.lng);
        const Answer lookup = sharedBackend().get(std::string("/api/places/at?location=") + location);
        ASSERT_EQ(lookup.status, 200);
        if (c.looksUp) {
            EXPECT_EQ(lookup.document["features"][0]["properties"]["name"], number + " " + c.street)
                << c.query;
        }
        ++checked;
    }
    EXPECT_EQ(checked, 5);
    // A number past the street's end is not made up.
    for (const std::string& name : namesOf(search(sharedBackend(), "99999 Cobham Street")))
        EXPECT_NE(name, "99999 Cobham Street");
}

TEST(SampleData, EveryStopIsFoundByItsName) {
    const Answer stops = sharedBackend().get("/api/points-of-interest?type=all&location=" + kCentre +
                                             "&radius=200000&zoom=15&limit=10000");
    ASSERT_EQ(stops.status, 200);
    ASSERT_GT(stops.document["features"].size(), 100u);
    for (const json& stop : stops.document["features"]) {
        const std::string name = stop["properties"]["name"].get<std::string>();
        const LatLng at = positionOf(stop);
        bool found = false;
        // A station is found as the station: "Kestrel Station".
        for (const json& f : search(sharedBackend(), name)) {
            const std::string n = f["properties"]["name"].get<std::string>();
            found =
                found || ((n == name || n == name + " Station") && distanceMeters(positionOf(f), at) < 30);
        }
        EXPECT_TRUE(found) << name;
    }
}

// The best matches first (the whole name, then names that start with the text, then names with a
// word that does), and the same list from another backend of the same region.
TEST(SampleData, SearchRanksByHowWellTheNameMatchesInTheSameOrderEveryRun) {
    BackendOptions options;
    options.flavour = "orvel";
    options.testMode = true;
    const RunningBackend other(options);
    struct Case {
        const char* text;
        const char* first;  // the name listed first
        const char* prefix; // every name starting with this comes before every other
    };
    for (const Case& c :
         {Case{"Market", nullptr, "Market"}, Case{"Yarrow Road", "Yarrow Road", "Yarrow Road"},
          Case{"Hall", nullptr, "Hall"}, Case{"Kestrel", nullptr, "Kestrel"}}) {
        for (const std::string& near : {kCentre, std::string("-37.80000,144.97000"), std::string()}) {
            const auto names = namesOf(search(sharedBackend(), c.text, near));
            ASSERT_FALSE(names.empty()) << c.text;
            EXPECT_EQ(names, namesOf(search(other, c.text, near))) << c.text << " near " << near;
            EXPECT_EQ(names, namesOf(search(sharedBackend(), c.text, near))) << c.text << " near " << near;
            if (c.first) {
                EXPECT_EQ(names[0], c.first) << c.text;
            }
            bool others = false;
            for (const std::string& n : names) {
                const bool starts = n.rfind(c.prefix, 0) == 0;
                EXPECT_FALSE(starts && others) << n << " follows a weaker match for " << c.text;
                others = others || !starts;
            }
        }
    }
    // "Market" also finds the places with a word that starts so.
    const auto market = namesOf(search(sharedBackend(), "Market"));
    EXPECT_NE(std::find(market.begin(), market.end(), "Queen Market"), market.end());
}

// Between a turn and the directions before and after it there are at least 20 metres: a connector
// of a few metres between two turns is one turn.
TEST(SampleData, PlannedRoutesHaveNoStepOfAFewMetres) {
    const std::vector<std::string> points = {
        "-37.83000,144.94400", "-37.79500,144.97900", "-37.81245,144.95951", "-37.80300,144.94100",
        "-37.82500,144.97500", "-37.80800,144.96600", "-37.81900,144.95000"};
    int turns = 0;
    for (const std::string& from : points)
        for (const std::string& to : points) {
            if (from == to)
                continue;
            const Answer a = sharedBackend().get("/api/journeys?from=" + from + "&to=" + to +
                                                 "&departAt=2024-06-03T08:30:00%2B10:00&transportTypes=" +
                                                 "walk,bicycle,public_transport,road");
            ASSERT_EQ(a.status, 200) << from << " " << to;
            for (const json& journey : a.document["journeys"]) {
                const json& dirs = journey["directions"];
                auto isTurn = [&](size_t k) {
                    const std::string action = dirs[k]["action"];
                    return action != "start" && action != "finish" && action != "switch-mode" &&
                           action != "exit";
                };
                auto remaining = [&](size_t k) {
                    return std::stod(dirs[k]["remaining"]["distanceMeters"].get<std::string>());
                };
                for (size_t k = 0; k + 1 < dirs.size(); ++k) {
                    if (!isTurn(k) && !isTurn(k + 1))
                        continue;
                    turns += isTurn(k) ? 1 : 0;
                    EXPECT_GE(remaining(k) - remaining(k + 1), 19.9)
                        << dirs[k]["instruction"] << " then " << dirs[k + 1]["instruction"] << " from "
                        << from << " to " << to;
                }
            }
        }
    EXPECT_GT(turns, 100);
}

// A trip's reference names the first line ridden and when it is boarded, or how a street trip goes
// and when it starts, and the trip's breadcrumbs and feedback are taken under it.
TEST(SampleData, TripReferencesNameTheServiceAndTheTimeItIsBoarded) {
    const Answer a = sharedBackend().get("/api/journeys?from=-37.83000,144.94400&to=-37.79500,144.97900"
                                         "&departAt=2024-06-03T08:30:00%2B10:00"
                                         "&transportTypes=walk,bicycle,public_transport,road");
    ASSERT_EQ(a.status, 200);
    std::set<std::string> kinds;
    for (const json& journey : a.document["journeys"]) {
        const std::string ref = journey["routeId"];
        std::string service = journey["transportType"] == "walk"      ? "WALK"
                              : journey["transportType"] == "bicycle" ? "CYCLE"
                              : journey["transportType"] == "road"    ? "DRIVE"
                                                                      : "";
        std::string boarded = journey["departureTime"];
        for (const json& leg : journey["legs"])
            if (service.empty() && leg["departure"].is_object()) {
                service = leg["departure"]["routeId"];
                boarded = leg["departureTime"];
            }
        EXPECT_EQ(ref, service + "-" + boarded.substr(11, 2) + boarded.substr(14, 2));
        kinds.insert(journey["transportType"]);
        const Answer crumbs = sharedBackend().request(
            "POST", "/api/routes/" + ref + "/locations",
            json{{"routeId", ref}, {"rerouteIndex", 0}, {"breadcrumbs", json::array()}}.dump());
        EXPECT_EQ(crumbs.status, 201) << ref;
    }
    EXPECT_TRUE(kinds.count("public_transport") && kinds.count("walk") && kinds.count("road"));
}

// A metered street is open every hour of the week and costs its meter's hourly price for the time
// the window spends in the meter's days and hours, and nothing outside them.
TEST(SampleData, MeteredStreetsArePricedForTheHoursTheirMetersRun) {
    struct Window {
        const char* arrive;
        const char* depart;
        double meteredHours;
    };
    const Window windows[] = {
        {"2024-06-03T10:00:00%2B10:00", "2024-06-03T12:29:00%2B10:00", 149.0 / 60}, // Monday
        {"2024-06-03T18:00:00%2B10:00", "2024-06-03T19:00:00%2B10:00", 0.5}, // the meter stops at 18:30
        {"2024-06-03T06:00:00%2B10:00", "2024-06-03T07:00:00%2B10:00", 0},   // before it starts
        {"2024-06-09T10:00:00%2B10:00", "2024-06-09T12:00:00%2B10:00", 0},   // Sunday
    };
    int priced = 0;
    for (int i = 1; i <= 60; ++i) {
        char id[8];
        std::snprintf(id, sizeof id, "OS%03d", i);
        for (const Window& w : windows) {
            const Answer a = sharedBackend().get(std::string("/api/parking/locations/on_street/") + id +
                                                 "?arriveBy=" + w.arrive + "&departAt=" + w.depart);
            ASSERT_EQ(a.status, 200) << id;
            const json& doc = a.document;
            double hourly = -1;
            for (const json& option : doc["parkingOptions"])
                if (option["name"] == "Meter") {
                    EXPECT_EQ(option["startTime"], "07:30");
                    EXPECT_EQ(option["endTime"], "18:30");
                    hourly = option["prices"][0]["price"].get<double>();
                }
            ASSERT_GT(hourly, 0) << id;
            EXPECT_NEAR(doc["cost"].get<double>(), hourly * w.meteredHours, 0.01) << id << " " << w.arrive;
            ASSERT_TRUE(doc.contains("openingHours")) << id;
            for (const char* day : {"mon", "tue", "wed", "thu", "fri", "sat", "sun"}) {
                EXPECT_EQ(doc["openingHours"][day]["openTime"], "00:00") << id << " " << day;
                EXPECT_EQ(doc["openingHours"][day]["closeTime"], "00:00") << id << " " << day;
            }
            priced += w.meteredHours > 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(priced, 120);
}

} // namespace sampledata
