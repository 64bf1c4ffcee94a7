#pragma once

#include "platform/json/Value.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvel {

struct Price {
    QString label;
    float price = 0;
    friend bool operator==(const Price&, const Price&) = default;
};

// One rate band of a parking place.
struct ParkingOption {
    QString name;
    std::vector<QString> days;
    std::optional<QString> notes;
    std::optional<QString> startTime;
    std::optional<QString> endTime;
    std::vector<Price> prices;

    QString displayTimes() const;     // "07:00 - 19:30", "24hrs", "" without both times
    QString displayCloseTime() const; // "00:00" shows as "24:00"
    friend bool operator==(const ParkingOption&, const ParkingOption&) = default;
};

json::Decoded<ParkingOption> decodeParkingOption(const json::Value& value);

struct Clearance {
    QString type;
    double height = 0;
    friend bool operator==(const Clearance&, const Clearance&) = default;
};

// Opening and closing "HH:mm"; "24:00" or "00:00" at the end means midnight; equal means all day.
struct Hour {
    QString openTime;
    QString closeTime;
    friend bool operator==(const Hour&, const Hour&) = default;
};

enum class OpeningHourType { mon, tue, wed, thu, fri, sat, sun, holiday, other };
QString toRaw(OpeningHourType type);
std::optional<OpeningHourType> openingHourTypeFromRaw(QStringView raw);
const std::vector<OpeningHourType>& allOpeningHourTypes();
QString displayText(OpeningHourType type);

struct OpeningHour {
    OpeningHourType openingHourType = OpeningHourType::mon;
    Hour hour;
    friend bool operator==(const OpeningHour&, const OpeningHour&) = default;
};

} // namespace orvel
