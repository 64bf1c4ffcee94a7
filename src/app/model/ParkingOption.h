/*
 * Plain value types for parking prices, rate bands, clearances and opening hours, with the
 * decoding entry point and the day-kind conversions. Equality is defaulted, and each struct's
 * qHash lists its members by hand, so a new member joins the comparison by itself but must be
 * added to the hash separately. Two values that compare equal must go on hashing alike, whichever
 * container holds them.
 */
#pragma once

#include "app/model/Hashing.h"
#include "platform/json/Value.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvel {

// Every type here compares and hashes member-wise; the day kind by its case.

struct Price {
    QString label;
    // Compared exactly, without a tolerance.
    float price = 0;
    friend bool operator==(const Price&, const Price&) = default;
};

inline size_t qHash(const Price& p, size_t seed = 0) noexcept {
    return hashing::members(seed, p.label, p.price);
}

// One rate band of a parking place.
struct ParkingOption {
    QString name;
    // The strings as decoded; they are not checked against OpeningHourType.
    std::vector<QString> days;
    std::optional<QString> notes;
    // Either time may be absent on its own: displayTimes() needs both, displayCloseTime() only
    // endTime.
    std::optional<QString> startTime;
    std::optional<QString> endTime;
    std::vector<Price> prices;

    QString displayTimes() const;     // "07:00 - 19:30", "24hrs", "" without both times
    QString displayCloseTime() const; // "00:00" shows as "24:00"
    friend bool operator==(const ParkingOption&, const ParkingOption&) = default;
};

inline size_t qHash(const ParkingOption& o, size_t seed = 0) noexcept {
    return hashing::members(seed, o.name, o.days, o.notes, o.startTime, o.endTime, o.prices);
}

json::Decoded<ParkingOption> decodeParkingOption(const json::Value& value);

struct Clearance {
    QString type;
    double height = 0;
    friend bool operator==(const Clearance&, const Clearance&) = default;
};

inline size_t qHash(const Clearance& c, size_t seed = 0) noexcept {
    return hashing::members(seed, c.type, c.height);
}

// Opening and closing "HH:mm"; "24:00" or "00:00" at the end means midnight; equal means all day.
struct Hour {
    QString openTime;
    QString closeTime;
    friend bool operator==(const Hour&, const Hour&) = default;
};

inline size_t qHash(const Hour& h, size_t seed = 0) noexcept {
    return hashing::members(seed, h.openTime, h.closeTime);
}

// The order matters: the values 0 to 8 index the code and text tables, and allOpeningHourTypes()
// lists the cases in this same order, Monday first.
enum class OpeningHourType { mon, tue, wed, thu, fri, sat, sun, holiday, other };
QString toRaw(OpeningHourType type);
std::optional<OpeningHourType> openingHourTypeFromRaw(QStringView raw);
const std::vector<OpeningHourType>& allOpeningHourTypes();
QString displayText(OpeningHourType type);
inline size_t qHash(OpeningHourType type, size_t seed = 0) noexcept {
    return hashing::byCase(type, seed);
}

struct OpeningHour {
    OpeningHourType openingHourType = OpeningHourType::mon;
    Hour hour;
    friend bool operator==(const OpeningHour&, const OpeningHour&) = default;
};

inline size_t qHash(const OpeningHour& o, size_t seed = 0) noexcept {
    return hashing::members(seed, o.openingHourType, o.hour);
}

} // namespace orvel

// These stay outside the namespace because the macros specialise std::hash. They forward to the
// qHash overloads above, so the types can also be keys in standard unordered containers.
QT_SPECIALIZE_STD_HASH_TO_CALL_QHASH_BY_CREF(orvel::Price)
QT_SPECIALIZE_STD_HASH_TO_CALL_QHASH_BY_CREF(orvel::ParkingOption)
QT_SPECIALIZE_STD_HASH_TO_CALL_QHASH_BY_CREF(orvel::Clearance)
QT_SPECIALIZE_STD_HASH_TO_CALL_QHASH_BY_CREF(orvel::Hour)
QT_SPECIALIZE_STD_HASH_TO_CALL_QHASH_BY_VALUE(orvel::OpeningHourType)
QT_SPECIALIZE_STD_HASH_TO_CALL_QHASH_BY_CREF(orvel::OpeningHour)
