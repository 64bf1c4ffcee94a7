#include "app/model/POIParkingAnnotation.h"

#include "app/common/DebugLog.h"
#include "app/common/LocalizedString.h"
#include "app/common/PolygonHelper.h"
#include "app/model/FeatureGeometry.h"
#include "app/model/ModelSupport.h"
#include "app/common/HexColor.h"
#include "platform/foundation/Text.h"
#include "platform/json/Document.h"

#include <cmath>
#include <unordered_set>

namespace orvel {

using json::Value;

POIParkingAnnotation::POIParkingAnnotation(POIParkingType t, const QString& id)
    : BasePointAnnotation(id, Coordinate{0, 0, -1, -1})
    , type(t)
    , pointID(id) {}

namespace {

std::optional<QString> textMember(const Value& object, const char* key) {
    auto member = object.member(key);
    if (!member)
        return std::nullopt;
    auto text = member->toString();
    return text.ok() ? std::optional<QString>(text.value()) : std::nullopt;
}

// A number truncated toward zero; -1 for another kind, or a number that does not fit.
qint64 truncatedCount(const Value& object, const char* key) {
    auto member = object.member(key);
    if (!member || !member->isNumber())
        return -1;
    const double value = member->toDouble().value();
    if (!std::isfinite(value) || value >= 9223372036854775808.0 || value <= -9223372036854775809.0)
        return -1;
    return static_cast<qint64>(std::trunc(value));
}

Coordinate meanOf(const std::vector<Coordinate>& points) {
    if (points.empty())
        return Coordinate{0, 0, -1, -1};
    double lat = 0;
    double lon = 0;
    for (const Coordinate& c : points) {
        lat += c.latitude;
        lon += c.longitude;
    }
    return Coordinate{lat / points.size(), lon / points.size(), -1, -1};
}

} // namespace

std::vector<OpeningHour> POIParkingAnnotation::parseOpenHours(const Value& object) {
    std::vector<OpeningHour> hours;
    for (OpeningHourType type : allOpeningHourTypes()) {
        auto day = object.member(toRaw(type).toLatin1().constData());
        if (!day)
            continue;
        auto open = textMember(*day, "openTime");
        auto close = textMember(*day, "closeTime");
        if (open && close)
            hours.push_back(OpeningHour{type, Hour{*open, *close}});
    }
    return hours;
}

OffStreetParking POIParkingAnnotation::parseIconType(const std::vector<OpeningHour>& hours, float,
                                                     const QDateTime& startDate, const QDateTime& endDate,
                                                     const QDateTime& now) {
    return openTimeStatus(startDate, endDate, hours, now) == OpenTimeStatus::open ? OffStreetParking::rate
                                                                                  : OffStreetParking::closed;
}

std::vector<std::shared_ptr<POIParkingAnnotation>>
POIParkingAnnotation::pOIParkingFromData(const QByteArray& body, const std::vector<QPointF>& visiblePolygon,
                                         const QDateTime& startDate, const QDateTime& endDate,
                                         const QDateTime& now) {
    std::vector<std::shared_ptr<POIParkingAnnotation>> markers;
    auto document = json::Document::parse(body, json::Document::Scalars::Rejected);
    if (!document.ok()) {
        print(QStringLiteral("parse pOIParkingFromData error ") + document.error().toString());
        return markers;
    }
    std::unordered_set<QString> seen;
    // The accessible name of each kind, looked up once per answer.
    std::optional<QString> accessibleNames[2];
    auto collection = forEachFeature(
        document.value().root(), [&](const Value& feature, const json::Decoded<FeatureGeometry>& read) {
            // A malformed feature is logged and skipped; the features after it are still read.
            auto skip = [&](const json::DecodeError& why) {
                print(QStringLiteral("parse pOIParkingFromData error ") + why.toString());
                return true;
            };
            if (!read.ok())
                return skip(read.error());
            const FeatureGeometry& geometry = read.value();
            auto properties = feature.member("properties");
            const bool hasProperties = properties && properties->isObject() && properties->size() > 0;
            const auto typeText = hasProperties ? textMember(*properties, "type") : std::nullopt;
            const auto id = typeText ? textMember(*properties, "id") : std::nullopt;
            if (!hasProperties || !typeText || !id) {
                return skip(
                    badResponse(feature.path(), QStringLiteral("properties, type and id are required")));
            }
            const auto kind = poiParkingTypeFromRaw(*typeText);
            if (!kind) {
                print(QStringLiteral("Unsupported Type : ") + *typeText + QStringLiteral(" - ") + *id);
                return true;
            }
            if (id->isEmpty()) {
                print(QStringLiteral("pOIParkingFromData invalid id"));
                return true;
            }
            const QString composed = *typeText + QLatin1Char('_') + *id;
            if (!seen.insert(composed).second) {
                print(QStringLiteral("pOIParkingFromData duplicate composedId: ") + composed);
                return true;
            }
            if (!seen.insert(*id).second)
                print(QStringLiteral("pOIParkingFromData duplicate id: ") + *id);

            auto marker = std::make_shared<POIParkingAnnotation>(*kind, composed);
            switch (geometry.kind) {
            case FeatureGeometry::Kind::MultiPolygon: {
                std::vector<Coordinate> vertices;
                for (const auto& polygon : geometry.multiPolygon)
                    for (const auto& ring : polygon)
                        vertices.insert(vertices.end(), ring.begin(), ring.end());
                marker->multiPolygonPoints3D = geometry.multiPolygon;
                marker->isMultiline = true;
                marker->pointAnnotation.point = meanOf(vertices);
                break;
            }
            case FeatureGeometry::Kind::LineString:
                marker->pointAnnotation.point = meanOf(geometry.line);
                marker->multiPolygonPoints = std::vector<std::vector<Coordinate>>{geometry.line};
                break;
            case FeatureGeometry::Kind::Point:
                if (visiblePolygon.size() > 3 &&
                    !PolygonHelper::isInside(visiblePolygon, static_cast<qsizetype>(visiblePolygon.size()),
                                             QPointF(geometry.point.latitude, geometry.point.longitude)))
                    return true;
                marker->pointAnnotation.point = geometry.point;
                break;
            default:
                break;
            }
            const auto availability = textMember(*properties, "parking-availability");
            const auto availabilityType =
                availability ? parkingAvailabilityTypeFromRaw(*availability) : std::nullopt;
            if (!availabilityType) {
                return skip(badResponse(properties->path(), QStringLiteral("bad parking-availability")));
            }
            marker->parkingAvailabilityType = *availabilityType;
            marker->address = textMember(*properties, "address").value_or(QString());
            if (auto cost = properties->member("cost"); cost && cost->isNumber()) {
                if (auto value = cost->toFloat(); value.ok())
                    marker->cost = value.value();
            }
            marker->detailUrl = textMember(*properties, "detail-url").value_or(QString());
            marker->freeBays = truncatedCount(*properties, "free-bays");
            marker->pointAnnotation.userInfo = QVariantMap();
            auto& cachedName = accessibleNames[static_cast<int>(*kind)];
            if (!cachedName)
                cachedName = capitalized(*kind == POIParkingType::off_street
                                             ? LocalizedString::TransportType::accessibility_off_street()
                                             : LocalizedString::TransportType::accessibility_on_street());
            const QString& accessible = *cachedName;
            const auto name = textMember(*properties, "name");
            marker->name = name.value_or(QString());
            marker->pointAnnotation.userInfo = QVariantMap{
                {QStringLiteral("name"), name ? accessible + QStringLiteral(", ") + *name : accessible}};
            marker->numOfBays = truncatedCount(*properties, "number-of-bays");
            marker->propertyIdentifier = textMember(*properties, "property-identifier").value_or(QString());
            marker->suburb = textMember(*properties, "suburb").value_or(QString());
            if (auto hours = properties->member("opening-hours"); hours && hours->isObject()) {
                marker->openingHours = parseOpenHours(*hours);
                marker->parkingAvailabilityTypeV2 =
                    parseIconType(marker->openingHours, marker->cost, startDate, endDate, now);
            }
            if (auto routes = properties->member("routes"); routes && routes->isArray()) {
                routes->forEachElement([&](const Value& first) {
                    const auto mode = textMember(first, "transportType");
                    const auto arrival = textMember(first, "arrivalTime");
                    const auto duration = first.member("durationSec");
                    if (mode && arrival && duration && duration->isNumber())
                        marker->eta = ETAModel(journeyLegTypeFromRaw(*mode).value_or(JourneyLegType::drive),
                                               *arrival, duration->toDouble().value());
                    return false; // only the first element counts
                });
            }
            if (auto distance = properties->member("distance");
                distance && distance->isNumber() && marker->eta) {
                if (auto value = distance->toFloat(); value.ok())
                    marker->eta->distance = value.value();
            }
            markers.push_back(std::move(marker));
            return true;
        });
    if (!collection.ok())
        print(QStringLiteral("parse pOIParkingFromData error ") + collection.error().toString());
    return markers;
}

MapFeature POIParkingAnnotation::featureFromPointAnnotation(const QString& propIdentifier,
                                                            const QString& typeName, const QString& id,
                                                            const QString& note, const QString& freebaysNote,
                                                            FeatureType featureType) const {
    auto colourText = [](const char* name) {
        const auto colour = namedColour(QLatin1String(name));
        return colour ? hexValue(*colour) : QString();
    };
    MapFeature feature;
    feature.point = pointAnnotation.point;
    feature.properties = QVariantMap{
        {QStringLiteral("property-identifier"), propIdentifier},
        {QStringLiteral("type"), typeName},
        {QStringLiteral("id"), id},
        {QStringLiteral("note"), note},
        {QStringLiteral("noteColor"), colourText("cost")},
        {QStringLiteral("noteFontSize"), note.size() < 4 ? 12 : 8},
        {QStringLiteral("noteFontType"), QStringLiteral("Arial Unicode MS Bold")},
        {QStringLiteral("freebaysFont"), 12},
        {QStringLiteral("freebaysNote"),
         freebaysNote.isEmpty() ? QString() : freebaysNote + QStringLiteral("\n\n\n\n")},
        {QStringLiteral("freebaysColor"), colourText("free_bay")},
        {QStringLiteral("feature_type"), toRaw(featureType)},
    };
    return feature;
}

} // namespace orvel
