#pragma once

#include "app/model/OpeningHoursStatus.h"
#include "app/model/POIParking.h"
#include "app/model/PointAnnotations.h"

#include <QJsonObject>
#include <QPointF>

namespace orvel {

// A map feature the parking layers read: a point and its properties.
struct MapFeature {
    Coordinate point;
    std::optional<QString> identifier;
    QJsonObject properties;
};

// The properties of parking pins made many at a time. What every pin of a list shares is set once;
// each pin's properties start as a copy of it (shared until written) and only the entries that
// differ are written, instead of every entry being built and converted for every pin.
struct ParkingPinProperties {
    ParkingPinProperties(const QString& propIdentifier, const QString& freebaysNote, FeatureType featureType);
    // One pin's properties: the shared entries with its image name, id and price text.
    QJsonObject make(const QString& type, const QString& pointID, const QString& note) const;

    QJsonObject shared; // holds every entry, so a pin's copy is only overwritten, never grown
};

class POIParkingAnnotation : public BasePointAnnotation {
public:
    POIParkingAnnotation(POIParkingType type, const QString& pointID);

    POIParkingType type;
    QString pointID; // "<type>_<id>"
    ParkingAvailabilityType parkingAvailabilityType = ParkingAvailabilityType::not_provided;
    OffStreetParking parkingAvailabilityTypeV2 = OffStreetParking::notprovided;
    QString address;
    QString suburb;
    float cost = -1;
    float originCost = -1;
    QString detailUrl;
    qint64 freeBays = -1;
    QString name;
    qint64 numOfBays = -1;
    QString propertyIdentifier;
    std::vector<OpeningHour> openingHours;
    bool isMultiline = false;
    std::optional<std::vector<std::vector<Coordinate>>> multiPolygonPoints;
    std::optional<std::vector<std::vector<std::vector<Coordinate>>>> multiPolygonPoints3D;
    std::optional<ETAModel> eta;

    // The markers of a parking-area collection for the window [startDate, endDate]. Repeated
    // composed ids are skipped, a repeated plain id is logged and kept, a point outside the visible
    // polygon (x latitude, y longitude; tested only above 3 points; a point on its edge is inside)
    // is dropped. A malformed feature
    // (missing properties, a non-string "type" or "id", a bad "parking-availability", a malformed
    // geometry) is skipped with a log line and the others are kept. A bay count that does not fit a
    // 64-bit integer reads as -1.
    static std::vector<std::shared_ptr<POIParkingAnnotation>>
    pOIParkingFromData(const QByteArray& body, const std::vector<QPointF>& visiblePolygon,
                       const QDateTime& startDate, const QDateTime& endDate, const QDateTime& now);
    // The same, but a body that is not a feature collection at all is an error, so a caller can
    // keep the markers it has instead of showing none.
    static json::Decoded<std::vector<std::shared_ptr<POIParkingAnnotation>>>
    decodePOIParkingAnnotations(const QByteArray& body, const std::vector<QPointF>& visiblePolygon,
                                const QDateTime& startDate, const QDateTime& endDate, const QDateTime& now);

    static std::vector<OpeningHour> parseOpenHours(const json::Value& object, json::StringPool& pool);
    static OffStreetParking parseIconType(const std::vector<OpeningHour>& hours, float cost,
                                          const QDateTime& startDate, const QDateTime& endDate,
                                          const QDateTime& now);
    // The same for many places and one window (the window converted once).
    static OffStreetParking parseIconType(const std::vector<OpeningHour>& hours, float cost,
                                          const OpeningHoursWindow& window);

    // The accessible name of a kind of parking, capitalised (see accessibleName).
    static QString accessibleKindName(POIParkingType kind);
    // The mean position of the points (the marker of a line or an area); 0,0 for none.
    static Coordinate meanOf(const std::vector<Coordinate>& points);

    // The feature of this marker's point with exactly the properties the parking layers read.
    MapFeature featureFromPointAnnotation(const QString& propIdentifier, const QString& type,
                                          const QString& pointID, const QString& note,
                                          const QString& freebaysNote, FeatureType featureType) const;
};

} // namespace orvel
