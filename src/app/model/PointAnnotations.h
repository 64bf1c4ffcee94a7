#pragma once

#include "app/common/Coordinate.h"
#include "app/model/Favourites.h"
#include "app/model/JourneyRoutes.h"
#include "app/model/PointOfInterest.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QVariantMap>

#include <array>
#include <concepts>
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
    std::array<double, 2> iconOffset{0.0, 0.0};
};

// A map marker: it holds the point annotation the map draws, to read and to change.
template <class T>
concept BasePointAnnotationProtocol = requires(T& marker, const T& held) {
    { marker.pointAnnotation } -> std::same_as<PointAnnotation&>;
    { held.pointAnnotation } -> std::same_as<const PointAnnotation&>;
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

    // The name the map reads out for a marker: the accessible name of its kind, then ", " and the
    // marker's own name when it has one.
    static QString accessibleName(const QString& kindName, const std::optional<QString>& name);
    // The user info of a marker that carries a name: {"name": name}.
    static QVariantMap nameInfo(QString name);
};
static_assert(BasePointAnnotationProtocol<BasePointAnnotation>);

enum class FeatureType { poi, parking };
QString toRaw(FeatureType type);

class PointOfInterestAnnotation : public BasePointAnnotation {
public:
    PointOfInterestAnnotation(PointOfInterestType type, const QString& pointID);

    PointOfInterestType type;
    QString pointID;
    bool isFavourited = false;
    bool isOnEditing = false;

    // The accessible name of a kind of stop, capitalised.
    static QString accessibleKindName(PointOfInterestType type);
    // The catalogue art of a kind of stop's pin: plain or selected, with the favourite's star or
    // without ("POI_Map_Icon_Tram_Selected_Favourited").
    static QString pinAsset(PointOfInterestType type, bool selected, bool favourited);

    // Spreads stops at one exact position: each later one 0.0002 degrees north of the one before.
    class Spreader {
    public:
        explicit Spreader(qsizetype expected) { m_placed.reserve(expected); }
        Coordinate place(const Coordinate& position);

    private:
        // Keyed by the position's own bits: two coordinates have the same shortest text exactly
        // when they are the same double (JSON has no NaN).
        QHash<std::pair<quint64, quint64>, Coordinate> m_placed;
    };

    // The stop markers of a stop collection. Stops at one exact position are spread 0.0002 degrees
    // north one after another. A malformed feature is skipped with a log line and the others are
    // kept; an unsupported kind is skipped with a log line; a feature without a Point is skipped
    // silently. A body that is not a feature collection gives no markers and a log line.
    static std::vector<std::shared_ptr<PointOfInterestAnnotation>>
    pointAnnotationsFromData(const QByteArray& body);
    // The same, but a body that is not a feature collection at all is an error, so a caller can
    // keep the markers it has instead of showing none.
    static json::Decoded<std::vector<std::shared_ptr<PointOfInterestAnnotation>>>
    decodePointAnnotations(const QByteArray& body);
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

// The end kind hashes by its case.
inline size_t qHash(JourneyRouteAnnotation::PointType type, size_t seed = 0) noexcept {
    return hashing::byCase(type, seed);
}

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
