// The car park list and its rows: the distance line, the price for the window, the hours texts,
// and rows that follow the window.
#include "app/common/LocalizedString.h"
#include "app/parking/MyRateTexts.h"
#include "app/parking/OffStreetParkingListModel.h"
#include "app/parking/ParkingCardModel.h"
#include "app/parking/ParkingTimeStore.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"

#include "ParkingTestTimes.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <limits>

using namespace orvel;
using orvel::parkingtest::melbourne;

namespace {

// Builds a car park open from 08:00 to 18:00 on all seven days, so a test's result depends on the
// time of day and not on the weekday. A cost of -1 stands for an unknown price. The id ends up
// behind the "off_street_" prefix, which is what lookups by pointID have to use.
std::shared_ptr<POIParkingAnnotation> carPark(const QString& id, float cost, double distance) {
    auto parking = std::make_shared<POIParkingAnnotation>(POIParkingType::off_street, "off_street_" + id);
    parking->name = "Car park " + id;
    parking->address = "1 " + id + " St";
    parking->cost = cost;
    for (OpeningHourType day :
         {OpeningHourType::mon, OpeningHourType::tue, OpeningHourType::wed, OpeningHourType::thu,
          OpeningHourType::fri, OpeningHourType::sat, OpeningHourType::sun})
        parking->openingHours.push_back(
            OpeningHour{day, Hour{QStringLiteral("08:00"), QStringLiteral("18:00")}});
    ETAModel eta(JourneyLegType::drive, std::nullopt, 600);
    // The distance is set separately from the constructor's arguments, and it is the figure the
    // distance line is built from: 1500 becomes "1.5km ".
    eta.distance = float(distance);
    parking->eta = eta;
    return parking;
}

} // namespace

TEST(ParkingEtaText, RowLineFollowsTheDestination) {
    const auto parking = carPark("1", 4, 1500);
    const ParkingETAInfo fromTraveller = makeParkingDistanceInfo(parking.get(), false);
    EXPECT_FALSE(fromTraveller.nearbyDestination);
    EXPECT_EQ(fromTraveller.transportType, JourneyLegType::drive);
    EXPECT_EQ(fromTraveller.text, QStringLiteral("1.5km "));
    EXPECT_EQ(fromTraveller.distance, 1500);
    // The distance line does not carry the price: the car park costs 4, yet this field stays at
    // -1.
    EXPECT_EQ(fromTraveller.cost, -1);
    const ParkingETAInfo fromPlace = makeParkingDistanceInfo(parking.get(), true);
    EXPECT_TRUE(fromPlace.nearbyDestination);
    // Near a chosen place the line switches to the walking text of the same eta, although that eta
    // was made for driving.
    EXPECT_EQ(fromPlace.text, parking->eta->etaText(JourneyLegType::walk));

    // Without an eta there is no distance to show, so the text is empty and the distance is -1
    // rather than 0, which would read as being there already.
    POIParkingAnnotation unknown(POIParkingType::off_street, QStringLiteral("off_street_9"));
    const ParkingETAInfo none = makeParkingDistanceInfo(&unknown, false);
    EXPECT_TRUE(none.text.isEmpty());
    EXPECT_EQ(none.distance, -1);
}

// The text of a distance line: walking time at 1.1111 m/s, else metres cut toward zero under a
// kilometre and kilometres with one decimal from a kilometre on, each with its trailing space.
TEST(ParkingEtaText, BuiltFromADistanceAndAWayOfTravel) {
    const QString min = LocalizedString::NewParking::unit_min_text();
    const QString hour = LocalizedString::NewParking::unit_hour_text();
    struct Case {
        double distance;
        JourneyLegType type;
        QString expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Metres are cut but kilometres are rounded: 999.99 gives 999m, while 1050.1 gives 1.1km.
    // Cutting toward zero turns -0.5 into 0m without a minus sign. Walking time is cut to whole
    // minutes with a floor of one: 30 m takes about 27 s and reads as 1 minute, and this floor
    // text has no trailing space. A distance that is not a number gives an empty text for the
    // other ways of travel, but the one-minute floor when walking.
    const Case cases[] = {
        {999.99, JourneyLegType::drive, "999m "},
        {1000, JourneyLegType::drive, "1.0km "},
        {12345, JourneyLegType::drive, "12.3km "},
        {0, JourneyLegType::cycle, "0m "},
        {0.6, JourneyLegType::bus, "0m "},
        {-0.5, JourneyLegType::drive, "0m "},
        {-7.9, JourneyLegType::drive, "-7m "},
        {1049.9, JourneyLegType::train, "1.0km "},
        {1050.1, JourneyLegType::ferry, "1.1km "},
        {nan, JourneyLegType::drive, ""},
        {inf, JourneyLegType::tram, ""},
        // 1,111.1 m at 1.1111 m/s is 1,000 s; 4,000 m is an hour and 2 seconds.
        {1111.1, JourneyLegType::walk, "16 " + min + " "},
        {4000, JourneyLegType::walk, "1 " + hour + " "},
        {30, JourneyLegType::walk, "1 " + min},
        {999.99, JourneyLegType::walk, "15 " + min + " "},
        {nan, JourneyLegType::walk, "1 " + min},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buildEtaText(c.distance, c.type), c.expected)
            << c.distance << " " << toRaw(c.type).toStdString();
}

TEST(ParkingRow, PriceForTheWindow) {
    // An unknown cost reads "$" and the no-price text whatever the hours; a known one needs the
    // place open for the whole window, and is then "$" and the cost with one decimal.
    const QString noCost = LocalizedString::NewParking::not_any_cost_info_text();
    const QString noInfo = LocalizedString::NewParking::not_any_info_text();
    struct Case {
        float cost;
        bool hours;
        OpenTimeStatus status;
        QString expected;
    };
    // The unknown cost is decided first, so -1 gives the no-price text even when closed and
    // without hours. Zero is a known cost and reads "$0.0". A place that closes soon does not
    // cover the whole window, so it loses its price just like a closed one. Thousands are not
    // grouped: 1234.56 gives "$1234.6".
    const Case cases[] = {
        {12.5f, true, OpenTimeStatus::open, "$12.5"},      {4, true, OpenTimeStatus::open, "$4.0"},
        {0, true, OpenTimeStatus::open, "$0.0"},           {1234.56f, true, OpenTimeStatus::open, "$1234.6"},
        {7, true, OpenTimeStatus::closes_soon, noInfo},    {7, true, OpenTimeStatus::closed, noInfo},
        {7, false, OpenTimeStatus::open, noInfo},          {-1, true, OpenTimeStatus::open, "$" + noCost},
        {-1, false, OpenTimeStatus::closed, "$" + noCost},
    };
    for (const Case& c : cases)
        EXPECT_EQ(offStreetRowPriceText(c.cost, c.hours, c.status), c.expected)
            << c.cost << " " << c.hours << " " << toRaw(c.status).toStdString();
}

TEST(ParkingRow, OpeningHourTexts) {
    struct Case {
        const char* open;
        const char* close;
        const char* times;
    };
    // When both times fall in the same half of the day, only the closing time carries the suffix,
    // as in "8:00 - 9:00am". Closing at 00:00 reads as 12:00am, and equal opening and closing
    // times mean the whole day, not an empty interval.
    for (const Case& c : {Case{"08:00", "18:00", "8:00am - 6:00pm"}, Case{"08:00", "09:00", "8:00 - 9:00am"},
                          Case{"18:00", "00:00", "6:00pm - 12:00am"}, Case{"07:00", "07:00", "24hrs"}}) {
        const Hour hour{QString::fromLatin1(c.open), QString::fromLatin1(c.close)};
        EXPECT_EQ(parkingDisplayTimes(hour), QString::fromLatin1(c.times)) << c.open << c.close;
    }
}

TEST(ParkingList, RowsFollowTheWindow) {
    setDeviceTimeZone(melbourne);
    // Tuesday 10:00, a half-hour window: open.
    FakeClock clock(QDateTime(QDate(2024, 3, 12), QTime(10, 0), melbourne));
    ParkingTimeStore window(clock);
    OffStreetParkingListModel model;
    // The model is handed the window's address, so the window is declared first and outlives the
    // model.
    model.setWindow(&window);
    model.setHasUserLocation(true);
    model.setParkings({carPark("1", 12.5f, 800), carPark("2", -1, 1200)});
    ASSERT_EQ(model.rowCount(), 2);
    // Each call asks the model again, so the same lambda shows the new values after the window has
    // moved.
    const auto at = [&](int row, int role) { return model.data(model.index(row), role); };
    EXPECT_EQ(at(0, OffStreetParkingListModel::PriceTextRole).toString(), QStringLiteral("$12.5"));
    EXPECT_EQ(at(0, OffStreetParkingListModel::StatusKeyRole).toString(), QStringLiteral("open"));
    EXPECT_EQ(at(0, OffStreetParkingListModel::EtaTextRole).toString(), QStringLiteral("800m "));
    EXPECT_TRUE(at(0, OffStreetParkingListModel::ShowsEtaRole).toBool());
    // Only the end of the text is checked, so whatever precedes the times is left open here.
    EXPECT_TRUE(at(0, OffStreetParkingListModel::HoursTextRole)
                    .toString()
                    .endsWith(QStringLiteral("8:00am - 6:00pm")));
    EXPECT_EQ(model.parkingAt(1)->pointID, QStringLiteral("off_street_2"));
    // Row 2 is one past the end of two rows and gives null, so callers have to check the result
    // before using it.
    EXPECT_EQ(model.parkingAt(2), nullptr);

    // A window past closing time: the price gives way, every row is told to redraw.
    int redraws = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++redraws; });
    // The fixture closes at 18:00, so a window from 17:45 to 19:00 begins while it is open and
    // ends after closing. That is enough to lose the price.
    window.startDate = QDateTime(QDate(2024, 3, 12), QTime(17, 45), melbourne);
    window.endDate = QDateTime(QDate(2024, 3, 12), QTime(19, 0), melbourne);
    // Two assignments give two signals; one signal per row on each assignment would give four. No
    // event loop runs in this test, so the model has to signal while the fields are being
    // assigned.
    EXPECT_EQ(redraws, 2);
    EXPECT_EQ(at(0, OffStreetParkingListModel::PriceTextRole).toString(),
              LocalizedString::NewParking::not_any_info_text());
    EXPECT_NE(at(0, OffStreetParkingListModel::StatusKeyRole).toString(), QStringLiteral("open"));

    model.setParkings({});
    EXPECT_EQ(model.rowCount(), 0);
    // The zone is not tied to an object of this test, so it is put back by hand before the next
    // test runs.
    setDeviceTimeZone(QTimeZone());
}

// At 23:30 the window made at start-up, now for half an hour, runs past midnight: a car park open
// every night from 6pm to 2am is open for it in the list, on the card's rate box and on its pin,
// with its price.
TEST(ParkingList, TheDefaultWindowAtHalfPastElevenFindsTheOvernightCarParkOpen) {
    setDeviceTimeZone(melbourne);
    FakeClock clock(QDateTime(QDate(2024, 3, 12), QTime(23, 30), melbourne));
    ParkingTimeStore window(clock);
    auto overnight = carPark("1", 12.5f, 800);
    // Closing at 02:00 is earlier than opening at 18:00, so the interval has to be read as ending
    // on the next day. Read within a single day, it would not contain 23:30.
    for (OpeningHour& entry : overnight->openingHours)
        entry.hour = Hour{QStringLiteral("18:00"), QStringLiteral("02:00")};
    OffStreetParkingListModel model;
    model.setWindow(&window);
    model.setParkings({overnight});
    const auto at = [&](int role) { return model.data(model.index(0), role).toString(); };
    EXPECT_EQ(at(OffStreetParkingListModel::StatusKeyRole), QStringLiteral("open"));
    // A known cost is shown only for an open place, so this price confirms the status through a
    // second path.
    EXPECT_EQ(at(OffStreetParkingListModel::PriceTextRole), QStringLiteral("$12.5"));

    // The rate box works from a POIParking record, not from the annotation. It gets the same hours
    // and cost, so a different answer could only come from its own calculation.
    POIParking record;
    record.type = POIParkingType::off_street;
    record.cost = 12.5f;
    record.openingHours = overnight->openingHours;
    // The card reads the tmp dates while the list reads startDate and endDate. Nothing has edited
    // the window yet, and both pairs must lead to the same open result. The total is the plain
    // 12.5, not scaled to the half hour.
    const MyRateTexts rate =
        myRateTexts(record, window.tmpStartDate.get(), window.tmpEndDate.get(), -1, clock.now());
    EXPECT_EQ(rate.line2, LocalizedString::ParkingDetail::total_txt() + QStringLiteral("12.5"));

    // The pin's icon is worked out by a third route, from hours, cost and window. The current time
    // is passed in from the fake clock, so the result does not depend on when the test runs.
    EXPECT_EQ(POIParkingAnnotation::parseIconType(overnight->openingHours, 12.5f, window.startDate.get(),
                                                  window.endDate.get(), clock.now()),
              OffStreetParking::rate);
    setDeviceTimeZone(QTimeZone());
}
