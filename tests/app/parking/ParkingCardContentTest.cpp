// The texts of the parking card's content: the availability headline, the days of a street
// segment's restriction and the price of a rate band.
#include "app/common/LocalizedString.h"
#include "app/parking/ParkingCardModel.h"

#include <gtest/gtest.h>

using namespace orvel;

TEST(ParkingCardContent, AvailabilityHeadlineByKindAndFigures) {
    const QString free = LocalizedString::TransportType::title_parking_parking_price_space();
    const QString vacancies = LocalizedString::TransportType::title_parking_parking_price();
    const QString full = LocalizedString::TransportType::title_parking_parking_full();
    const QString notProvided = LocalizedString::TransportType::title_parking_not_provided();
    using K = ParkingAvailabilityType;
    struct Case {
        qint64 free;
        qint64 total;
        K kind;
        QString expected;
    };
    const Case cases[] = {
        {12, 100, K::vacancies, "12 of 100 " + free},
        {5, -1, K::vacancies, "5 " + free},
        // The kind decides only the colour once there are free bays.
        {5, -1, K::full, "5 " + free},
        {7, 0, K::not_provided, "7 " + free},
        {0, 250, K::full, full + " \u2022 250 spaces"},
        {-1, 250, K::full, full + " \u2022 250 spaces"},
        {0, 80, K::vacancies, vacancies + " \u2022 80 spaces"},
        {0, 0, K::vacancies, vacancies},
        {-1, -1, K::not_provided, notProvided},
        {0, 40, K::not_provided, notProvided + " \u2022 40 spaces"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parkingAvailabilityTitle(c.free, c.total, c.kind), c.expected)
            << c.free << " " << c.total << " " << toRaw(c.kind).toStdString();
}

// Days that follow one another read as a range; any other set is listed, so a range never claims
// a day the band does not cover.
TEST(ParkingCardContent, RestrictionDays) {
    struct Case {
        std::vector<QString> days;
        const char* expected;
    };
    const Case cases[] = {
        {{"MON", "TUE", "WED", "THU", "FRI"}, "Mon-Fri"},
        {{"MONDAY", "tuesday", "Wednesday"}, "Monday-Wednesday"},
        {{"SAT", "SUN", "MON"}, "Sat-Mon"},
        {{"Mon", "Tue"}, "Mon-Tue"},
        {{"MON", "WED"}, "Mon, Wed"},
        {{"MONDAY", "friday"}, "Monday, Friday"},
        {{"Mon", "Tue", "Thu"}, "Mon, Tue, Thu"},
        {{"SAT"}, "Sat"},
        {{"Sun", "sun"}, "Sun"},
        {{"Public holiday", "Sun"}, "Public Holiday, Sun"},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parkingRestrictionDays(c.days), QString::fromUtf8(c.expected)) << c.expected;
}

TEST(ParkingCardContent, RateBandPrices) {
    struct Case {
        float price;
        QString expected;
    };
    const Case cases[] = {
        {0, LocalizedString::ParkingDetail::title_free()},
        {-1, ""},
        {12, "$12"},
        {12.5f, "$12.50"},
        {2.5f, "$2.50"},
        {1234, "$1,234"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parkingRatePriceText(c.price), c.expected) << c.price;
}
