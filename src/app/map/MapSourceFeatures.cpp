/*
 * Turns the store's parking annotations into the features the map layers draw, with the look of
 * each one written into its JSON properties. Both builders walk the list in order, skip null
 * entries and keep a cache of property objects by look for the length of the call, so features of
 * one look start from the same implicitly shared object. Off-street pins take their image and
 * label from offStreetPin(), and the selection suffix is added afterwards; on-street segments take
 * their shape from segmentGeometry().
 */
#include "MapSourceFeatures.h"

#include "app/common/OrvelStringFormatters.h"

#include <QJsonArray>

#include <cmath>
#include <map>
#include <utility>

namespace orvel {

map::LatLng toLatLng(const Coordinate& coordinate) {
    return {coordinate.latitude, coordinate.longitude};
}

Coordinate toCoordinate(const map::LatLng& coordinate) {
    return Coordinate{coordinate.latitude, coordinate.longitude};
}

OffStreetPin offStreetPin(const POIParkingAnnotation& annotation) {
    switch (annotation.parkingAvailabilityTypeV2) {
    case OffStreetParking::notprovided:
        return {toRaw(OffStreetParking::notprovided), {}};
    case OffStreetParking::closed:
        return {toRaw(OffStreetParking::closed), {}};
    case OffStreetParking::rate:
    case OffStreetParking::rateAndVacancies:
        // A float holds -1 exactly, so the direct comparison is reliable. A cost of 0 is a price
        // here and gets a label.
        if (annotation.cost != -1.0F)
            return {toRaw(OffStreetParking::rate),
                    OrvelStringFormatters::Output::getPriceString(annotation.cost)};
        return {toRaw(OffStreetParking::notprovided), {}};
    }
    return {toRaw(OffStreetParking::notprovided), {}};
}

map::FeatureList offStreetFeatures(const std::vector<std::shared_ptr<POIParkingAnnotation>>& annotations,
                                   const std::optional<QString>& selectedPointID) {
    map::FeatureList features;
    features.reserve(annotations.size());
    ParkingPinProperties pins(QStringLiteral("point_of_interest_parking_offstreet"), QString(),
                              FeatureType::parking);
    pins.shared.insert(QStringLiteral("cost"), 0.0);
    // Pins of one look (image and price text) differ only in their id and cost: the properties of
    // each look are made once, and each pin copies them and writes those two.
    std::map<std::pair<QString, QString>, QJsonObject> looks;
    for (const auto& annotation : annotations) {
        if (!annotation)
            continue;
        const bool selected = selectedPointID && *selectedPointID == annotation->pointID;
        OffStreetPin pin = offStreetPin(*annotation);
        // The suffix goes on before the cache lookup, so the selected pin has a look of its own
        // and never shares one with unselected pins.
        if (selected)
            pin.pinName += QStringLiteral("_selected");
        map::Feature feature;
        feature.identifier = annotation->reuseIdentifier();
        feature.geometry = map::Geometry::point(toLatLng(annotation->pointAnnotation.point));
        // Two car parks showing "rate" with the same price text and one showing "closed" make two
        // looks, so pins.make() runs twice for the three.
        auto look = looks.find({pin.pinName, pin.priceText});
        if (look == looks.end())
            look = looks
                       .emplace(std::pair{pin.pinName, pin.priceText},
                                pins.make(pin.pinName, QString(), pin.priceText))
                       .first;
        feature.properties = look->second;
        // The first write detaches this copy from the cached look, which therefore never holds the
        // id of a single car park.
        feature.properties[QLatin1String("id")] = annotation->pointID;
        // The float widened as it is: clusters aggregate exactly the values the pins carry.
        const double cost = static_cast<double>(annotation->cost);
        // A cost of -1, any other negative, an infinity or a NaN is written as 0, so it cannot
        // pull a cluster's aggregate down or spoil it.
        feature.properties[QLatin1String("cost")] = std::isfinite(cost) && cost >= 0 ? cost : 0.0;
        if (selected) {
            // A label of up to three characters, the empty one included, gets size 16 and a longer
            // one 12: "2.5" is drawn at 16, "12.50" at 12. Both values go into this feature's own
            // properties, not into the cached look.
            feature.properties.insert(QStringLiteral("noteFontSize"), pin.priceText.size() < 4 ? 16 : 12);
            feature.properties.insert(QStringLiteral("offset"), QJsonArray{0, -0.3});
        }
        features.push_back(std::move(feature));
    }
    return features;
}

namespace {

// An area wins over a line when an annotation has both. With neither there is no geometry, and the
// caller then draws no segment. Points are projected to mercator here, as the feature holds
// projected points.
std::optional<map::Geometry> segmentGeometry(const POIParkingAnnotation& annotation) {
    map::Geometry geometry;
    if (annotation.multiPolygonPoints3D) {
        geometry.type = map::GeometryType::MultiPolygon;
        for (const auto& polygon : *annotation.multiPolygonPoints3D) {
            for (const auto& ring : polygon) {
                std::vector<QPointF> part;
                part.reserve(ring.size());
                for (const Coordinate& c : ring)
                    part.push_back(map::mercator::project(toLatLng(c)));
                geometry.parts.push_back(std::move(part));
            }
            // The rings of all polygons lie in one flat list, and the counts tell where each
            // polygon ends: polygons of two rings and one ring give three parts and the counts 2,
            // 1.
            geometry.ringCounts.push_back(static_cast<int>(polygon.size()));
        }
    } else if (annotation.multiPolygonPoints) {
        geometry.type = map::GeometryType::MultiLineString;
        for (const auto& line : *annotation.multiPolygonPoints) {
            std::vector<QPointF> part;
            part.reserve(line.size());
            for (const Coordinate& c : line)
                part.push_back(map::mercator::project(toLatLng(c)));
            geometry.parts.push_back(std::move(part));
        }
    } else {
        return std::nullopt;
    }
    // Computed last, once every part is in place; points added later would lie outside the bounds.
    geometry.computeBounds();
    return geometry;
}

} // namespace

map::FeatureList onStreetFeatures(const std::vector<std::shared_ptr<POIParkingAnnotation>>& annotations,
                                  const std::optional<QString>& selectedPointID) {
    map::FeatureList features;
    features.reserve(annotations.size() + 1); // a segment each, and the selected one's pin
    // The key is made of the two property values that differ between segments; isInlinePoint is
    // false for each of them.
    std::map<std::pair<QString, bool>, QJsonObject> looks;
    for (const auto& annotation : annotations) {
        if (!annotation)
            continue;
        const QString availability = toRaw(annotation->parkingAvailabilityType);
        // A segment without a shape adds no feature here, but if it is the selected one its pin is
        // still made below.
        if (auto geometry = segmentGeometry(*annotation)) {
            map::Feature segment;
            segment.identifier = QStringLiteral("onstreet_") + annotation->pointID;
            segment.geometry = std::move(*geometry);
            // Segments of one look share one properties object (copies share it until written).
            auto look = looks.find({availability, annotation->isMultiline});
            if (look == looks.end())
                look = looks
                           .emplace(std::pair{availability, annotation->isMultiline},
                                    QJsonObject{{QStringLiteral("type"), availability},
                                                {QStringLiteral("isMultiline"), annotation->isMultiline},
                                                {QStringLiteral("isInlinePoint"), false}})
                           .first;
            segment.properties = look->second;
            features.push_back(std::move(segment));
        }
        if (selectedPointID && *selectedPointID == annotation->pointID) {
            map::Feature pin;
            pin.identifier = QStringLiteral("subOnStreet_") + annotation->pointID;
            pin.geometry = map::Geometry::point(toLatLng(annotation->pointAnnotation.point));
            // The pin carries the segment's availability with the suffix, and isInlinePoint set to
            // true tells it apart from the segment it belongs to.
            pin.properties = QJsonObject{{QStringLiteral("type"), availability + QStringLiteral("_selected")},
                                         {QStringLiteral("isInlinePoint"), true}};
            features.push_back(std::move(pin));
        }
    }
    return features;
}

} // namespace orvel
