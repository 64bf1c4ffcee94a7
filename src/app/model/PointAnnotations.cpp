#include "app/model/PointAnnotations.h"

#include "app/common/DebugLog.h"
#include "app/common/LocalizedString.h"
#include "app/model/FeatureGeometry.h"
#include "app/model/ModelSupport.h"
#include "app/common/HexColor.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/Text.h"
#include "platform/json/Document.h"

#include <QUuid>

#include <bit>
#include <unordered_map>

namespace orvel {

using json::Value;

namespace {

QString coordinateText(const Coordinate& c, QChar separator) {
    return shortestDecimalText(c.latitude) + separator + shortestDecimalText(c.longitude);
}

const QString& accessibilityText(PointOfInterestType type) {
    namespace TransportType = LocalizedString::TransportType;
    switch (type) {
    case PointOfInterestType::train_station:
        return TransportType::accessibility_train_station();
    case PointOfInterestType::tram_stop:
        return TransportType::accessibility_tram_stop();
    case PointOfInterestType::bus_stop:
        return TransportType::accessibility_bus_stop();
    case PointOfInterestType::ferry_stop:
        return TransportType::accessibility_ferry_stop();
    case PointOfInterestType::night_bus_stop:
        return TransportType::accessibility_night_bus_stop();
    case PointOfInterestType::tarni_station:
        return TransportType::accessibility_tarni_station();
    }
    static const QString none;
    return none;
}

// A member that must be a non-null string; otherwise the reading stops with bad response.
std::optional<QString> requiredText(const Value& properties, const char* key) {
    auto member = properties.member(key);
    if (!member)
        return std::nullopt;
    auto text = member->toString();
    return text.ok() ? std::optional<QString>(text.value()) : std::nullopt;
}

} // namespace

BasePointAnnotation::BasePointAnnotation(const std::optional<QString>& id, const Coordinate& coordinate) {
    pointAnnotation.id = id ? *id : QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    pointAnnotation.point = coordinate;
}

QString BasePointAnnotation::reuseIdentifier() const {
    return coordinateText(pointAnnotation.point, QLatin1Char(','));
}

QString toRaw(FeatureType type) {
    return type == FeatureType::poi ? QStringLiteral("poi") : QStringLiteral("parking");
}

PointOfInterestAnnotation::PointOfInterestAnnotation(PointOfInterestType t, const QString& id)
    : BasePointAnnotation(id, Coordinate{0, 0, -1, -1})
    , type(t)
    , pointID(id) {
    pointAnnotation.userInfo = QVariantMap();
}

std::vector<std::shared_ptr<PointOfInterestAnnotation>>
PointOfInterestAnnotation::pointAnnotationsFromData(const QByteArray& body) {
    std::vector<std::shared_ptr<PointOfInterestAnnotation>> markers;
    auto document = json::Document::parse(body, json::Document::Scalars::Rejected);
    if (!document.ok()) {
        print(QStringLiteral("parse pointAnnotationsFromData error ") + document.error().toString());
        return markers;
    }
    // Keyed by the feature's own coordinate. Two coordinates have the same shortest text exactly
    // when they are the same double (JSON has no NaN), so the bit patterns serve as the key.
    struct KeyHash {
        std::size_t operator()(const std::pair<quint64, quint64>& k) const {
            return std::hash<quint64>()(k.first * 0x9E3779B97F4A7C15ull ^ k.second);
        }
    };
    std::unordered_map<std::pair<quint64, quint64>, Coordinate, KeyHash> placed;
    placed.reserve(
        document.value().root().member("features") ? document.value().root().member("features")->size() : 0);
    // The accessible name of each kind, looked up once per answer.
    std::optional<QString> accessibleNames[6];
    auto collection = forEachFeature(
        document.value().root(), [&](const Value& feature, const json::Decoded<FeatureGeometry>& read) {
            // A malformed feature is logged and skipped; the features after it are still read.
            auto skip = [&](const json::DecodeError& why) {
                print(QStringLiteral("parse pointAnnotationsFromData error ") + why.toString());
                return true;
            };
            if (!read.ok())
                return skip(read.error());
            const FeatureGeometry& geometry = read.value();
            auto properties = feature.member("properties");
            if (!properties || !properties->isObject() || properties->size() == 0) {
                return skip(badResponse(feature.path(), QStringLiteral("no properties")));
            }
            const auto type = requiredText(*properties, "type");
            const auto id = type ? requiredText(*properties, "id") : std::nullopt;
            if (!type || !id) {
                return skip(badResponse(properties->path(), QStringLiteral("type and id must be strings")));
            }
            const auto kind = pointOfInterestTypeFromRaw(*type);
            if (!kind) {
                print(QStringLiteral("Unsupported Type : ") + *type + QStringLiteral(" - ") + *id);
                return true;
            }
            if (geometry.kind != FeatureGeometry::Kind::Point)
                return true;
            auto marker = std::make_shared<PointOfInterestAnnotation>(*kind, *id);
            const auto key = std::make_pair(std::bit_cast<quint64>(geometry.point.latitude),
                                            std::bit_cast<quint64>(geometry.point.longitude));
            Coordinate position = geometry.point;
            if (auto found = placed.find(key); found != placed.end()) {
                position = found->second;
                position.latitude += 0.0002;
            }
            placed[key] = position;
            marker->pointAnnotation.point = position;
            auto& cachedName = accessibleNames[static_cast<int>(*kind)];
            if (!cachedName)
                cachedName = capitalized(accessibilityText(*kind));
            const QString& accessible = *cachedName;
            if (auto name = properties->member("name"); name && name->isString())
                marker->pointAnnotation.userInfo = QVariantMap{
                    {QStringLiteral("name"), accessible + QStringLiteral(", ") + name->toString().value()}};
            marker->pointAnnotation.iconImage = *type;
            markers.push_back(std::move(marker));
            return true;
        });
    if (!collection.ok())
        print(QStringLiteral("parse pointAnnotationsFromData error ") + collection.error().toString());
    return markers;
}

AnnotationImage pinImageForFavouriteType(FavouriteType type) {
    switch (type) {
    case FavouriteType::home:
        return {QStringLiteral("fav_pin_home_ic_highlighted"), QStringLiteral("fav_pin_home_ic_highlighted")};
    case FavouriteType::work:
        return {QStringLiteral("fav_pin_work_ic_highlighted"), QStringLiteral("fav_pin_work_ic_highlighted")};
    case FavouriteType::education:
        return {QStringLiteral("fav_pin_school_ic_highlighted"),
                QStringLiteral("fav_pin_school_ic_highlighted")};
    default:
        return {QStringLiteral("fav_pin_custom_address_ic_highlighted"),
                QStringLiteral("fav_pin_custom_address_ic_highlighted")};
    }
}

JourneyRouteAnnotation::JourneyRouteAnnotation(PointType t, const Coordinate& coordinate)
    : BasePointAnnotation(std::nullopt, coordinate)
    , type(t) {}

std::shared_ptr<JourneyRouteAnnotation> JourneyRouteAnnotation::create(
    const LocationSearchResult* result, PointType type, const QString& styleIdentifier,
    const std::vector<FavouriteItem>& favouritePlaces, const std::vector<PointOfInterest>& favouriteStops) {
    if (!result)
        return nullptr;
    const Geometry geometry = result->geometry();
    std::shared_ptr<JourneyRouteAnnotation> marker(
        new JourneyRouteAnnotation(type, Coordinate{geometry.latitude, geometry.longitude, -1, -1}));
    QString name = result->name();
    if (auto address = result->address())
        name += QStringLiteral(", ") + *address;
    marker->pointAnnotation.userInfo = QVariantMap{{QStringLiteral("name"), name}};
    if (type == PointType::from) {
        marker->pointAnnotation.image = AnnotationImage{QStringLiteral("from") + styleIdentifier,
                                                        QStringLiteral("Journey_From_Map_Icon")};
        return marker;
    }
    const QString id = result->id();
    const auto place = std::find_if(favouritePlaces.begin(), favouritePlaces.end(),
                                    [&](const FavouriteItem& item) { return item.id() == id; });
    const auto stop = std::find_if(favouriteStops.begin(), favouriteStops.end(),
                                   [&](const PointOfInterest& poi) { return poi.id == id; });
    if (place != favouritePlaces.end()) {
        marker->pointAnnotation.image = pinImageForFavouriteType(place->type());
    } else if (stop != favouriteStops.end()) {
        const QString imageName = toRaw(stop->type) + QStringLiteral("_selected_favourited");
        marker->pointAnnotation.image = AnnotationImage{imageName, imageName};
    } else {
        marker->pointAnnotation.image = AnnotationImage{
            QStringLiteral("SearchDestinationResultAnnotationIndentifier"), QStringLiteral("pin_on_map")};
    }
    marker->pointAnnotation.iconAnchor = IconAnchor::bottom;
    return marker;
}

QString PolylineRoute::reuseIdentifier() const {
    QString text = QStringLiteral("polyline-") + QString::number(id);
    if (!coordinates.empty())
        text += QStringLiteral("_from") + coordinateText(coordinates.front(), QLatin1Char(','));
    if (coordinates.size() >= 2)
        text += QStringLiteral("_to") + coordinateText(coordinates.back(), QLatin1Char(','));
    return text + QLatin1Char('_') + hexValue(lineColor);
}

} // namespace orvel
