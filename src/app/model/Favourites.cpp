/*
 * Models favourite places and stops and carries them between the favourites document and memory.
 * decodeFavouritableResults() reads a body into Favouritable records, each either a place or a
 * stop, and toJson() writes either kind back. A place record becomes a FavouriteItem through
 * toItem() and returns through fromItem(); a stop record offers a placeholder stop instead. Place
 * ids are not in the document but are built from the coordinates, so reading and drafting must
 * both use coordinateId().
 */
#include "app/model/Favourites.h"

#include "app/common/DebugLog.h"
#include "app/model/ModelSupport.h"
#include "platform/foundation/NumberText.h"
#include "platform/json/Decoder.h"
#include "platform/json/Document.h"

#include <QJsonArray>

#include <algorithm>

namespace orvel {

using json::Decoder;
using json::Value;

QString toRaw(FavouriteType type) {
    // There is no default case, so compilers that check enum switches can report a forgotten type.
    // The return after the switch covers values outside the enum.
    switch (type) {
    case FavouriteType::home:
        return QStringLiteral("home");
    case FavouriteType::work:
        return QStringLiteral("work");
    case FavouriteType::education:
        return QStringLiteral("education");
    case FavouriteType::other:
        return QStringLiteral("other");
    case FavouriteType::public_transport:
        return QStringLiteral("public-transport");
    }
    return QStringLiteral("other");
}

std::optional<FavouriteType> favouriteTypeFromRaw(QStringView raw) {
    // A new type must be added to this list too. Otherwise toRaw() would write a text that is not
    // recognised here, and lenientType() would read it back as other.
    for (FavouriteType type : {FavouriteType::home, FavouriteType::work, FavouriteType::education,
                               FavouriteType::other, FavouriteType::public_transport}) {
        if (raw == toRaw(type))
            return type;
    }
    return std::nullopt;
}

int favouriteRank(FavouriteType type) {
    switch (type) {
    case FavouriteType::home:
        return 1;
    case FavouriteType::work:
        return 2;
    case FavouriteType::education:
        return 3;
    case FavouriteType::public_transport:
        return 4;
    case FavouriteType::other:
        // The gap after 4 lets further types be ranked while `other` still sorts last.
        return 1000;
    }
    return 1000;
}

QString favouriteTypeIcon(FavouriteType type) {
    switch (type) {
    case FavouriteType::home:
        return QStringLiteral("fav_home_ic");
    case FavouriteType::work:
        return QStringLiteral("fav_work_ic");
    case FavouriteType::education:
        return QStringLiteral("fav_school_ic");
    case FavouriteType::other:
    case FavouriteType::public_transport:
        break;
    }
    return QStringLiteral("fav_other_address_ic");
}

bool itemCouldExistOne(FavouriteType type) {
    return type == FavouriteType::home || type == FavouriteType::work || type == FavouriteType::education;
}

QString coordinateId(double latitude, double longitude) {
    return shortestDecimalText(latitude) + QLatin1Char('_') + shortestDecimalText(longitude);
}

// m_originIsPicked is not a parameter and stays false here; draftItem() sets it afterwards.
FavouriteItem::FavouriteItem(QString id, QString name, QString originName, std::optional<QString> address,
                             double lat, double lng, FavouriteType type, Geometry geometry)
    : m_id(std::move(id))
    , m_name(std::move(name))
    , m_originName(std::move(originName))
    , m_address(std::move(address))
    , m_lat(lat)
    , m_lng(lng)
    , m_type(type)
    , m_geometry(std::move(geometry)) {
    // This logs and nothing more: the item is still built with the id it was given. The separator
    // is the one coordinateId() puts between latitude and longitude.
    if (!m_id.contains(QLatin1Char('_')))
        print(QStringLiteral("invalid initalization"));
}

FavouriteItem FavouriteItem::draftItem(const LocationSearchResult& pinItem, FavouriteType type) {
    const Geometry geometry = pinItem.geometry();
    // The cast gives null for a plain search result, whose current name then counts as the
    // original one. A favourite hands on its stored original name: picked as "Hill Street" and
    // renamed "Gym", it gives a draft named "Gym" with the origin "Hill Street".
    const auto* favourite = dynamic_cast<const FavouriteItem*>(&pinItem);
    FavouriteItem draft(coordinateId(geometry.latitude, geometry.longitude), pinItem.name(),
                        favourite ? favourite->originName() : pinItem.name(),
                        pinItem.address().value_or(QString()), geometry.latitude, geometry.longitude, type,
                        geometry);
    // A plain result is being picked now, so the flag is true. A favourite keeps its own flag, so
    // one read from the document stays false.
    draft.m_originIsPicked = favourite ? favourite->m_originIsPicked : true;
    return draft;
}

void reOrderFavouriteItemsIfNeeded(std::vector<FavouriteItem>& items) {
    // Types ranked 1000, 2, 1000, 1 come out as 1, 2, 1000, 1000, with the two equal ones in their
    // former order.
    std::stable_sort(items.begin(), items.end(), [](const FavouriteItem& a, const FavouriteItem& b) {
        return favouriteRank(a.type()) < favouriteRank(b.type());
    });
}

// The id is left out, as it can be rebuilt from the coordinate. "order" is written as 1 whatever
// the field holds, and it cannot be dropped because decodeElement() requires it.
QJsonObject FavouriteAddress::toJson() const {
    return QJsonObject{
        {QStringLiteral("label"), label},
        {QStringLiteral("type"), toRaw(type)},
        {QStringLiteral("address"), address},
        {QStringLiteral("coordinate"), QJsonObject{{QStringLiteral("latitude"), coordinate.latitude},
                                                   {QStringLiteral("longitude"), coordinate.longitude}}},
        {QStringLiteral("order"), 1},
    };
}

// An absent address becomes an empty one, and the original name is lost, since the record has no
// field for it. The item has nothing for the last two Coordinate values; toJson() does not write
// them, but comparing two records may see them.
FavouriteAddress FavouriteAddress::fromItem(const FavouriteItem& item) {
    return FavouriteAddress{item.name(),
                            item.type(),
                            1,
                            item.id(),
                            item.address().value_or(QString()),
                            Coordinate{item.lat(), item.lng(), -1, -1}};
}

// The label is the one name a record has, so it serves as both name and original name, and
// originIsPicked() is false for the result.
FavouriteItem FavouriteAddress::toItem() const {
    return FavouriteItem(id, label, label, address, coordinate.latitude, coordinate.longitude, type,
                         Geometry::fromPosition(coordinate.latitude, coordinate.longitude));
}

// The id must not be empty: decodeElement() recognises a stop by a non-empty "stopId" and would
// take this record for a place.
QJsonObject FavouriteTransport::toJson() const {
    QJsonArray routes;
    for (const Stop& stop : favouriteRoutes)
        routes.append(stop.toJson());
    return QJsonObject{
        {QStringLiteral("stopId"), id},        {QStringLiteral("label"), label},
        {QStringLiteral("type"), toRaw(type)}, {QStringLiteral("routes"), routes},
        {QStringLiteral("order"), 1},
    };
}

PointOfInterest FavouriteTransport::placeholderStop() const {
    PointOfInterest stop;
    stop.id = id;
    stop.name = label;
    stop.type = PointOfInterestType::bus_stop;
    stop.address = QString();
    stop.isFavourite = true;
    // The record stores route ids alone, so the texts of these routes are empty.
    for (const Stop& reference : favouriteRoutes)
        stop.favouritedRoutes.push_back(Route{reference.id, QString(), QString(), false});
    // A filler, not a position: do not use it for distances or map markers.
    stop.geometry = Geometry::fromPosition(0.0, 0.0);
    return stop;
}

QJsonObject toJson(const Favouritable& record) {
    // The generic lambda is compiled for each alternative, so a kind added to the variant must
    // have its own toJson().
    return std::visit([](const auto& r) { return r.toJson(); }, record);
}

namespace {

// A missing or unrecognised type gives `other`. This holds for stops too, replacing the
// public_transport default of their struct.
FavouriteType lenientType(Decoder& d) {
    const auto raw = d.lenient<QString>("type");
    return (raw ? favouriteTypeFromRaw(*raw) : std::nullopt).value_or(FavouriteType::other);
}

json::Decoded<Favouritable> decodeElement(const Value& value) {
    Decoder d(value);
    auto stopId = d.lenient<QString>("stopId");
    // This decides the kind. An empty "stopId" counts as absent, so the element must then read as
    // a place, with an address and a coordinate.
    if (stopId && !stopId->isEmpty()) {
        FavouriteTransport stop;
        stop.id = *stopId;
        stop.label = d.required<QString>("label");
        stop.type = lenientType(d);
        stop.favouriteRoutes = d.list("routes", [](const Value& v) -> json::Decoded<Stop> {
            Decoder r(v);
            Stop route{r.required<QString>("id")};
            return r.finish(std::move(route));
        });
        // Must be present as an integer, but the value is dropped and the record keeps its default
        // of 1.
        d.required<qint64>("order");
        return d.finish(Favouritable(std::move(stop)));
    }
    FavouriteAddress place;
    place.label = d.required<QString>("label");
    place.address = d.required<QString>("address");
    place.type = lenientType(d);
    place.coordinate = d.required("coordinate", decodeCoordinate);
    d.required<qint64>("order");
    // Uses the same function as draftItem(), so a saved place gets the same id when its
    // coordinates come back unchanged.
    place.id = coordinateId(place.coordinate.latitude, place.coordinate.longitude);
    return d.finish(Favouritable(std::move(place)));
}

} // namespace

json::Decoded<std::vector<Favouritable>> decodeFavouritableResults(const QByteArray& body) {
    using R = json::Decoded<std::vector<Favouritable>>;
    // Handled before parsing, because empty text is not valid JSON and would otherwise be reported
    // as bad data.
    if (body.isEmpty())
        return R::success({});
    auto document = json::Document::parse(body);
    if (!document.ok())
        return R::failure(badData(QString(), document.error().message));
    Value taken = document.value().root();
    std::optional<Value> favourites;
    if (taken.isObject() && taken.size() > 0)
        favourites = taken.member("favourites");
    // Binds to one of the two locals above without a copy. An object without "favourites" is
    // itself taken as the list, fails the array test and gives no favourites.
    const Value& list = favourites ? *favourites : taken;
    bool allObjects = list.isArray();
    // The lambda returns the flag it has just set and relies on the walk stopping at false;
    // otherwise a later object would set it to true again. So [{...}, 3] gives no favourites
    // instead of an error, while an empty array keeps the flag true.
    list.forEachElement([&](const Value& element) { return allObjects = element.isObject(); });
    if (!allObjects)
        return R::success({});
    auto records = json::decodeList(list, decodeElement);
    // Element errors are wrapped as bad data like the parse error above, but keep the path to the
    // failing member.
    if (!records.ok())
        return R::failure(badData(records.error().path, records.error().message));
    return records;
}

} // namespace orvel
