/*
 * Builds the markers the map draws and the texts that identify markers and route lines. A stop
 * collection is parsed into a document, then decodePointAnnotations() checks each feature, spreads
 * stops that share a position and fills in name and icon; pointAnnotationsFromData() wraps it and
 * turns a failure into an empty list. Journey ends are built from a search result instead, and the
 * favourites decide the destination's picture. Stop markers carry iconImage, while journey markers
 * carry an image with its own artwork.
 */
#include "app/model/PointAnnotations.h"

#include "app/common/DebugLog.h"
#include "app/common/HexColor.h"
#include "app/common/LocalizedString.h"
#include "app/model/FeatureGeometry.h"
#include "app/model/ModelSupport.h"
#include "app/model/PinAnnotations.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/Text.h"
#include "platform/json/Document.h"

#include <QStringBuilder>
#include <QUuid>

#include <bit>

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
    // Static because the function returns a reference, which must not point to a local that is
    // gone after the return.
    static const QString none;
    return none;
}

// A member that must be a non-null string; otherwise the reading stops with bad response.
std::optional<std::string_view> requiredText(const Value& properties, std::string_view key) {
    // A missing member and one that is not a string both give none, and the caller decides what
    // that means: type and id are required for a marker, name is not. The view owns no text, so
    // callers copy what they keep.
    auto member = properties.member(key);
    return member ? member->stringView() : std::nullopt;
}

} // namespace

BasePointAnnotation::BasePointAnnotation(const std::optional<QString>& id, const Coordinate& coordinate) {
    // Equality compares this id, so two markers made without one at the same position still stay
    // distinct.
    pointAnnotation.id = id ? *id : QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    pointAnnotation.point = coordinate;
}

QString BasePointAnnotation::reuseIdentifier() const {
    return coordinateText(pointAnnotation.point, QLatin1Char(','));
}

QString BasePointAnnotation::accessibleName(const QString& kindName, const std::optional<QString>& name) {
    // Only an absent name drops the separator; a present but empty one still adds ", ".
    if (!name)
        return kindName;
    return kindName % QLatin1String(", ") % *name; // sized once, one allocation
}

QVariantMap BasePointAnnotation::nameInfo(QString name) {
    QVariantMap info;
    info[QStringLiteral("name")] = QVariant(std::move(name)); // moved in, not copied: one per marker
    return info;
}

QString toRaw(FeatureType type) {
    return type == FeatureType::poi ? QStringLiteral("poi") : QStringLiteral("parking");
}

// The stop's id serves both as annotation id and as pointID, so two markers of one stop compare
// equal. The position is a placeholder that the caller replaces, as decodePointAnnotations() does.
// User info starts as an empty map rather than absent.
PointOfInterestAnnotation::PointOfInterestAnnotation(PointOfInterestType t, const QString& id)
    : BasePointAnnotation(id, Coordinate{0, 0, -1, -1})
    , type(t)
    , pointID(id) {
    pointAnnotation.userInfo = QVariantMap();
}

QString PointOfInterestAnnotation::accessibleKindName(PointOfInterestType type) {
    return capitalized(accessibilityText(type));
}

// Keeps, for each position as given, where the last stop there was put. Three stops at latitude
// 10.0 come out at 10.0, 10.0002 and 10.0004, with the longitude unchanged. The result depends on
// the order of the calls.
Coordinate PointOfInterestAnnotation::Spreader::place(const Coordinate& point) {
    // The key is made from the position as given, not the shifted one, so further stops at that
    // position find the same entry. Comparing bits is exact: 0.0 and -0.0 count as two positions.
    const auto key =
        std::make_pair(std::bit_cast<quint64>(point.latitude), std::bit_cast<quint64>(point.longitude));
    // The lookup below inserts a missing key, so a size that did not grow means the position was
    // already taken. The size has to be read before that lookup.
    const qsizetype before = m_placed.size();
    Coordinate& placed = m_placed[key];
    if (m_placed.size() == before)
        placed.latitude += 0.0002; // a later stop at a taken position: north of the last one there
    else
        placed = point;
    // Returned as a copy, because a later insertion may move the entries of the hash.
    return placed;
}

std::vector<std::shared_ptr<PointOfInterestAnnotation>>
PointOfInterestAnnotation::pointAnnotationsFromData(const QByteArray& body) {
    auto decoded = decodePointAnnotations(body);
    // The decoder has already logged the reason, so the error is dropped here without a second
    // line.
    if (!decoded.ok())
        return {};
    return std::move(decoded).value();
}

json::Decoded<std::vector<std::shared_ptr<PointOfInterestAnnotation>>>
PointOfInterestAnnotation::decodePointAnnotations(const QByteArray& body) {
    using Decoded = json::Decoded<std::vector<std::shared_ptr<PointOfInterestAnnotation>>>;
    std::vector<std::shared_ptr<PointOfInterestAnnotation>> markers;
    auto document = json::Document::parse(body, json::Document::Scalars::Rejected);
    if (!document.ok()) {
        print(QStringLiteral("parse pointAnnotationsFromData error ") + document.error().toString());
        return Decoded::failure(document.error());
    }
    const Value& root = document.value().root();
    const auto featureList = root.member("features");
    // Only a size hint for the two reservations, 0 when there are no features. Whether the root is
    // a proper collection is decided by forEachFeature().
    const qsizetype expected = featureList ? static_cast<qsizetype>(featureList->size()) : 0;
    markers.reserve(static_cast<std::size_t>(expected));
    Spreader spreader(expected);
    // Per kind, made once per answer: the accessible name and ", ", and the icon (the raw kind text).
    std::optional<QString> namePrefixes[6];
    // Both arrays are indexed by the kind's numeric value, so they cover the values 0 to 5. A
    // further kind needs both made larger.
    std::optional<QString> iconNames[6];
    RawKinds<PointOfInterestType> kinds;
    // Each path through the callback returns true, the skips included, so one unusable feature
    // does not end the walk.
    auto collection =
        forEachFeature(root, [&](const Value& feature, const json::Decoded<FeatureGeometry>& read) {
            // A malformed feature is logged and skipped; the features after it are still read.
            auto skip = [&](const json::DecodeError& why) {
                print(QStringLiteral("parse pointAnnotationsFromData error ") + why.toString());
                return true;
            };
            if (!read.ok())
                return skip(read.error());
            const FeatureGeometry& geometry = read.value();
            auto properties = feature.member("properties");
            // An empty object is treated like missing properties.
            if (!properties || !properties->isObject() || properties->size() == 0) {
                return skip(badResponse(feature.path(), QStringLiteral("no properties")));
            }
            const auto type = requiredText(*properties, "type");
            // Looked up only when type is text, so a single check and message cover a fault in
            // either member.
            const auto id = type ? requiredText(*properties, "id") : std::nullopt;
            if (!type || !id) {
                return skip(badResponse(properties->path(), QStringLiteral("type and id must be strings")));
            }
            const auto kind = kinds.find(*type, pointOfInterestTypeFromRaw);
            if (!kind) {
                print(QStringLiteral("Unsupported Type : ") + json::textFromUtf8(*type) +
                      QStringLiteral(" - ") + json::textFromUtf8(*id));
                return true;
            }
            // Comes after the kind check, so an unsupported kind is logged whatever its geometry
            // is.
            if (geometry.kind != FeatureGeometry::Kind::Point)
                return true;
            const int k = static_cast<int>(*kind);
            auto marker = std::make_shared<PointOfInterestAnnotation>(*kind, json::textFromUtf8(*id));
            // Reached only by features that become markers, so a skipped one takes up no position
            // and does not push later stops north.
            marker->pointAnnotation.point = spreader.place(geometry.point);
            // The name is optional: without it the marker is kept, with the empty user info from
            // its constructor.
            if (auto name = requiredText(*properties, "name")) {
                if (!namePrefixes[k])
                    namePrefixes[k] = accessibleKindName(*kind) + QStringLiteral(", ");
                // accessibleName(), composed straight from the document's bytes: one text, one allocation.
                marker->pointAnnotation.userInfo = nameInfo(json::textFromUtf8(*namePrefixes[k], *name));
            }
            if (!iconNames[k])
                iconNames[k] = json::textFromUtf8(*type); // the raw name of a known kind: the same text
            // QString shares its data between copies, so the markers of one kind hold one icon
            // text.
            marker->pointAnnotation.iconImage = *iconNames[k];
            markers.push_back(std::move(marker));
            return true;
        });
    // Markers gathered before the failure are discarded: the caller gets either the finished list
    // or the error, not a part of the list.
    if (!collection.ok()) {
        print(QStringLiteral("parse pointAnnotationsFromData error ") + collection.error().toString());
        return Decoded::failure(collection.error());
    }
    return Decoded::success(std::move(markers));
}

// For home in the pell flavour the registered name is "fav_pin_home_ic_highlighted" and the
// artwork "fav_pin_home_ic_highlighted_pell".
AnnotationImage pinImageForFavouriteType(FavouriteType type) {
    QString name;
    switch (type) {
    case FavouriteType::home:
        name = QStringLiteral("fav_pin_home_ic_highlighted");
        break;
    case FavouriteType::work:
        name = QStringLiteral("fav_pin_work_ic_highlighted");
        break;
    case FavouriteType::education:
        name = QStringLiteral("fav_pin_school_ic_highlighted");
        break;
    // Covers other and public_transport, and a type added later would also land here.
    default:
        name = QStringLiteral("fav_pin_custom_address_ic_highlighted");
        break;
    }
    // The name the map registers the bitmap under stays the same in every flavour.
    return {name, flavouredPinAsset(name)};
}

JourneyRouteAnnotation::JourneyRouteAnnotation(PointType t, const Coordinate& coordinate)
    : BasePointAnnotation(std::nullopt, coordinate)
    , type(t) {}

// Both ends get a position and a name; only the destination looks at the favourites, matching them
// by the result's id. The lists are read during the call alone, so a marker does not follow later
// changes to the favourites and must be created again.
std::shared_ptr<JourneyRouteAnnotation> JourneyRouteAnnotation::create(
    const LocationSearchResult* result, PointType type, const QString& styleIdentifier,
    const std::vector<FavouriteItem>& favouritePlaces, const std::vector<PointOfInterest>& favouriteStops) {
    if (!result)
        return nullptr;
    const Geometry geometry = result->geometry();
    std::shared_ptr<JourneyRouteAnnotation> marker(
        new JourneyRouteAnnotation(type, Coordinate{geometry.latitude, geometry.longitude, -1, -1}));
    QString name = result->name();
    // A result "Museum" without an address stays "Museum"; with one, the address follows after ",
    // ".
    if (auto address = result->address())
        name += QStringLiteral(", ") + *address;
    marker->pointAnnotation.userInfo = nameInfo(name);
    if (type == PointType::from) {
        // The style identifier goes only into the registered name, so each style has its own entry
        // for the same artwork.
        marker->pointAnnotation.image = AnnotationImage{QStringLiteral("from") + styleIdentifier,
                                                        QStringLiteral("Journey_From_Map_Icon")};
        // Leaves before the anchor is set below, so the start marker stays centred on its point
        // while the destination pin stands on it.
        return marker;
    }
    const QString id = result->id();
    const auto place = std::find_if(favouritePlaces.begin(), favouritePlaces.end(),
                                    [&](const FavouriteItem& item) { return item.id() == id; });
    const auto stop = std::find_if(favouriteStops.begin(), favouriteStops.end(),
                                   [&](const PointOfInterest& poi) { return poi.id == id; });
    // Places are asked first: an id found in both lists shows the place's pin.
    if (place != favouritePlaces.end()) {
        marker->pointAnnotation.image = pinImageForFavouriteType(place->type());
    } else if (stop != favouriteStops.end()) {
        // A favourite tram stop gets the artwork "POI_Map_Icon_Tram_Selected_Favourited".
        marker->pointAnnotation.image =
            AnnotationImage{toRaw(stop->type) + QStringLiteral("_selected_favourited"),
                            PointOfInterestAnnotation::pinAsset(stop->type, true, true)};
    } else {
        // The same name and artwork as in SearchDestinationResultAnnotation, so both markers refer
        // to one registered picture.
        marker->pointAnnotation.image =
            destinationPinImage(QStringLiteral("SearchDestinationResultAnnotationIndentifier"));
    }
    marker->pointAnnotation.iconAnchor = IconAnchor::bottom;
    return marker;
}

// The suffixes are independent and their order is fixed, selected before favourited, since the
// result must match an artwork name. An unselected favourite bus stop gives
// "POI_Map_Icon_Bus_Favourited".
QString PointOfInterestAnnotation::pinAsset(PointOfInterestType type, bool selected, bool favourited) {
    QString name = [type] {
        switch (type) {
        case PointOfInterestType::train_station:
            return QStringLiteral("POI_Map_Icon_Train");
        case PointOfInterestType::tram_stop:
            return QStringLiteral("POI_Map_Icon_Tram");
        case PointOfInterestType::bus_stop:
            return QStringLiteral("POI_Map_Icon_Bus");
        case PointOfInterestType::ferry_stop:
            return QStringLiteral("POI_Map_Icon_Ferry_Stop");
        case PointOfInterestType::night_bus_stop:
            return QStringLiteral("POI_Map_Night_Bus");
        case PointOfInterestType::tarni_station:
            return QStringLiteral("POI_Map_IconRegional_Train");
        }
        // Reached only by a value outside the listed kinds, which then shows the bus artwork.
        return QStringLiteral("POI_Map_Icon_Bus");
    }();
    if (selected)
        name += QLatin1String("_Selected");
    if (favourited)
        name += QLatin1String("_Favourited");
    return name;
}

QString PolylineRoute::reuseIdentifier() const {
    QString text = QStringLiteral("polyline-") + QString::number(id);
    if (!coordinates.empty())
        text += QStringLiteral("_from") + coordinateText(coordinates.front(), QLatin1Char(','));
    // With a single point, first and last are the same, so only the "_from" part is written;
    // without points both parts are left out.
    if (coordinates.size() >= 2)
        text += QStringLiteral("_to") + coordinateText(coordinates.back(), QLatin1Char(','));
    return text + QLatin1Char('_') + hexValue(lineColor);
}

} // namespace orvel
