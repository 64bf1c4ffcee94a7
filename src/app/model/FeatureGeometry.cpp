/*
 * Turns the "geometry" member of a map feature into a FeatureGeometry, and walks a feature
 * collection, handing each feature to a callback with its geometry or its error. A geometry object
 * first goes to a quick reader for well-formed points; what that declines goes to the general
 * reader, which picks a decoder by the "type" text and reports errors. The list decoders nest:
 * positions make a ring, rings a polygon, polygons a multipolygon. No state is kept between
 * features, so one unreadable feature does not affect the next.
 */
#include "app/model/FeatureGeometry.h"

#include "platform/json/Decoder.h"

namespace orvel {

using json::Decoder;
using json::Value;

namespace {

json::Decoded<Coordinate> decodePosition(const Value& value) {
    if (!value.isArray())
        return json::Decoded<Coordinate>::failure(value.typeMismatch("array"));
    double numbers[2] = {};
    std::size_t count = 0;
    std::optional<json::DecodeError> failure;
    // Every element is checked and counted though only two are kept: [13.4, 52.5, 34] passes and
    // drops the 34, while [13.4, 52.5, "x"] fails on its third element.
    value.forEachElement([&](const Value& element) {
        auto number = element.toDouble();
        if (!number.ok()) {
            failure = number.error();
            return false;
        }
        if (count < 2)
            numbers[count] = number.value();
        ++count;
        return true;
    });
    if (failure)
        return json::Decoded<Coordinate>::failure(std::move(*failure));
    if (count < 2)
        return json::Decoded<Coordinate>::failure(value.error(
            json::DecodeError::Code::InvalidValue, QStringLiteral("a position needs two numbers")));
    // GeoJSON puts longitude first, so the numbers swap places: [13.4, 52.5] gives
    // Coordinate{52.5, 13.4, -1, -1}. wellFormedPoint builds the same value and has to stay in
    // step with this line.
    return json::Decoded<Coordinate>::success(Coordinate{numbers[1], numbers[0], -1, -1});
}

json::Decoded<std::vector<Coordinate>> decodePositions(const Value& value) {
    return json::decodeList(value, decodePosition);
}

json::Decoded<std::vector<std::vector<Coordinate>>> decodeRings(const Value& value) {
    return json::decodeList(value, decodePositions);
}

// The common case, a well-formed Point, read without the general reader's bookkeeping: the
// position when `geometry` is an object whose first "type" is "Point" and whose first
// "coordinates" is an array of two or more numbers, exactly what the general reader accepts for a
// Point; none for anything else, which the general reader then reads (or reports).
std::optional<Coordinate> wellFormedPoint(const Value& geometry) {
    const auto type = geometry.member("type");
    if (!type || type->stringView() != std::string_view("Point"))
        return std::nullopt;
    const auto coordinates = geometry.member("coordinates");
    if (!coordinates || !coordinates->isArray())
        return std::nullopt;
    double numbers[2] = {};
    std::size_t count = 0;
    bool allNumbers = true;
    coordinates->forEachElement([&](const Value& element) {
        auto number = element.toDouble();
        // Overwritten at each element, yet a false stays final because returning it ends the walk.
        // An empty array leaves it true and is turned away by the count instead.
        allNumbers = number.ok();
        if (allNumbers && count < 2)
            numbers[count] = number.value();
        ++count;
        return allNumbers;
    });
    if (!allNumbers || count < 2)
        return std::nullopt;
    return Coordinate{numbers[1], numbers[0], -1, -1};
}

} // namespace

json::Decoded<FeatureGeometry> decodeFeatureGeometry(const Value& feature) {
    using R = json::Decoded<FeatureGeometry>;
    FeatureGeometry geometry;
    auto member = feature.member("geometry");
    if (!member || member->isNull())
        return R::success(geometry);
    // A geometry that is not an object, such as a text, skips the quick path and is left to the
    // Decoder below.
    if (member->isObject()) {
        if (const auto point = wellFormedPoint(*member)) {
            geometry.kind = FeatureGeometry::Kind::Point;
            geometry.point = *point;
            return R::success(std::move(geometry));
        }
    }
    Decoder d(*member);
    const auto typeMember = d.member("type");
    if (!d.ok())
        return R::failure(d.error());
    if (!typeMember)
        return R::failure(
            member->error(json::DecodeError::Code::MissingMember, QStringLiteral("type: missing")));
    const auto type = typeMember->stringView();
    if (!type)
        return R::failure(typeMember->typeMismatch("string"));
    if (*type == "Point") {
        geometry.kind = FeatureGeometry::Kind::Point;
        // A failed read is held by d and comes out through finish, so the branches need no check
        // of their own. The kind set just before is then dropped with the rest of the geometry.
        geometry.point = d.required("coordinates", decodePosition);
    } else if (*type == "LineString") {
        geometry.kind = FeatureGeometry::Kind::LineString;
        geometry.line = d.required("coordinates", decodePositions);
    } else if (*type == "MultiPolygon") {
        geometry.kind = FeatureGeometry::Kind::MultiPolygon;
        geometry.multiPolygon =
            d.required("coordinates", [](const Value& v) { return json::decodeList(v, decodeRings); });
    } else {
        // Not an error: "coordinates" is not even read, so a "Polygon" gives Other with point,
        // line and multiPolygon left at their defaults.
        geometry.kind = FeatureGeometry::Kind::Other;
    }
    return d.finish(std::move(geometry));
}

json::Decoded<Unit>
forEachFeature(const Value& root,
               json::FunctionRef<bool(const Value&, const json::Decoded<FeatureGeometry>&)> each) {
    using R = json::Decoded<Unit>;
    auto features = root.member("features");
    if (!root.isObject() || !features || !features->isArray())
        return R::failure(
            root.error(json::DecodeError::Code::InvalidValue, QStringLiteral("not a feature collection")));
    // The callback's answer is passed straight on, so false ends the walk. Stopping early and an
    // empty array both still count as success, because failures of single features go only to the
    // callback.
    features->forEachElement([&](const Value& feature) {
        if (!feature.isObject())
            return each(feature, json::Decoded<FeatureGeometry>::failure(feature.typeMismatch("object")));
        return each(feature, decodeFeatureGeometry(feature));
    });
    return R::success(Unit{});
}

} // namespace orvel
