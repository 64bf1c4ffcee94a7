#pragma once

#include "app/model/JourneyRoutes.h"
#include "app/model/ParkingOption.h"

#include <QByteArray>
#include <QDateTime>

namespace orvel {

enum class POIParkingType { on_street, off_street };
enum class ParkingAvailabilityType { vacancies, full, not_provided };
enum class OffStreetParking { rate, rateAndVacancies, notprovided, closed };
enum class OnStreetParking { availabilityLikely, busy, notprovidedOnStreet };

QString toRaw(POIParkingType type);
QString toRaw(ParkingAvailabilityType type);
QString toRaw(OffStreetParking type);
QString toRaw(OnStreetParking type);
std::optional<POIParkingType> poiParkingTypeFromRaw(QStringView raw);
std::optional<ParkingAvailabilityType> parkingAvailabilityTypeFromRaw(QStringView raw);

// The four kinds compare and hash by case (std::hash does so for every enumeration).
inline size_t qHash(POIParkingType type, size_t seed = 0) noexcept {
    return hashing::byCase(type, seed);
}
inline size_t qHash(ParkingAvailabilityType type, size_t seed = 0) noexcept {
    return hashing::byCase(type, seed);
}
inline size_t qHash(OffStreetParking type, size_t seed = 0) noexcept {
    return hashing::byCase(type, seed);
}
inline size_t qHash(OnStreetParking type, size_t seed = 0) noexcept {
    return hashing::byCase(type, seed);
}

// Travel estimate to a car park.
struct ETAModel {
    JourneyLegType transportType = JourneyLegType::drive;
    std::optional<QDateTime> arrivalTime;
    double durationSec = 0;
    std::optional<float> distance = -1.0f;

    ETAModel(JourneyLegType type, const QString& arrivalTimeText, double durationSec);
    ETAModel(JourneyLegType type, std::optional<QDateTime> arrivalTime, double durationSec);

    // Walking: the duration text; otherwise the distance ("999m ", "1.2km "). A negative distance
    // (none set yet) gives the empty text rather than "-1m ".
    QString etaText(JourneyLegType type) const;
};

// A distance in metres as the parking lines write it: under 1,000 the whole metres cut toward
// zero and "m " ("999m "), else the kilometres with one decimal and "km " ("12.3km "); the empty
// text for a distance that is not a number. A distance held in single precision is divided and
// written in single precision.
QString distanceText(double metres);
QString distanceText(float metres);

// The duration text in whole days, hours and minutes, each piece followed by a space ("1 h 5 min ");
// under a minute "1 min", without the space.
QString parseTimeInterval(double seconds);

// One parking place's details document.
struct POIParking : BasePOIParking {
    QString name;
    QString id;
    POIParkingType type = POIParkingType::off_street;
    std::optional<QString> address;
    std::optional<QString> suburb;
    std::optional<QString> phoneNumber;
    double lat = 0;
    double lng = 0;
    std::optional<qint64> numOfBays;
    std::optional<qint64> freeBays;
    std::optional<float> cost;
    std::optional<Clearance> clearance;
    ParkingAvailabilityType parkingAvailabilityType = ParkingAvailabilityType::not_provided;
    std::vector<ParkingOption> parkingOptions;
    std::vector<OpeningHour> openingHours;
    std::vector<QString> goodToKnow;
    std::optional<QString> bookingUrl;
    std::optional<QString> websiteUrl;
    std::vector<ETAModel> routes;
};

json::Decoded<POIParking> decodePOIParking(const json::Value& value);
// The body must be a JSON object (else bad data).
json::Decoded<POIParking> decodePOIParking(const QByteArray& body);

} // namespace orvel
