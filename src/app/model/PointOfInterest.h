#pragma once

#include "app/model/Geometry.h"
#include "app/model/Hashing.h"
#include "app/model/Markers.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace orvel {

enum class PointOfInterestType {
    train_station,
    tram_stop,
    bus_stop,
    ferry_stop,
    night_bus_stop,
    tarni_station
};

QString toRaw(PointOfInterestType type);
std::optional<PointOfInterestType> pointOfInterestTypeFromRaw(QStringView raw);
const std::vector<PointOfInterestType>& allPointOfInterestTypes();
// The capitalised plural title of the kind ("trains", "trams", "buses", "ferries").
QString titlePlural(PointOfInterestType type);
// The hash of the raw value.
size_t qHash(PointOfInterestType type, size_t seed = 0) noexcept;

struct Route {
    QString id;
    QString name;
    QString hexColor;
    bool nightService = false;
    friend bool operator==(const Route&, const Route&) = default;
};

inline size_t qHash(const Route& r, size_t seed = 0) noexcept {
    return hashing::members(seed, r.id, r.name, r.hexColor, r.nightService);
}

struct Disruption {
    QString id;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QUrl> url;
    friend bool operator==(const Disruption&, const Disruption&) = default;
};

inline size_t qHash(const Disruption& d, size_t seed = 0) noexcept {
    return hashing::members(seed, d.id, d.title, d.description, d.url);
}

// A stop or station with its routes and disruptions, and the three members only the app sets.
// Identified by its id: it has no equality or hash of its own.
struct PointOfInterest : BasePointOfInterest {
    QString id;
    QString name;
    PointOfInterestType type = PointOfInterestType::bus_stop;
    std::optional<QString> address;
    std::vector<Route> routes;
    std::vector<Disruption> disruptions;
    bool isFavourite = false;
    std::vector<Route> favouritedRoutes;
    Geometry geometry;
};

json::Decoded<Route> decodeRoute(const json::Value& value);
json::Decoded<Disruption> decodeDisruption(const json::Value& value);
// A stop's properties object; routes come out free of duplicates and in route order.
json::Decoded<PointOfInterest> decodePointOfInterest(const json::Value& properties);

// The pairwise route order: numerically when both names are whole 64-bit numbers, else by
// lower-cased, normalised text. Not transitive across mixed lists.
bool routeOrderedBefore(const Route& a, const Route& b);
// Removes duplicate routes (all four members equal), then orders them with routeOrderedBefore.
// The sort is an insertion sort: with a comparison that is not a strict weak order it still ends,
// reads no element out of range, and orders any list where the comparison is consistent.
std::vector<Route> uniqueSortedRoutes(std::vector<Route> routes);

// A route chip tapped: the route with id `routeId` leaves `selection` when it is in it (every entry
// with that id) and otherwise joins it, taken from `stopRoutes` (an id the stop does not list
// changes nothing). With `collapseWhenAll` (choosing a favourite's routes), a selection that would
// then hold every route of the stop becomes the empty one: all lines. Routes are the same route
// when their ids are equal; saved favourites keep only the id.
std::vector<Route> toggledRouteSelection(std::vector<Route> selection, const QString& routeId,
                                         const std::vector<Route>& stopRoutes, bool collapseWhenAll);

// The favourite stop record sent to the favourites backend.
struct FavouriteTransport;
FavouriteTransport toCompactFavourite(const PointOfInterest& stop);

} // namespace orvel

QT_SPECIALIZE_STD_HASH_TO_CALL_QHASH_BY_VALUE(orvel::PointOfInterestType)
QT_SPECIALIZE_STD_HASH_TO_CALL_QHASH_BY_CREF(orvel::Route)
QT_SPECIALIZE_STD_HASH_TO_CALL_QHASH_BY_CREF(orvel::Disruption)
