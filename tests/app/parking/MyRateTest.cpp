// The your-rate box: price for the window, its length (across the new year and daylight-saving
// changes), and the duration texts.
#include "app/common/LocalizedString.h"
#include "app/parking/MyRateTexts.h"
#include "platform/foundation/DateFormatter.h"

#include "ParkingTestTimes.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace orvel;
using orvel::parkingtest::melbourne;

namespace {

// Melbourne's own rules turn the wall-clock reading into an instant, whatever zone the machine
// uses. On 7 April 2024, 01:30 is UTC+11 and 03:30 is UTC+10, and the daylight-saving cases below
// depend on that.
QDateTime melbourneAt(int year, int month, int day, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), melbourne);
}

// A car park open every day from 06:00 to 22:00.
POIParking carPark(std::optional<float> cost) {
    POIParking parking;
    parking.id = QStringLiteral("cp-1");
    parking.type = POIParkingType::off_street;
    parking.cost = cost;
    // All seven days get the same hours, so the weekday of a test date never decides a result.
    // Only the time of day does: a window ending at 23:00 runs past the 22:00 close.
    for (OpeningHourType day :
         {OpeningHourType::mon, OpeningHourType::tue, OpeningHourType::wed, OpeningHourType::thu,
          OpeningHourType::fri, OpeningHourType::sat, OpeningHourType::sun})
        parking.openingHours.push_back(
            OpeningHour{day, Hour{QStringLiteral("06:00"), QStringLiteral("22:00")}});
    return parking;
}

// The trailing space belongs to the expected text, because a duration of a minute or more ends
// each piece with a space. This fits 1 to 59 minutes only: 60 would read as an hour, and the text
// for less than a minute has no trailing space.
QString minutesText(int n) {
    return QString::number(n) + QLatin1Char(' ') + LocalizedString::NewParking::unit_min_text() +
           QLatin1Char(' ');
}

// The device zone is state outside the fixture, so each test sets Melbourne first and puts an
// empty QTimeZone back afterwards. Without that, Melbourne would carry over into tests that run
// later.
class MyRate : public ::testing::Test {
protected:
    void SetUp() override { setDeviceTimeZone(melbourne); }
    void TearDown() override { setDeviceTimeZone(QTimeZone()); }
};

} // namespace

TEST(ParseTimeInterval, PiecesOfDaysHoursAndMinutes) {
    const QString d = LocalizedString::NewParking::unit_day_text();
    const QString h = LocalizedString::NewParking::unit_hour_text();
    const QString m = LocalizedString::NewParking::unit_min_text();
    struct Case {
        double seconds;
        QString text;
    };
    // Seconds are cut off, not rounded: 3599 is 59 minutes. Pieces that are zero are left out, so
    // 86460 has a day and a minute but no hours. Anything under a minute, negative lengths
    // included, reads as one minute. For 1e10, 115740 days leave 64000 seconds, which is 17 hours
    // and 2800 seconds, or 46 minutes with 40 seconds dropped. For 1e15 the day count no longer
    // fits in 32 bits.
    const Case cases[] = {
        {-5, "1 " + m},
        {0, "1 " + m},
        {59, "1 " + m},
        {60, "1 " + m + " "},
        {3599, "59 " + m + " "},
        {3600, "1 " + h + " "},
        {5400, "1 " + h + " 30 " + m + " "},
        {86400, "1 " + d + " "},
        {86460, "1 " + d + " 1 " + m + " "},
        {90000, "1 " + d + " 1 " + h + " "},
        // Long durations are written in full, with no ceiling.
        {1e10, "115740 " + d + " 17 " + h + " 46 " + m + " "},
        {1e15, "11574074074 " + d + " 1 " + h + " 46 " + m + " "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseTimeInterval(c.seconds), c.text) << c.seconds;
}

// The price for the window, and the lines of the box that carry it: the amount with one decimal.
// A street segment reads "$", the price text, " per " and the length whatever the price text is;
// a car park reads "$" before the no-price text and the total text before anything else.
TEST_F(MyRate, PriceForTheWindow) {
    const QDateTime now = melbourneAt(2024, 3, 12, 9, 0);
    const QDateTime start = melbourneAt(2024, 3, 12, 10, 0);
    const QDateTime end = melbourneAt(2024, 3, 12, 12, 0);
    // An hour after the car park closes, which makes the window thirteen hours long and leaves it
    // without a price.
    const QDateTime late = melbourneAt(2024, 3, 12, 23, 0);
    const QString noCost = LocalizedString::NewParking::not_any_cost_info_text();
    const QString noInfo = LocalizedString::NewParking::not_any_info_text();
    const QString total = LocalizedString::ParkingDetail::total_txt();
    const QString twoHours = "2 " + LocalizedString::NewParking::unit_hour_text() + " ";
    const QString thirteenHours = "13 " + LocalizedString::NewParking::unit_hour_text() + " ";
    struct Case {
        const char* name;
        std::optional<float> cost;
        // The marker's cost; -1 means the marker has none either.
        float etaCost;
        QDateTime end;
        bool hours;
        QString price;
        QString carParkLine; // the car park's second line
        QString streetLine;  // the street segment's first line
        // The note depends on a cost being known, not on a price being shown. With a cost of 12.5
        // and no opening hours, the price reads as no information and the note still appears.
        bool note;
    };
    // The record's cost comes first, and the marker's is used when the record has none or says -1.
    // Zero is a real price, so a free car park reads "0.0" and does not fall back to the marker.
    const Case cases[] = {
        {"record's cost", 12.5f, -1, end, true, "12.5", total + "12.5", "$12.5 per " + twoHours, true},
        {"whole amount", 4.0f, -1, end, true, "4.0", total + "4.0", "$4.0 per " + twoHours, true},
        {"free", 0.0f, -1, end, true, "0.0", total + "0.0", "$0.0 per " + twoHours, true},
        {"no grouping, one decimal", 1234.56f, -1, end, true, "1234.6", total + "1234.6",
         "$1234.6 per " + twoHours, true},
        {"marker's cost when the record has none", std::nullopt, 3.0f, end, true, "3.0", total + "3.0",
         "$3.0 per " + twoHours, true},
        {"marker's cost when the record says -1", -1.0f, 2.5f, end, true, "2.5", total + "2.5",
         "$2.5 per " + twoHours, true},
        {"no cost anywhere", std::nullopt, -1, end, true, noCost, "$" + noCost,
         "$" + noCost + " per " + twoHours, false},
        {"no hours", 12.5f, -1, end, false, noInfo, total + noInfo, "$" + noInfo + " per " + twoHours, true},
        {"closed before the end", 12.5f, -1, late, true, noInfo, total + noInfo,
         "$" + noInfo + " per " + thirteenHours, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        POIParking parking = carPark(c.cost);
        if (!c.hours)
            parking.openingHours.clear();
        EXPECT_EQ(myRatePriceText(parking, start, c.end, c.etaCost, now), c.price);
        const MyRateTexts park = myRateTexts(parking, start, c.end, c.etaCost, now);
        EXPECT_EQ(park.line2, c.carParkLine);
        EXPECT_EQ(park.showsNote, c.note);
        // Only the type changes, so the same cost, hours and window now go through the street
        // wording. The record is rebuilt for each case, so the change does not reach the next one.
        parking.type = POIParkingType::on_street;
        EXPECT_EQ(myRateTexts(parking, start, c.end, c.etaCost, now).line1, c.streetLine);
    }
}

TEST_F(MyRate, LengthIsRealTimeBetweenTheEnds) {
    const QString h = LocalizedString::NewParking::unit_hour_text();
    const QString d = LocalizedString::NewParking::unit_day_text();
    struct Case {
        const char* name;
        QDateTime start;
        QDateTime end;
        QString expected;
    };
    const Case cases[] = {
        {"half an hour", melbourneAt(2024, 3, 12, 10, 0), melbourneAt(2024, 3, 12, 10, 30), minutesText(30)},
        {"an hour", melbourneAt(2024, 3, 12, 10, 0), melbourneAt(2024, 3, 12, 11, 0), "1 " + h + " "},
        {"25 hours", melbourneAt(2024, 3, 12, 10, 0), melbourneAt(2024, 3, 13, 11, 0),
         "1 " + d + " 1 " + h + " "},
        {"new year", melbourneAt(2024, 12, 31, 23, 40), melbourneAt(2025, 1, 1, 0, 10), minutesText(30)},
        // Clocks go back from 03:00 to 02:00 on 7 April 2024: 01:30 to 03:30 on the wall is
        // three real hours.
        {"daylight saving ends", melbourneAt(2024, 4, 7, 1, 30), melbourneAt(2024, 4, 7, 3, 30),
         "3 " + h + " "},
        // Clocks go forward at 02:00 on 6 October 2024: 01:30 to 03:30 is one real hour.
        {"daylight saving starts", melbourneAt(2024, 10, 6, 1, 30), melbourneAt(2024, 10, 6, 3, 30),
         "1 " + h + " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Some of these windows run through the night, when the car park is closed. That can take
        // away the price but not the length, so totalTime is checked by itself.
        EXPECT_EQ(myRateTexts(carPark(5.0f), c.start, c.end, -1, c.start).totalTime, c.expected);
    }
}

TEST_F(MyRate, CarParkAndStreetTexts) {
    const QDateTime start = melbourneAt(2024, 3, 12, 10, 0);
    const QDateTime end = melbourneAt(2024, 3, 12, 10, 30);
    const MyRateTexts park = myRateTexts(carPark(12.5f), start, end, -1, start);
    EXPECT_TRUE(park.canEditTime);
    EXPECT_EQ(park.line1, minutesText(30));
    EXPECT_EQ(park.line2, LocalizedString::ParkingDetail::total_txt() + "12.5");
    EXPECT_EQ(park.rangeText, "12 Mar 10:00 " + LocalizedString::Shared::to().toLower() + " 12 Mar 10:30");
    // The window reads on the region's clock whatever the desktop's zone, as opening hours do.
    setDeviceTimeZone(QTimeZone("UTC"));
    // Read in UTC, the start would be 23:00 on 11 March, so a text built from the device zone
    // would differ here.
    EXPECT_EQ(myRateTexts(carPark(12.5f), start, end, -1, start).rangeText, park.rangeText);
    // Melbourne goes back before the remaining checks, so they run under the zone the fixture
    // promises.
    setDeviceTimeZone(melbourne);
    EXPECT_TRUE(park.showsNote);
    EXPECT_FALSE(myRateTexts(carPark(std::nullopt), start, end, -1, start).showsNote)
        << "no note about extra charges without a price";

    // The record still has a cost and opening hours, so the missing second line, range and editing
    // come from the street type alone.
    POIParking street = carPark(2.0f);
    street.type = POIParkingType::on_street;
    const MyRateTexts onStreet = myRateTexts(street, start, end, -1, start);
    EXPECT_FALSE(onStreet.canEditTime);
    EXPECT_EQ(onStreet.line1, "$2.0 per " + minutesText(30));
    EXPECT_TRUE(onStreet.line2.isEmpty());
    EXPECT_TRUE(onStreet.rangeText.isEmpty());
}
