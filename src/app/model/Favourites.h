#pragma once

#include "app/model/LocationSearchResult.h"
#include "app/model/PointOfInterest.h"

#include <QByteArray>
#include <QJsonObject>

#include <variant>
#include <vector>

namespace orvel {

enum class FavouriteType { home, work, education, other, public_transport };

QString toRaw(FavouriteType type); // public_transport is "public-transport"
std::optional<FavouriteType> favouriteTypeFromRaw(QStringView raw);
int favouriteRank(FavouriteType type); // home 1, work 2, education 3, public-transport 4, other 1000
// The icon that stands for a favourite of `type` in lists, chips and on the place card: home, work
// and education have their own, every other type the address icon.
QString favouriteTypeIcon(FavouriteType type);
// Home, work and education: at most one of each.
bool itemCouldExistOne(FavouriteType type);

// The id of a place favourite: latitude text, "_", longitude text ("-38.0_145.0").
QString coordinateId(double latitude, double longitude);

// A favourite place held in memory.
class FavouriteItem : public LocationSearchResult {
public:
    FavouriteItem(QString id, QString name, QString originName, std::optional<QString> address, double lat,
                  double lng, FavouriteType type, Geometry geometry);

    // The draft favourite for a picked place. Its id is always the coordinate id, so the same place
    // has the same identity before and after a round trip through the favourites document (which
    // does not carry ids).
    static FavouriteItem draftItem(const LocationSearchResult& pinItem, FavouriteType type);

    QString id() const override { return m_id; }
    Geometry geometry() const override { return m_geometry; }
    QString name() const override { return m_name; }
    std::optional<QString> address() const override { return m_address; }
    QString originName() const { return m_originName; }
    // Whether `originName` is the name the place was picked under in this run. An item read from
    // the favourites document only knows its saved label, which may be a nickname.
    bool originIsPicked() const { return m_originIsPicked; }
    double lat() const { return m_lat; }
    double lng() const { return m_lng; }
    FavouriteType type() const { return m_type; }
    QString uniqueId() const { return m_id + QLatin1Char('_') + toRaw(m_type); }

    void setName(QString name) { m_name = std::move(name); }

    friend bool operator==(const FavouriteItem& a, const FavouriteItem& b) {
        return a.m_id == b.m_id && a.m_name == b.m_name && a.m_originName == b.m_originName &&
               a.m_address == b.m_address && a.m_lat == b.m_lat && a.m_lng == b.m_lng &&
               a.m_type == b.m_type && a.m_geometry == b.m_geometry;
    }

private:
    QString m_id;
    QString m_name;
    QString m_originName;
    std::optional<QString> m_address;
    double m_lat = 0;
    double m_lng = 0;
    FavouriteType m_type = FavouriteType::other;
    Geometry m_geometry;
    bool m_originIsPicked = false;
};

// Stable order by type rank (equal ranks keep their order).
void reOrderFavouriteItemsIfNeeded(std::vector<FavouriteItem>& items);

// A route reference of a favourite stop.
struct Stop {
    QString id;
    QJsonObject toJson() const { return QJsonObject{{QStringLiteral("id"), id}}; }
    friend bool operator==(const Stop&, const Stop&) = default;
};

// The record of a favourite place in the favourites document.
struct FavouriteAddress {
    QString label;
    FavouriteType type = FavouriteType::other;
    int order = 1;
    QString id; // the coordinate id; never on the wire
    QString address;
    Coordinate coordinate;

    QJsonObject toJson() const;
    static FavouriteAddress fromItem(const FavouriteItem& item);
    FavouriteItem toItem() const;
    friend bool operator==(const FavouriteAddress&, const FavouriteAddress&) = default;
};

// The record of a favourite stop.
struct FavouriteTransport {
    QString label;
    FavouriteType type = FavouriteType::public_transport;
    int order = 1;
    QString id; // "stopId"
    std::vector<Stop> favouriteRoutes;

    QJsonObject toJson() const;
    // The stop this record stands for until its details are fetched: a bus stop named by the
    // label, at 0,0, with no routes, a favourite whose chosen routes are the record's route ids.
    PointOfInterest placeholderStop() const;
    friend bool operator==(const FavouriteTransport&, const FavouriteTransport&) = default;
};

using Favouritable = std::variant<FavouriteAddress, FavouriteTransport>;

QJsonObject toJson(const Favouritable& record);

// A response body: empty, {"favourites": [...]}, or [...]. Other JSON reads as no favourites;
// text that is not JSON, or an element that does not read, fails with bad data.
json::Decoded<std::vector<Favouritable>> decodeFavouritableResults(const QByteArray& body);

} // namespace orvel
