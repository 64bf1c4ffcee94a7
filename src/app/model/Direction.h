#pragma once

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

struct Remaining {
    std::optional<double> distanceMeters;
    std::optional<qint64> timeInSec;
    std::optional<QString> time;
    friend bool operator==(const Remaining&, const Remaining&) = default;
};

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

json::Decoded<Direction> decodeDirection(const json::Value& value);

} // namespace orvel
