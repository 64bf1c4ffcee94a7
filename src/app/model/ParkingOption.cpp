/*
 * Decodes parking rate bands from JSON and turns their times and day kinds into display text.
 * decodeParkingOption() reads its members through one Decoder and passes decodePrice() along for
 * the price entries. The day functions share two tables indexed by the enum's numeric value, so
 * enum, codes and texts must keep one order and one length.
 */
#include "app/model/ParkingOption.h"

#include "app/common/LocalizedString.h"
#include "platform/json/Decoder.h"

namespace orvel {

using json::Decoder;
using json::Value;

namespace {

// A new day kind needs an entry at the same position in both tables, and the loops' bound of 9
// raised with it.
constexpr const char* kDayCodes[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun", "holiday", "other"};
namespace NewParking = LocalizedString::NewParking;
// Holds functions rather than texts, so a text is fetched at each displayText() call and not when
// the table is set up.
const QString& (*const kDayTexts[])() = {
    NewParking::day_in_week_monday,    NewParking::day_in_week_tuesday,
    NewParking::day_in_week_wednesday, NewParking::day_in_week_thursday,
    NewParking::day_in_week_friday,    NewParking::day_in_week_saturday,
    NewParking::day_in_week_sunday,    NewParking::day_in_week_public_holiday,
    NewParking::day_in_week_other};

json::Decoded<Price> decodePrice(const Value& value) {
    Decoder d(value);
    Price price{d.required<QString>("label"), d.required<float>("price")};
    return d.finish(std::move(price));
}

} // namespace

QString ParkingOption::displayTimes() const {
    if (!startTime || !endTime)
        return QString();
    if (*startTime == *endTime)
        return QStringLiteral("24hrs");
    return *startTime + QStringLiteral(" - ") + displayCloseTime();
}

QString ParkingOption::displayCloseTime() const {
    if (!endTime)
        return QString();
    // Tested before the midnight rule, so a band from "00:00" to "00:00" keeps "00:00" here, while
    // "18:00" to "00:00" closes at "24:00".
    if (startTime && *startTime == *endTime)
        return *endTime;
    if (*endTime == QLatin1String("00:00"))
        return QStringLiteral("24:00");
    return *endTime;
}

json::Decoded<ParkingOption> decodeParkingOption(const Value& value) {
    Decoder d(value);
    ParkingOption option;
    option.name = d.required<QString>("name");
    option.notes = d.nullable<QString>("notes");
    option.startTime = d.nullable<QString>("startTime");
    option.endTime = d.nullable<QString>("endTime");
    option.days = d.list<QString>("days");
    option.prices = d.lenientList("prices", decodePrice).value_or(std::vector<Price>{});
    return d.finish(std::move(option));
}

QString toRaw(OpeningHourType type) {
    // The index is not range-checked: the value must be one of the nine cases.
    return QLatin1String(kDayCodes[static_cast<int>(type)]);
}

// The match is exact and case-sensitive: "sat" gives the case with value 5, "Sat" gives none.
std::optional<OpeningHourType> openingHourTypeFromRaw(QStringView raw) {
    for (int i = 0; i < 9; ++i) {
        if (raw == QLatin1String(kDayCodes[i]))
            return static_cast<OpeningHourType>(i);
    }
    return std::nullopt;
}

const std::vector<OpeningHourType>& allOpeningHourTypes() {
    static const std::vector<OpeningHourType> all = [] {
        std::vector<OpeningHourType> v;
        for (int i = 0; i < 9; ++i)
            v.push_back(static_cast<OpeningHourType>(i));
        return v;
    }();
    return all;
}

QString displayText(OpeningHourType type) {
    return kDayTexts[static_cast<int>(type)]();
}

} // namespace orvel
