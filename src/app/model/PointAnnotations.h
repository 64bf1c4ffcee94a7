#pragma once

#include "app/common/Coordinate.h"
#include "app/model/Favourites.h"
#include "app/model/JourneyRoutes.h"
#include "app/model/PointOfInterest.h"

#include <QByteArray>
#include <QColor>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

namespace orvel {

enum class IconAnchor { center, bottom };

// A picture registered in the map style under `name`; `asset` names the artwork.
struct AnnotationImage {
    QString name;
    QString asset;
    friend bool operator==(const AnnotationImage&, const AnnotationImage&) = default;
};

// What the map's point-annotation manager draws.
struct PointAnnotation {
    QString id;
    Coordinate point;
    std::optional<QVariantMap> userInfo;
    QString iconImage;
    std::optional<AnnotationImage> image;
    IconAnchor iconAnchor = IconAnchor::center;
    std::vector<double> iconOffset{0.0, 0.0};
};

// The base of every map marker: a wrapped point annotation, equality by its id.
class BasePointAnnotation {
public:
    BasePointAnnotation(const std::optional<QString>& id, const Coordinate& coordinate);
    virtual ~BasePointAnnotation() = default;

    PointAnnotation pointAnnotation;

    // "lat,lon" in the shortest round-trip number text ("-12.5,100.0").
    QString reuseIdentifier() const;
    virtual void updatePointCoordinate(const Coordinate& coordinate) { pointAnnotation.point = coordinate; }

    friend bool operator==(const BasePointAnnotation& a, const BasePointAnnotation& b) {
        return a.pointAnnotation.id == b.pointAnnotation.id;
    }
};

enum class FeatureType { poi, parking };
QString toRaw(FeatureType type);

class PointOfInterestAnnotation : public BasePointAnnotation {
public:
    PointOfInterestAnnotation(PointOfInterestType type, const QString& pointID);

    PointOfInterestType type;
    QString pointID;
    bool isFavourited = false;
    bool isOnEditing = false;

    // The stop markers of a stop collection. Stops at one exact position are spread 0.0002 degrees
    // north one after another. A malformed feature is skipped with a log line and the others are
    // kept; an unsupported kind is skipped with a log line; a feature without a Point is skipped
    // silently. A body that is not a feature collection gives no markers and a log line.
    static std::vector<std::shared_ptr<PointOfInterestAnnotation>>
    pointAnnotationsFromData(const QByteArray& body);
};

class JourneyRouteAnnotation : public BasePointAnnotation {
public:
    enum class PointType { from, to };

    // None without a place. The destination pin depends on the favourites (places first, then stops).
    static std::shared_ptr<JourneyRouteAnnotation> create(const LocationSearchResult* result, PointType type,
                                                          const QString& userInterfaceStyleIdentifier,
                                                          const std::vector<FavouriteItem>& favouritePlaces,
                                                          const std::vector<PointOfInterest>& favouriteStops);
    PointType type;

private:
    JourneyRouteAnnotation(PointType type, const Coordinate& coordinate);
};

// The highlighted favourite pin of a favourite type.
AnnotationImage pinImageForFavouriteType(FavouriteType type);

// One coloured line segment of a journey on the map.
struct PolylineRoute {
    int id = 0;
    std::vector<Coordinate> coordinates;
    QColor lineColor;
    JourneyLegType type = JourneyLegType::walk;

    // "polyline-<id>[_from<lat>,<lon>][_to<lat>,<lon>]_#RRGGBB"
    QString reuseIdentifier() const;
};

} // namespace orvel
