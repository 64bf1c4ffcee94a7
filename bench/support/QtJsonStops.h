#pragma once
// The peer of the model's stop reader in the benchmarks: the same stop markers read with Qt's JSON
// classes. Header only, so each benchmark program compiles it with its own libraries.

#include "app/common/Coordinate.h"
#include "app/model/PointAnnotations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <optional>
#include <vector>

namespace orvel::bench {

// A GeoJSON position: an array of at least two numbers, every element a number.
inline std::optional<Coordinate> qtPosition(const QJsonValue& value) {
    const QJsonArray numbers = value.toArray();
    if (!value.isArray() || numbers.size() < 2)
        return std::nullopt;
    for (const QJsonValue& number : numbers) {
        if (!number.isDouble())
            return std::nullopt;
    }
    return Coordinate{numbers[1].toDouble(), numbers[0].toDouble(), -1, -1};
}

// The same markers read with Qt's JSON classes: the same checks on kinds, the same values, and the
// model's own code for what is not reading (spreading shared positions, the accessible names).
inline std::vector<std::shared_ptr<PointOfInterestAnnotation>> qtStopMarkers(const QByteArray& body) {
    std::vector<std::shared_ptr<PointOfInterestAnnotation>> markers;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    const QJsonValue featureList = document.object().value(QLatin1String("features"));
    if (error.error != QJsonParseError::NoError || !document.isObject() || !featureList.isArray())
        return markers;
    const QJsonArray features = featureList.toArray();
    markers.reserve(features.size());
    PointOfInterestAnnotation::Spreader spreader(features.size());
    std::optional<QString> kindNames[6];
    for (const QJsonValue& f : features) {
        const QJsonObject feature = f.toObject();
        const QJsonValue geometry = feature.value(QLatin1String("geometry"));
        const QJsonObject properties = feature.value(QLatin1String("properties")).toObject();
        const QJsonValue type = properties.value(QLatin1String("type"));
        const QJsonValue id = properties.value(QLatin1String("id"));
        if (!f.isObject() || !geometry.isObject() ||
            !geometry.toObject().value(QLatin1String("type")).isString() || properties.isEmpty() ||
            !type.isString() || !id.isString())
            continue; // malformed: skipped
        const auto kind = pointOfInterestTypeFromRaw(type.toString());
        if (!kind || geometry.toObject().value(QLatin1String("type")).toString() != QLatin1String("Point"))
            continue;
        const auto position = qtPosition(geometry.toObject().value(QLatin1String("coordinates")));
        if (!position)
            continue;
        auto marker = std::make_shared<PointOfInterestAnnotation>(*kind, id.toString());
        marker->pointAnnotation.point = spreader.place(*position);
        if (const QJsonValue name = properties.value(QLatin1String("name")); name.isString()) {
            auto& kindName = kindNames[static_cast<int>(*kind)];
            if (!kindName)
                kindName = PointOfInterestAnnotation::accessibleKindName(*kind);
            marker->pointAnnotation.userInfo = BasePointAnnotation::nameInfo(
                BasePointAnnotation::accessibleName(*kindName, name.toString()));
        }
        marker->pointAnnotation.iconImage = type.toString();
        markers.push_back(std::move(marker));
    }
    return markers;
}

} // namespace orvel::bench
