/*
 * Writes a coordinate as text or JSON and reads it back from JSON. Encoding gives all four fields
 * or an error, while decoding takes only the position, so speed and accuracy do not survive a
 * round trip.
 */
#include "app/common/Coordinate.h"

#include "platform/foundation/NumberText.h"
#include "platform/json/Decoder.h"

#include <cmath>

namespace orvel {

QString positionText(const Coordinate& coordinate) {
    return shortestDecimalText(coordinate.latitude) + QLatin1Char(',') +
           shortestDecimalText(coordinate.longitude);
}

Result<QJsonObject, JsonEncodingError> toJson(const Coordinate& coordinate) {
    // The order matters for errors: with NaN in both latitude and speed, the failure names
    // latitude, because the loop stops at the first bad field.
    const std::pair<const char*, double> fields[] = {
        {"latitude", coordinate.latitude},
        {"longitude", coordinate.longitude},
        {"speed", coordinate.speed},
        {"horizontalAccuracy", coordinate.horizontalAccuracy},
    };
    QJsonObject object;
    for (const auto& [key, value] : fields) {
        // JSON has no form for NaN or infinity, so the whole encoding fails instead of writing a
        // partial object.
        if (!std::isfinite(value))
            return Result<QJsonObject, JsonEncodingError>::failure(
                {QString::fromLatin1(key),
                 QStringLiteral("cannot write the non-finite number %1 as JSON").arg(value)});
        object.insert(QLatin1String(key), value);
    }
    return Result<QJsonObject, JsonEncodingError>::success(std::move(object));
}

json::Decoded<Coordinate> decodeCoordinate(const json::Value& value) {
    json::Decoder d(value);
    const double latitude = d.required<double>("latitude");
    const double longitude = d.required<double>("longitude");
    return d.finish(Coordinate{latitude, longitude, -1, -1});
}

} // namespace orvel
