/*
 * Checks the sample backend's wire times, region clock, polylines, tokens and generated regions
 * against fixed results. The time tests turn texts into Seconds with parseWireTime and back with
 * formatRegionTime. The rate-band and opening-hours tests build their instants with the same
 * parser, so a fault there shows up in them too. Each test makes its own data, so they can run in
 * any order.
 */
#include "Geo.h"
#include "Region.h"
#include "Tokens.h"
#include "WireTime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

using namespace orvel::backend;

// Each pair is checked in both directions. At the change in April 15:59:59Z reads 02:59:59+11:00,
// and one second later 16:00:00Z reads 02:00:00+10:00.
TEST(WireTime, FormatsRegionTimeAcrossDaylightSavingChanges) {
    struct Case {
        const char* utc;
        const char* local;
    };
    const Case cases[] = {
        {"2024-03-05T03:07:45Z", "2024-03-05T14:07:45+11:00"},  // summer
        {"2024-06-01T00:00:00Z", "2024-06-01T10:00:00+10:00"},  // winter
        {"2024-04-06T15:59:59Z", "2024-04-07T02:59:59+11:00"},  // last second of daylight time
        {"2024-04-06T16:00:00Z", "2024-04-07T02:00:00+10:00"},  // clocks go back
        {"2024-10-05T15:59:59Z", "2024-10-06T01:59:59+10:00"},
        {"2024-10-05T16:00:00Z", "2024-10-06T03:00:00+11:00"},  // clocks go forward
        {"2023-12-31T13:30:00Z", "2024-01-01T00:30:00+11:00"},
    };
    for (const Case& c : cases) {
        const auto t = parseWireTime(c.utc);
        ASSERT_TRUE(t) << c.utc;
        EXPECT_EQ(formatRegionTime(*t), c.local) << c.utc;
        // The offset in the text decides the instant, which keeps the repeated hour unambiguous:
        // 02:00:00+10:00 is 16:00:00Z of the day before.
        EXPECT_EQ(parseWireTime(c.local), t) << c.local;
    }
}

// Times of day are the clocks' times, also on the Sundays of 25 hours (clocks back at 03:00) and of
// 23 hours (clocks forward at 02:00); a time the clocks show twice is the earlier, one they skip is
// the instant they jump to.
TEST(WireTime, WallTimesOfTheDaysTheClocksChange) {
    struct Case {
        const char* day;
        Seconds secondsOfDay;
        const char* local;
    };
    // Adding secondsOfDay to midnight as elapsed time would miss on the days of change: 5 h 16 min
    // after midnight the clocks show 04:16 on 7 April and 06:16 on 6 October, while the table
    // wants 05:16 on both.
    const Case cases[] = {
        {"2024-04-14T12:00:00+10:00", 5 * 3600 + 16 * 60, "2024-04-14T05:16:00+10:00"}, // ordinary Sunday
        {"2024-04-07T12:00:00+10:00", 5 * 3600 + 16 * 60, "2024-04-07T05:16:00+10:00"}, // clocks go back
        {"2024-10-06T12:00:00+11:00", 5 * 3600 + 16 * 60, "2024-10-06T05:16:00+11:00"}, // clocks go forward
        {"2024-04-07T12:00:00+10:00", 2 * 3600 + 30 * 60, "2024-04-07T02:30:00+11:00"}, // shown twice
        {"2024-10-06T12:00:00+11:00", 2 * 3600 + 30 * 60, "2024-10-06T03:00:00+11:00"}, // skipped
        {"2024-10-06T12:00:00+11:00", 23 * 3600 + 59 * 60, "2024-10-06T23:59:00+11:00"},
        {"2024-04-06T12:00:00+11:00", 24 * 3600 + 20 * 60, "2024-04-07T00:20:00+11:00"}, // the next day
    };
    for (const Case& c : cases) {
        const auto day = parseWireTime(c.day);
        ASSERT_TRUE(day) << c.day;
        EXPECT_EQ(formatRegionTime(regionWallTime(*day, c.secondsOfDay)), c.local) << c.day;
        // The day may be given by its midnight as well as by its noon, though on the days of
        // change the two have different offsets.
        EXPECT_EQ(formatRegionTime(regionWallTime(regionMidnight(*day), c.secondsOfDay)), c.local) << c.day;
    }
}

TEST(WireTime, ParsesTheOffsetFormsAndRejectsBrokenTexts) {
    const Seconds ref = *parseWireTime("2024-05-04T00:15:00Z");
    // All of these mean 10:15 at ten hours ahead, so 00:15Z. Seconds may be absent, a fraction is
    // dropped, and a space stands for the plus sign, which is what a bare + in a URL query decodes
    // to.
    for (const char* same :
         {"2024-05-04T10:15:00+10:00", "2024-05-04T10:15:00+1000", "2024-05-04T10:15+10:00",
          "2024-05-04T10:15:00 10:00", "2024-05-04T10:15:00.250+10:00", "2024-05-04T10:15:00+10"})
        EXPECT_EQ(parseWireTime(same), ref) << same;
    // A time without an offset is refused rather than taken as local or UTC, and so is anything
    // left over after a complete time.
    for (const char* bad :
         {"", "2024-05-04", "2024-05-04T10:15:00", "2024-13-04T10:15:00Z", "2024-05-04T25:00:00Z",
          "2024-05-04T10:15:00+10:00x", "yyyy-MM-ddTHH:mm:ssZ", "2024-05-04T10:15:00+1"})
        EXPECT_FALSE(parseWireTime(bad)) << bad;
}

// The format stores each point as its difference from the one before, in units of 1e-5 degrees, so
// 38.5 starts the line as 3850000.
TEST(Polyline, EncodesWithPrecision1e5AndRoundTrips) {
    const std::vector<LatLng> points = {{38.5, -120.2}, {40.7, -120.95}, {43.252, -126.453}};
    EXPECT_EQ(encodePolyline(points), "_p~iF~ps|U_ulLnnqC_mqNvxq`@");
    const auto decoded = decodePolyline(encodePolyline(points));
    // Stops the test here on a wrong count, since the loop indexes both lists.
    ASSERT_EQ(decoded.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(decoded[i].lat, points[i].lat, 1e-5);
        EXPECT_NEAR(decoded[i].lng, points[i].lng, 1e-5);
    }
    EXPECT_EQ(encodePolyline({}), "");
}

TEST(Tokens, RejectTamperedExpiredAndForeignTokens) {
    TokenSigner signer("key-one");
    const std::string token = signer.sign({{"sub", "u1"}, {"aud", "orvel"}, {"exp", 2000}});
    // The expiry second itself is already too late: with exp 2000 the token holds at 1999 and
    // fails at 2000.
    EXPECT_TRUE(signer.verify(token, "orvel", 1999));
    EXPECT_FALSE(signer.verify(token, "orvel", 2000)) << "expired";
    EXPECT_FALSE(signer.verify(token, "orvel-api", 1000)) << "other audience";
    EXPECT_FALSE(TokenSigner("key-two").verify(token, "orvel", 1000)) << "other key";
    std::string tampered = token;
    // Flipping the lowest bit of a character in the second part always changes the text, while the
    // signature at the end stays as issued. The time 1000 is well before exp, so expiry cannot be
    // the reason for the refusal.
    tampered[tampered.find('.') + 2] ^= 1;
    EXPECT_FALSE(signer.verify(tampered, "orvel", 1000));
    for (const char* junk : {"", "a.b", "a.b.c.d", "!!.??.**"})
        EXPECT_FALSE(signer.verify(junk, "orvel", 1000)) << junk;
}

TEST(Region, IsDeterministicAndSizedForTheApp) {
    const Region a = generateRegion("orvel"), b = generateRegion("orvel");
    ASSERT_EQ(a.stops.size(), b.stops.size());
    for (size_t i = 0; i < a.stops.size(); ++i) {
        EXPECT_EQ(a.stops[i].id, b.stops[i].id);
        // Compared exactly, not with a tolerance: two runs with the same name must give the very
        // same numbers.
        EXPECT_EQ(a.stops[i].pos.lat, b.stops[i].pos.lat);
    }
    EXPECT_GE(a.stops.size(), 200u);
    EXPECT_EQ(a.parking.size(), 100u);
    EXPECT_EQ(a.places.size(), 301u);
    std::set<std::string> types;
    for (const Stop& s : a.stops) {
        types.insert(s.type);
        EXPECT_EQ(s.id.find('-'), std::string::npos) << "stop ids are split out of departure ids at dashes";
    }
    EXPECT_EQ(types.size(), 6u);
    const Region z = generateRegion("zelvi");
    EXPECT_NEAR(z.frame.centre.lat, -33.8688, 1e-9);
}

// A band of Sundays 08:00-18:00 covers those clock times on the Sundays the clocks change as on any
// other: half of each window that straddles one of its ends, ten hours of the whole day.
TEST(Region, RateBandsKeepTheirClockTimesOnTheDaysTheClocksChange) {
    RateBand band;
    band.startTime = "08:00";
    band.endTime = "18:00";
    band.days = {"Sun"};
    struct Case {
        const char *from, *to;
        Seconds inside;
    };
    // The two whole-day windows last 25 and 23 hours, yet both hold 36000 seconds of the band,
    // because the clocks change in the night, before 08:00.
    const Case cases[] = {
        {"2024-04-14T07:30:00+10:00", "2024-04-14T08:30:00+10:00", 1800}, // ordinary Sunday
        {"2024-04-14T17:30:00+10:00", "2024-04-14T18:30:00+10:00", 1800},
        {"2024-04-07T07:30:00+10:00", "2024-04-07T08:30:00+10:00", 1800}, // clocks go back
        {"2024-04-07T17:30:00+10:00", "2024-04-07T18:30:00+10:00", 1800},
        {"2024-04-07T00:00:00+11:00", "2024-04-08T00:00:00+10:00", 10 * 3600},
        {"2024-10-06T07:30:00+11:00", "2024-10-06T08:30:00+11:00", 1800}, // clocks go forward
        {"2024-10-06T17:30:00+11:00", "2024-10-06T18:30:00+11:00", 1800},
        {"2024-10-06T00:00:00+10:00", "2024-10-07T00:00:00+11:00", 10 * 3600},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bandSeconds(band, *parseWireTime(c.from), *parseWireTime(c.to)), c.inside) << c.from;
    // A band past midnight ends at its clock time on the next day, a changing one included.
    band.startTime = "20:00";
    // An end earlier than the start makes the band run into the next day.
    band.endTime = "06:00";
    // The day names where the band starts, so Saturday's band still covers Sunday until 06:00.
    // Counting ten elapsed hours from 20:00 would end it at 05:00 on 7 April and at 07:00 on 6
    // October, giving 0 and 7200 seconds instead of 3600.
    band.days = {"Sat"};
    EXPECT_EQ(bandSeconds(band, *parseWireTime("2024-04-07T05:00:00+10:00"),
                          *parseWireTime("2024-04-07T07:00:00+10:00")),
              3600);
    EXPECT_EQ(bandSeconds(band, *parseWireTime("2024-10-06T05:00:00+11:00"),
                          *parseWireTime("2024-10-06T07:00:00+11:00")),
              3600);
}

TEST(Region, OpeningHoursCoverOvernightAndClosedDays) {
    const Region r = generateRegion("orvel");
    const Parking* overnight = nullptr;
    const Parking* closedSunday = nullptr;
    // Looks the examples up by their hours, not by id or position; the last match of each kind
    // wins. The pointers lead into r.parking, so r must outlive them.
    for (const Parking& p : r.parking) {
        auto it = p.hours.find("mon");
        if (it != p.hours.end() && it->second.open == "18:00")
            overnight = &p;
        // A day missing from the map is a closed day, but only where other days are listed;
        // parking with no hours at all is passed over.
        if (p.offStreet && !p.hours.empty() && !p.hours.count("sun"))
            closedSunday = &p;
    }
    ASSERT_TRUE(overnight && closedSunday);
    // Tuesday 01:00 local is inside Monday's 18:00-02:00 window; Tuesday 03:00 is not.
    EXPECT_TRUE(r.isOpen(*overnight, *parseWireTime("2024-06-04T01:00:00+10:00")));
    EXPECT_FALSE(r.isOpen(*overnight, *parseWireTime("2024-06-04T03:00:00+10:00")));
    // 2 June 2024 is a Sunday and the 3rd a Monday, so the same noon is tried on a closed and on
    // an open day.
    EXPECT_FALSE(r.isOpen(*closedSunday, *parseWireTime("2024-06-02T12:00:00+10:00")));
    EXPECT_TRUE(r.isOpen(*closedSunday, *parseWireTime("2024-06-03T12:00:00+10:00")));
}
