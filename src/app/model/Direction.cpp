/*
 * Converts the manoeuvres of a trip from JSON to Direction and on to a breadcrumb JSON form, and
 * maps DirectionAction to and from its text. One table indexed by the enum value serves writing,
 * reading and hashing of actions. decodeDirection() fills what the wire carries, while the forward
 * distance and its display text are set together through setDistanceForward().
 */
#include "app/model/Direction.h"

#include "app/common/LocalizedString.h"
#include "app/model/ModelSupport.h"
#include "app/model/WireDate.h"
#include "platform/foundation/NumberText.h"
#include "platform/json/Decoder.h"

#include <QJsonArray>

#include <cmath>

namespace orvel {

using json::Decoder;
using json::Value;

namespace {

// The position is the enum value: entry 1, "switch-mode", is switchmode and entry 12, "continue",
// is continueDirection. A new action needs its text at the same position here, and the bound of 16
// in the two loops below must grow with it.
constexpr const char* kActionTexts[] = {"start",          "switch-mode", "exit",       "finish",
                                        "slightly-left",  "left",        "hard-left",  "uturn-left",
                                        "slightly-right", "right",       "hard-right", "uturn-right",
                                        "continue",       "elevator",    "roundabout", "unknown"};

json::Decoded<Remaining> decodeRemaining(const Value& value) {
    Decoder d(value);
    Remaining remaining;
    remaining.distanceMeters = wholeDecimal(d.required<QString>("distanceMeters"));
    remaining.time = d.required<QString>("time");
    // The seconds are derived from the clock text, not read from the wire. Text that does not
    // parse gives 0 and does not fail the manoeuvre. The dereference holds because `time` was
    // assigned just above.
    remaining.timeInSec = parseClockSeconds(*remaining.time).value_or(0);
    return d.finish(std::move(remaining));
}

// The count of numbers in a point is not checked, so users of `elevation` must test the size
// before indexing.
json::Decoded<std::vector<double>> decodePoint(const Value& value) {
    return json::decodeList(value, &json::read<double>);
}

} // namespace

// The index is not checked: pass declared enumerators only.
QString toRaw(DirectionAction action) {
    return QLatin1String(kActionTexts[static_cast<int>(action)]);
}

size_t qHash(DirectionAction action, size_t seed) noexcept {
    // Hashing the text keeps an action's hash independent of its position in the enum.
    return qHash(QLatin1StringView(kActionTexts[static_cast<int>(action)]), seed);
}

// The match is exact, including case. The text "unknown" gives DirectionAction::unknown, whereas
// text outside the table gives nullopt, and the caller decides what that means.
std::optional<DirectionAction> directionActionFromRaw(QStringView raw) {
    for (int i = 0; i < 16; ++i) {
        if (raw == QLatin1String(kActionTexts[i]))
            return static_cast<DirectionAction>(i);
    }
    return std::nullopt;
}

const std::vector<DirectionAction>& allDirectionActions() {
    // Built on the first call, in enum order, and kept for the rest of the program, so the
    // returned reference stays valid.
    static const std::vector<DirectionAction> all = [] {
        std::vector<DirectionAction> v;
        for (int i = 0; i < 16; ++i)
            v.push_back(static_cast<DirectionAction>(i));
        return v;
    }();
    return all;
}

void Direction::setDistanceForward(double meters) {
    distanceForward = meters;
    // 1500 gives "1.50 " and the kilometre unit, 999 gives "999 " and the metre unit. The space
    // before the unit comes from the format.
    if (meters >= 1000)
        distanceForwardString =
            printfFloatText("%.2f ", meters / 1000) + LocalizedString::TbTNavigation::unit_km();
    else
        distanceForwardString = printfFloatText("%.0f ", meters) + LocalizedString::TbTNavigation::unit_m();
}

// Not the wire form: `distanceMeters` is written as a number, while decodeRemaining() reads it as
// text. nextDistance and the forward distance are left out.
QJsonObject Direction::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("instruction"), instruction);
    if (direction)
        object.insert(QStringLiteral("direction"), *direction);
    object.insert(QStringLiteral("lat"), lat);
    object.insert(QStringLiteral("action"), toRaw(action));
    QJsonArray points;
    for (const auto& point : elevation) {
        QJsonArray numbers;
        for (double n : point)
            numbers.append(n);
        points.append(numbers);
    }
    object.insert(QStringLiteral("elevation"), points);
    object.insert(QStringLiteral("long"), lon);
    object.insert(QStringLiteral("transportType"), transportType);
    QJsonObject left;
    // JSON has no infinity or NaN, so such a distance is treated like an absent one.
    if (remaining.distanceMeters && std::isfinite(*remaining.distanceMeters))
        left.insert(QStringLiteral("distanceMeters"), *remaining.distanceMeters);
    if (remaining.time)
        left.insert(QStringLiteral("time"), *remaining.time);
    if (remaining.timeInSec)
        left.insert(QStringLiteral("timeInSec"), *remaining.timeInSec);
    // Written even when all three members are absent, as an empty object.
    object.insert(QStringLiteral("remaining"), left);
    return object;
}

json::Decoded<Direction> decodeDirection(const Value& value) {
    Decoder d(value);
    Direction direction;
    direction.instruction = d.required<QString>("instruction");
    const QString action = d.required<QString>("action");
    // An unrecognised action becomes unknown, so new wire values do not fail the trip. A missing
    // action still does, through required().
    direction.action = directionActionFromRaw(action).value_or(DirectionAction::unknown);
    direction.direction = d.lenient<QString>("direction");
    direction.lat = d.required<double>("lat");
    direction.lon = d.required<double>("long");
    direction.transportType = d.required<QString>("transportType");
    direction.remaining = d.required("remaining", decodeRemaining);
    direction.elevation = d.lenient("elevation", [](const Value& v) {
                               return json::decodeList(v, decodePoint);
                           }).value_or(std::vector<std::vector<double>>{});
    return d.finish(std::move(direction));
}

} // namespace orvel
