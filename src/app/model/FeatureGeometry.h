#pragma once

#include "app/common/Coordinate.h"
#include "platform/json/Value.h"

#include <vector>

namespace orvel {

// The geometry of one map feature as the map readers need it.
struct FeatureGeometry {
    enum class Kind { None, Point, LineString, MultiPolygon, Other };
    Kind kind = Kind::None;
    Coordinate point;
    std::vector<Coordinate> line;
    std::vector<std::vector<std::vector<Coordinate>>> multiPolygon;
};

// Reads a feature's "geometry" member (absent or null: None; an unknown type: Other). A present
// geometry that is malformed is an error: the whole collection is then unreadable.
json::Decoded<FeatureGeometry> decodeFeatureGeometry(const json::Value& feature);

// Calls `each` for every feature of a collection with its geometry, or the error that makes that
// one feature unreadable (not an object, a malformed geometry); `each` returns false to stop. Fails
// only when the whole is not a collection: an object with an array "features".
json::Decoded<Unit> forEachFeature(
    const json::Value& root,
    json::FunctionRef<bool(const json::Value& feature, const json::Decoded<FeatureGeometry>& geometry)> each);

} // namespace orvel
