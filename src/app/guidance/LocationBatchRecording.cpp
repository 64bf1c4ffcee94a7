/*
 * Adds recorded positions to a LocationBatch and converts batches to and from the variant form
 * kept in storage. The two conversions rely on the same four keys and value types, so a change to
 * one needs the matching change in the other. Entries already stored in an older shape would be
 * rejected on reading.
 */
#include "guidance/LocationBatchRecording.h"

#include "platform/foundation/DateFormatter.h"

#include <QJsonArray>
#include <QJsonObject>

namespace orvel {

void trackLocation(LocationBatch& batch, const QString& routeId, qint64 reRouteIndex,
                   const Direction& direction, const std::optional<Coordinate>& position,
                   const QDateTime& now) {
    // The route fields are set before the position is checked, so they follow the latest call even
    // when it adds no location. mainRouteId is left as it was.
    batch.routeId = routeId;
    batch.reRouteIndex = reRouteIndex;
    const QJsonObject step = direction.toJson();
    // An accuracy of exactly 0 still counts as a usable position; only a negative one is turned
    // away.
    if (!position || position->horizontalAccuracy < 0)
        return;
    static const QString pattern = QStringLiteral("yyyy-MM-dd'T'HH:mm:ssZZZZZ");
    // The device's time zone is asked for at each call, so only the pattern is shared between
    // calls.
    const QString timestamp = DateFormatter::wire(pattern, deviceTimeZone()).string(now);
    QJsonObject location{{QStringLiteral("latitude"), position->latitude},
                         {QStringLiteral("longitude"), position->longitude},
                         {QStringLiteral("gpsQualityHdop"), position->horizontalAccuracy}};
    batch.locations.push_back(
        QJsonObject{{QStringLiteral("recordedTimestamp"), timestamp},
                    {QStringLiteral("location"), location},
                    {QStringLiteral("speedAverageKph"), position->speed > 0 ? position->speed : 0.0},
                    {QStringLiteral("currentDirectionStep"), step}});
}

// Each location becomes a plain variant map, the type the reading side checks for.
QVariantMap toStoredValue(const LocationBatch& batch) {
    QVariantList locations;
    for (const QJsonObject& location : batch.locations)
        locations.append(location.toVariantMap());
    return QVariantMap{{QStringLiteral("mainRouteId"), batch.mainRouteId},
                       {QStringLiteral("routeId"), batch.routeId},
                       {QStringLiteral("reRouteIndex"), batch.reRouteIndex},
                       {QStringLiteral("locations"), locations}};
}

std::optional<LocationBatch> locationBatchFromStoredValue(const QVariant& value) {
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    const QVariant mainRouteId = map.value(QStringLiteral("mainRouteId"));
    const QVariant routeId = map.value(QStringLiteral("routeId"));
    const QVariant index = map.value(QStringLiteral("reRouteIndex"));
    const QVariant locations = map.value(QStringLiteral("locations"));
    // A missing key gives an invalid variant, which matches none of these types, so it is rejected
    // like a wrong type. The index may be either integer type, and both are read as 64 bits.
    if (mainRouteId.typeId() != QMetaType::QString || routeId.typeId() != QMetaType::QString ||
        (index.typeId() != QMetaType::LongLong && index.typeId() != QMetaType::Int) ||
        locations.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    LocationBatch batch;
    batch.mainRouteId = mainRouteId.toString();
    batch.routeId = routeId.toString();
    batch.reRouteIndex = index.toLongLong();
    const QVariantList list = locations.toList();
    for (const QVariant& location : list) {
        // One malformed location gives up the whole batch rather than restoring part of it. An
        // empty list of locations is accepted.
        if (location.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        batch.locations.push_back(QJsonObject::fromVariantMap(location.toMap()));
    }
    return batch;
}

} // namespace orvel
