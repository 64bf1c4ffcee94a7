/*
 * Turns JSON into routes, disruptions and stops, orders and toggles route lists, and reduces a
 * stop to a favourite record. One table ties each stop kind to its raw text and plural key, and
 * parsing, hashing and titles all read it, so they agree. The main path is decodePointOfInterest:
 * it checks the stop's own members first, then reads the nested details object through decodeRoute
 * and decodeDisruption, and sends the routes through uniqueSortedRoutes.
 */
#include "app/model/PointOfInterest.h"

#include "app/common/LocalizedString.h"
#include "app/model/Favourites.h"
#include "app/model/ModelSupport.h"
#include "platform/foundation/Text.h"
#include "platform/json/Decoder.h"

#include <QLocale>

#include <algorithm>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace orvel {

using json::Decoder;
using json::Value;

namespace {

struct TypeInfo {
    PointOfInterestType type;
    const char* raw;
    const char* pluralKey;
};

// Rows must stay in the order of the enum's declaration, because info() uses the enumerator's
// value as the index. A new kind needs its row at the same position in both.
constexpr TypeInfo kTypes[] = {
    {PointOfInterestType::train_station, "train_station", "trains"},
    {PointOfInterestType::tram_stop, "tram_stop", "trams"},
    {PointOfInterestType::bus_stop, "bus_stop", "buses"},
    {PointOfInterestType::ferry_stop, "ferry_stop", "ferries"},
    {PointOfInterestType::night_bus_stop, "night_bus_stop", "buses"},
    {PointOfInterestType::tarni_station, "tarni_station", "trains"},
};

const TypeInfo& info(PointOfInterestType type) {
    return kTypes[static_cast<int>(type)];
}

// Lower-cased, NFC-normalised text as code points, so comparison is by Unicode scalar value.
std::u32string orderKey(const QString& name) {
    icu::UnicodeString text(reinterpret_cast<const char16_t*>(name.utf16()),
                            static_cast<int32_t>(name.size()));
    // The root locale keeps the order the same on every device; under a Turkish locale, for
    // example, "I" would lower to a dotless i.
    text.toLower(icu::Locale::getRoot());
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // When the normaliser is unavailable or fails, the lower-cased text serves as the key, so a
    // name still gets a place in the order.
    icu::UnicodeString normalised = U_SUCCESS(status) ? nfc->normalize(text, status) : text;
    if (U_FAILURE(status))
        normalised = text;
    std::u32string key;
    // Steps by code point, so a surrogate pair becomes one key element instead of two.
    for (int32_t i = 0; i < normalised.length(); i = normalised.moveIndex32(i, 1))
        key.push_back(static_cast<char32_t>(normalised.char32At(i)));
    return key;
}

} // namespace

QString toRaw(PointOfInterestType type) {
    return QLatin1String(info(type).raw);
}

size_t qHash(PointOfInterestType type, size_t seed) noexcept {
    return qHash(QLatin1StringView(info(type).raw), seed);
}

// The match is exact, case included; text outside the table gives none, which
// decodePointOfInterest turns into an error.
std::optional<PointOfInterestType> pointOfInterestTypeFromRaw(QStringView raw) {
    for (const TypeInfo& t : kTypes) {
        if (raw == QLatin1String(t.raw))
            return t.type;
    }
    return std::nullopt;
}

const std::vector<PointOfInterestType>& allPointOfInterestTypes() {
    static const std::vector<PointOfInterestType> all = [] {
        std::vector<PointOfInterestType> v;
        for (const TypeInfo& t : kTypes)
            v.push_back(t.type);
        return v;
    }();
    return all;
}

QString titlePlural(PointOfInterestType type) {
    // The plural form for two (a text without a placeholder comes back unchanged), then title case.
    return capitalized(LocalizedString::countedText(QLatin1String(info(type).pluralKey), 2));
}

json::Decoded<Route> decodeRoute(const Value& value) {
    Decoder d(value);
    Route route;
    route.id = d.required<QString>("id");
    route.name = d.required<QString>("name");
    route.hexColor = d.required<QString>("color");
    route.nightService = d.required<bool>("nightService");
    return d.finish(std::move(route));
}

json::Decoded<Disruption> decodeDisruption(const Value& value) {
    Decoder d(value);
    Disruption disruption;
    disruption.id = d.required<QString>("id");
    disruption.title = d.nullable<QString>("title");
    disruption.description = d.nullable<QString>("description");
    // A link that is empty or that strict parsing refuses leaves url unset, and the disruption is
    // still decoded.
    if (auto text = d.lenient<QString>("url"); text && !text->isEmpty()) {
        QUrl url(*text, QUrl::StrictMode);
        if (url.isValid() && !url.isEmpty())
            disruption.url = url;
    }
    return d.finish(std::move(disruption));
}

bool routeOrderedBefore(const Route& a, const Route& b) {
    const auto na = wholeInteger(a.name);
    const auto nb = wholeInteger(b.name);
    // By number "9" comes before "10"; as text it would come after. Mixed names can form a circle:
    // "9" < "10" by number, then "10" < "1a" and "1a" < "9" by text.
    if (na && nb)
        return *na < *nb;
    return orderKey(a.name) < orderKey(b.name);
}

std::vector<Route> toggledRouteSelection(std::vector<Route> selection, const QString& routeId,
                                         const std::vector<Route>& stopRoutes, bool collapseWhenAll) {
    // The predicate holds a reference to the id, so the string passed in must outlive the search
    // that uses it.
    const auto sameId = [](const QString& id) { return [&id](const Route& r) { return r.id == id; }; };
    // Removal returns at once, so collapsing can only follow an addition.
    if (std::erase_if(selection, sameId(routeId)) > 0)
        return selection;
    const auto route = std::find_if(stopRoutes.begin(), stopRoutes.end(), sameId(routeId));
    if (route == stopRoutes.end())
        return selection;
    selection.push_back(*route);
    // Compares ids only, since a selected route may carry nothing else. The list is not empty
    // here, as the route was just found in it. With stop routes 1 and 2 and 1 selected, adding 2
    // makes this true.
    const bool everyRoute = std::all_of(stopRoutes.begin(), stopRoutes.end(), [&](const Route& r) {
        return std::any_of(selection.begin(), selection.end(), sameId(r.id));
    });
    if (collapseWhenAll && everyRoute)
        selection.clear();
    return selection;
}

std::vector<Route> uniqueSortedRoutes(std::vector<Route> routes) {
    std::vector<Route> unique;
    unique.reserve(routes.size());
    for (Route& route : routes) {
        // The first of several equal routes is kept. Routes that share an id but differ in colour,
        // say, both stay.
        if (std::find(unique.begin(), unique.end(), route) == unique.end())
            unique.push_back(std::move(route));
    }
    for (std::size_t i = 1; i < unique.size(); ++i) {
        // Swaps only when strictly before, so routes that compare equal, such as "7" and "07",
        // keep their incoming order.
        for (std::size_t j = i; j > 0 && routeOrderedBefore(unique[j], unique[j - 1]); --j)
            std::swap(unique[j], unique[j - 1]);
    }
    return unique;
}

json::Decoded<PointOfInterest> decodePointOfInterest(const Value& properties) {
    Decoder d(properties);
    PointOfInterest stop;
    auto detailsValue = d.member("point-of-interest-details");
    if (d.ok() && (!detailsValue || !detailsValue->isObject())) {
        if (detailsValue)
            d.fail(detailsValue->typeMismatch("object"));
        else
            d.fail("point-of-interest-details", json::DecodeError::Code::MissingMember,
                   QStringLiteral("missing"));
    }
    stop.id = d.required<QString>("id");
    stop.name = d.required<QString>("name");
    const QString type = d.required<QString>("type");
    if (d.ok()) {
        if (auto known = pointOfInterestTypeFromRaw(type))
            stop.type = *known;
        else
            d.fail("type", json::DecodeError::Code::InvalidValue,
                   QStringLiteral("unknown stop type %1").arg(type));
    }
    // Must come before the details are read: detailsValue may be empty or no object, and it is
    // dereferenced next.
    if (!d.ok())
        return json::Decoded<PointOfInterest>::failure(d.error());

    Decoder details(*detailsValue);
    stop.address = details.nullable<QString>("address");
    stop.routes = uniqueSortedRoutes(details.list("routes", decodeRoute));
    // A disruptions list that yields no value becomes an empty one, so the stop still decodes.
    stop.disruptions =
        details.lenientList("disruptions", decodeDisruption).value_or(std::vector<Disruption>{});
    if (!details.ok())
        return json::Decoded<PointOfInterest>::failure(details.error());

    // The presence of this member decides whether the app's own three are read at all; without it,
    // favouritedRoutes and geometry keep their defaults even if the JSON has them.
    if (d.member("isFavourite")) {
        stop.isFavourite = d.nullable<bool>("isFavourite").value_or(false);
        stop.favouritedRoutes = d.nullable("favouritedRoutes", [](const Value& v) {
                                     return json::decodeList(v, decodeRoute);
                                 }).value_or(std::vector<Route>{});
        stop.geometry = d.nullable("geometry", decodeGeometry).value_or(Geometry{});
    }
    return d.finish(std::move(stop));
}

FavouriteTransport toCompactFavourite(const PointOfInterest& stop) {
    FavouriteTransport record;
    record.label = stop.name;
    record.type = FavouriteType::public_transport;
    record.order = 1;
    record.id = stop.id;
    // Only the ids of the favourited routes go into the record, in their stored order; a stop with
    // none gives an empty list.
    for (const Route& route : stop.favouritedRoutes)
        record.favouriteRoutes.push_back(Stop{route.id});
    return record;
}

} // namespace orvel
