/*
 * Builds search results from three sources: a GeoJSON feature of a search answer, JSON written
 * earlier by toJson, and the user's own position. The two JSON forms differ and need their own
 * readers: a feature keeps its texts under "properties" and its point as a coordinate list, while
 * the written form is flat with named latitude and longitude. Unusable input gives a decode error
 * for a feature and an empty optional for the other two.
 */
#include "app/model/LocationSearchResult.h"

#include "app/common/LocalizedString.h"
#include "app/model/ModelSupport.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/Text.h"
#include "platform/json/Decoder.h"

namespace orvel {

std::optional<LocationType> locationTypeFromRaw(QStringView raw) {
    if (raw == u"location")
        return LocationType::location;
    if (raw == u"airport")
        return LocationType::airport;
    if (raw == u"station")
        return LocationType::station;
    if (raw == u"transit_hub")
        return LocationType::transit_hub;
    return std::nullopt;
}

QJsonObject DestinationResult::toJson() const {
    // The altitude is not written. An absent address or type is written as an empty text, which
    // mapJson reads back as present but empty.
    return QJsonObject{
        {QStringLiteral("id"), m_id},
        {QStringLiteral("geometry"), QJsonObject{{QStringLiteral("latitude"), m_geometry.latitude},
                                                 {QStringLiteral("longitude"), m_geometry.longitude}}},
        {QStringLiteral("name"), m_name},
        {QStringLiteral("address"), m_address.value_or(QString())},
        {QStringLiteral("type"), m_type.value_or(QString())},
    };
}

std::optional<DestinationResult> DestinationResult::mapJson(const QJsonObject& json) {
    const QJsonValue geometry = json.value(QLatin1String("geometry"));
    const QJsonValue name = json.value(QLatin1String("name"));
    const QJsonValue id = json.value(QLatin1String("id"));
    // Only these three are required, and an empty name is accepted here, unlike in
    // decodeDestinationResult. An address or type of the wrong kind is simply treated as absent.
    if (!geometry.isObject() || !name.isString() || !id.isString())
        return std::nullopt;
    const QJsonValue latitude = geometry.toObject().value(QLatin1String("latitude"));
    const QJsonValue longitude = geometry.toObject().value(QLatin1String("longitude"));
    if (!latitude.isDouble() || !longitude.isDouble())
        return std::nullopt;
    auto text = [&](const char* key) -> std::optional<QString> {
        const QJsonValue v = json.value(QLatin1String(key));
        return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    return DestinationResult(id.toString(), Geometry::fromPosition(latitude.toDouble(), longitude.toDouble()),
                             name.toString(), text("address"), text("type"));
}

json::Decoded<DestinationResult> decodeDestinationResult(const json::Value& feature) {
    json::Decoder d(feature);
    Geometry geometry = d.required("geometry", decodeGeometry);
    auto properties = d.required("properties", [](const json::Value& v) -> json::Decoded<QVariantMap> {
        // Checked here because readAnyObject turns a non-object into an empty map, which would
        // hide the mismatch and show up later as an empty name.
        if (!v.isObject())
            return json::Decoded<QVariantMap>::failure(v.typeMismatch("object"));
        return json::Decoded<QVariantMap>::success(readAnyObject(v));
    });
    if (!d.ok())
        return json::Decoded<DestinationResult>::failure(d.error());
    auto text = [&](const char* key) {
        const QVariant v = properties.value(QLatin1String(key));
        // A missing, null or non-text property comes out as an empty text, not as an error.
        return v.typeId() == QMetaType::QString ? v.toString() : QString();
    };
    // A number is an id too: written as text, so places with numeric ids stay told apart.
    auto identifier = [&] {
        const QVariant v = properties.value(QStringLiteral("id"));
        // readAnyObject stores whole numbers as qint64 and others as double, hence two cases: the
        // id 42 becomes "42". With no usable id the text is empty and the place is still accepted.
        if (v.typeId() == QMetaType::LongLong)
            return QString::number(v.toLongLong());
        if (v.typeId() == QMetaType::Double)
            return shortestDecimalText(v.toDouble());
        return text("id");
    };
    const QString name = text("name");
    // Because of how text() works, this also refuses a feature whose name is missing, null or a
    // number.
    if (name.isEmpty())
        return json::Decoded<DestinationResult>::failure(
            badData(feature.path(), QStringLiteral("empty name")));
    return json::Decoded<DestinationResult>::success(
        DestinationResult(identifier(), std::move(geometry), name, text("address"), text("type")));
}

std::optional<UserLocationResult>
UserLocationResult::fromUsersLocation(const std::optional<Coordinate>& location) {
    if (!location)
        return std::nullopt;
    UserLocationResult result;
    // Only latitude and longitude are taken over from the location, so the result has no altitude.
    // Apart from the name set next, the other members keep their defaults.
    result.m_geometry = Geometry::fromPosition(location->latitude, location->longitude);
    result.m_name = capitalized(LocalizedString::Search::your_location());
    return result;
}

} // namespace orvel
