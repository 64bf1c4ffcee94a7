#pragma once

#include "app/model/Hashing.h"
#include "platform/json/Value.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace orvel {

enum class DirectionAction {
    start,
    switchmode,
    exit,
    finish,
    slightlyLeft,
    left,
    hardLeft,
    uturnLeft,
    slightlyRight,
    right,
    hardRight,
    uturnRight,
    continueDirection,
    elevator,
    roundabout,
    unknown
};
QString toRaw(DirectionAction action);
std::optional<DirectionAction> directionActionFromRaw(QStringView raw);
const std::vector<DirectionAction>& allDirectionActions();
// The hash of the JSON text ("switch-mode").
size_t qHash(DirectionAction action, size_t seed = 0) noexcept;

struct Remaining {
    std::optional<double> distanceMeters;
    std::optional<qint64> timeInSec;
    std::optional<QString> time;
    friend bool operator==(const Remaining&, const Remaining&) = default;
};

inline size_t qHash(const Remaining& r, size_t seed = 0) noexcept {
    return hashing::members(seed, r.distanceMeters, r.timeInSec, r.time);
}

// One manoeuvre of a planned trip.
struct Direction {
    QString instruction;
    std::optional<QString> direction;
    DirectionAction action = DirectionAction::unknown;
    double lat = 0;
    double lon = 0;
    QString transportType;
    qint64 nextDistance = 0;
    double distanceForward = 0;
    QString distanceForwardString;
    Remaining remaining;
    std::vector<std::vector<double>> elevation;

    // Sets distanceForward and its display text: "%.2f km" from 1000 m, else "%.0f m", formatted
    // from the single-precision value (1065 m gives "1.07").
    void setDistanceForward(double meters);

    // The breadcrumb form: "distanceMeters" as a number, "timeInSec" written, absent members left out.
    QJsonObject toJson() const;

    // The location (lat, lon) is a value here, so equality covers it through lat and lon.
    friend bool operator==(const Direction&, const Direction&) = default;
};

// Every member, the action by its JSON text.
inline size_t qHash(const Direction& d, size_t seed = 0) noexcept {
    return hashing::members(seed, d.instruction, d.direction, d.action, d.lat, d.lon, d.transportType,
                            d.nextDistance, d.distanceForward, d.distanceForwardString, d.remaining,
                            d.elevation);
}

json::Decoded<Direction> decodeDirection(const json::Value& value);

} // namespace orvel

QT_SPECIALIZE_STD_HASH_TO_CALL_QHASH_BY_VALUE(orvel::DirectionAction)
QT_SPECIALIZE_STD_HASH_TO_CALL_QHASH_BY_CREF(orvel::Remaining)
QT_SPECIALIZE_STD_HASH_TO_CALL_QHASH_BY_CREF(orvel::Direction)
