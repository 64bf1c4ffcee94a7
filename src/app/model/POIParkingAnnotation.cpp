/*
 * Turns the body of a parking-area answer into map markers and builds the property sets that
 * parking pins carry. One pass over the features checks each feature's geometry, type, id and
 * availability, then fills a marker from its properties; a rejected feature costs only its own
 * marker, while an unreadable document or collection fails the whole answer. State shared by that
 * pass, such as the ids seen, the pooled texts and the opening-hours window, lives for one answer.
 * The parsed document has to stay alive throughout, because many texts are views into it.
 */
#include "app/model/POIParkingAnnotation.h"

#include "app/common/DebugLog.h"
#include "app/common/HexColor.h"
#include "app/common/LocalizedString.h"
#include "app/common/PolygonHelper.h"
#include "app/model/FeatureGeometry.h"
#include "app/model/ModelSupport.h"
#include "app/model/WireDate.h"
#include "platform/foundation/Text.h"
#include "platform/json/Document.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace orvel {

using json::Value;

// The same composed id goes to the base annotation and to pointID. The position starts at 0,0 and
// is replaced once the geometry has been read.
POIParkingAnnotation::POIParkingAnnotation(POIParkingType t, const QString& id)
    : BasePointAnnotation(id, Coordinate{0, 0, -1, -1})
    , type(t)
    , pointID(id) {}

namespace {

// A missing member and one that does not convert to text both give none, so callers choose their
// own fallback.
std::optional<QString> textOf(const std::optional<Value>& member) {
    if (!member)
        return std::nullopt;
    auto text = member->toString();
    return text.ok() ? std::optional<QString>(std::move(text).value()) : std::nullopt;
}

// Same result as textOf, but the text comes from the pool, so it suits values that repeat between
// places. The pool must be the one of the current answer.
std::optional<QString> pooledTextOf(const std::optional<Value>& member, json::StringPool& pool) {
    if (!member)
        return std::nullopt;
    auto text = pool.toString(*member);
    return text.ok() ? std::optional<QString>(std::move(text).value()) : std::nullopt;
}

// Gives a view instead of making a QString, so the result may be used only while the parsed
// document is alive.
std::optional<std::string_view> stringOf(const std::optional<Value>& member) {
    return member ? member->stringView() : std::nullopt;
}

// A number that fits a float; none for another kind.
std::optional<float> floatOf(const std::optional<Value>& member) {
    if (!member || !member->isNumber())
        return std::nullopt;
    auto value = member->toFloat();
    return value.ok() ? std::optional<float>(value.value()) : std::nullopt;
}

// A number truncated toward zero; -1 for another kind, or a number that does not fit.
qint64 truncatedCount(const std::optional<Value>& member) {
    if (!member || !member->isNumber())
        return -1;
    const double value = member->toDouble().value();
    // The range has to be tested before the cast, since converting a double that is not finite or
    // lies outside the 64-bit range is undefined in C++. Within the range the fraction is cut:
    // 12.9 gives 12 and -3.7 gives -3.
    if (!std::isfinite(value) || value >= 9223372036854775808.0 || value <= -9223372036854775809.0)
        return -1;
    return static_cast<qint64>(std::trunc(value));
}

// The ids an answer has used, composed ("<type>_<id>") and plain, kept in one set so that a plain
// id equal to an earlier composed one counts as seen (and the other way round). Kept without
// making a text per id: a text that starts with a kind's raw name and '_' is held as that kind and
// the rest, so equal texts always have the same entry, and the bytes stay views into the document
// (equal UTF-8 bytes are equal texts).
class SeenIds {
public:
    explicit SeenIds(qsizetype expected) { m_seen.reserve(expected); }

    // Records the pair of kind and id without joining them: off_street with id "7" is held as {2,
    // "7"}, the same entry insertPlain makes for the text "off_street_7". Returns false if that
    // entry was already there.
    bool insertComposed(POIParkingType kind, std::string_view id) {
        return insert(Key{static_cast<int>(kind) + 1, id});
    }
    // Splits an id that looks composed, so it lands on the entry insertComposed would use; other
    // ids are held whole under kind 0. Returns false if the entry was already there.
    bool insertPlain(std::string_view id) {
        for (POIParkingType kind : {POIParkingType::on_street, POIParkingType::off_street}) {
            const std::string_view prefix = rawName(kind);
            // The size must be strictly greater than the prefix so that reading the character
            // after it stays inside the view. "on_street" alone therefore counts as plain, and so
            // does "on_street7", which lacks the '_'.
            if (id.size() > prefix.size() && id.compare(0, prefix.size(), prefix) == 0 &&
                id[prefix.size()] == '_')
                return insert(Key{static_cast<int>(kind) + 1, id.substr(prefix.size() + 1)});
        }
        return insert(Key{0, id});
    }

private:
    // These texts have to stay equal to the raw names that poiParkingTypeFromRaw accepts. If they
    // drifted apart, a plain id equal to an earlier composed id would no longer reach the same
    // entry.
    static std::string_view rawName(POIParkingType kind) {
        return kind == POIParkingType::on_street ? std::string_view("on_street")
                                                 : std::string_view("off_street");
    }
    struct Key {
        int kind; // 0 plain, else the kind + 1 of a composed id
        std::string_view rest;
        friend bool operator==(const Key& a, const Key& b) { return a.kind == b.kind && a.rest == b.rest; }
        friend size_t qHash(const Key& key, size_t seed) {
            // The kind is mixed into the seed so that one id under different kinds tends to spread
            // over the table. Equality compares both fields, so a hash collision cannot merge two
            // ids.
            return qHash(QByteArrayView(key.rest.data(), static_cast<qsizetype>(key.rest.size())),
                         seed ^ static_cast<size_t>(key.kind));
        }
    };
    bool insert(const Key& key) {
        // Inserting an equal key leaves the size of the set unchanged, so growth tells whether the
        // key was new with a single lookup.
        const qsizetype before = m_seen.size();
        m_seen.insert(key);
        return m_seen.size() != before;
    }
    QSet<Key> m_seen;
};

// The members of a place's properties the markers read, in the order the backend writes them
// (alphabetical), which makes the one pass over them cheapest.
enum Property {
    Address,
    Cost,
    DetailUrl,
    Distance,
    FreeBays,
    Id,
    Name,
    NumberOfBays,
    OpeningHours,
    Availability,
    PropertyIdentifier,
    Routes,
    Suburb,
    Type,
    kPropertyCount
};
// Entry i is the key of enumerator i of Property, so both lists must change together and in the
// same order. A forgotten key still compiles: the entries after the gap shift by one and the last
// becomes an empty view.
constexpr std::string_view kPropertyKeys[kPropertyCount] = {"address",
                                                            "cost",
                                                            "detail-url",
                                                            "distance",
                                                            "free-bays",
                                                            "id",
                                                            "name",
                                                            "number-of-bays",
                                                            "opening-hours",
                                                            "parking-availability",
                                                            "property-identifier",
                                                            "routes",
                                                            "suburb",
                                                            "type"};

} // namespace

// Averages latitude and longitude separately, with the same weight for each point: (0,0) and (2,4)
// give (1,2). It is the mean of the vertices and not the centre of the area, so a densely drawn
// edge pulls it closer. The empty case is answered first because it would otherwise divide by
// zero.
Coordinate POIParkingAnnotation::meanOf(const std::vector<Coordinate>& points) {
    if (points.empty())
        return Coordinate{0, 0, -1, -1};
    double lat = 0;
    double lon = 0;
    for (const Coordinate& c : points) {
        lat += c.latitude;
        lon += c.longitude;
    }
    return Coordinate{lat / points.size(), lon / points.size(), -1, -1};
}

// Collects the day members in whatever order the object has them, then emits them in the order of
// allOpeningHourTypes. Unknown keys are ignored, and a day without both times is left out.
std::vector<OpeningHour> POIParkingAnnotation::parseOpenHours(const Value& object, json::StringPool& pool) {
    // The member of each day, the first one of a name counting, in one pass over the object.
    static const std::vector<QByteArray> dayKeys = [] {
        // Built on the first call and kept, as bytes, so that member names can be compared without
        // converting each one to a QString.
        std::vector<QByteArray> keys;
        for (OpeningHourType type : allOpeningHourTypes())
            keys.push_back(toRaw(type).toLatin1());
        return keys;
    }();
    // Slot i belongs to dayKeys[i], so the array must have at least as many slots as
    // allOpeningHourTypes has entries. Adding a type there means checking this size.
    std::optional<Value> days[9];
    std::size_t found = 0;
    object.forEachMember([&](std::string_view key, const Value& day) {
        for (std::size_t i = 0; i < dayKeys.size(); ++i) {
            const QByteArray& dayKey = dayKeys[i];
            // Length and first byte reject most keys before the full comparison; the test for an
            // empty key must come first because key[0] is read after it.
            if (!key.empty() && key.size() == static_cast<std::size_t>(dayKey.size()) &&
                key[0] == dayKey[0] && key == std::string_view(dayKey.constData(), key.size())) {
                if (!days[i]) {
                    days[i] = day;
                    ++found;
                }
                // Leaves the search even when the slot was already filled, which is how a repeated
                // day keeps its first value.
                break;
            }
        }
        return true;
    });
    std::vector<OpeningHour> hours;
    hours.reserve(found);
    for (std::size_t i = 0; i < dayKeys.size(); ++i) {
        if (!days[i])
            continue;
        // Times of day recur from place to place: shared texts.
        auto open = pooledTextOf(days[i]->member("openTime"), pool);
        auto close = pooledTextOf(days[i]->member("closeTime"), pool);
        // Half a pair cannot be tested against a window, so a day with only an opening or only a
        // closing time is dropped.
        if (open && close)
            hours.push_back(OpeningHour{allOpeningHourTypes()[i], Hour{std::move(*open), std::move(*close)}});
    }
    return hours;
}

// Converts the window for this one call. Code that goes through many places should build one
// OpeningHoursWindow and use the other overload, as the decoder does.
OffStreetParking POIParkingAnnotation::parseIconType(const std::vector<OpeningHour>& hours, float cost,
                                                     const QDateTime& startDate, const QDateTime& endDate,
                                                     const QDateTime& now) {
    return parseIconType(hours, cost, OpeningHoursWindow(startDate, endDate, now));
}

OffStreetParking POIParkingAnnotation::parseIconType(const std::vector<OpeningHour>& hours, float,
                                                     const OpeningHoursWindow& window) {
    // Every status other than open becomes closed, so the result is one of just two icons. The
    // notprovided value comes from the marker's default, when this is not called.
    return window.status(hours) == OpenTimeStatus::open ? OffStreetParking::rate : OffStreetParking::closed;
}

QString POIParkingAnnotation::accessibleKindName(POIParkingType kind) {
    return capitalized(kind == POIParkingType::off_street
                           ? LocalizedString::TransportType::accessibility_off_street()
                           : LocalizedString::TransportType::accessibility_on_street());
}

std::vector<std::shared_ptr<POIParkingAnnotation>>
POIParkingAnnotation::pOIParkingFromData(const QByteArray& body, const std::vector<QPointF>& visiblePolygon,
                                         const QDateTime& startDate, const QDateTime& endDate,
                                         const QDateTime& now) {
    // The decoder has already logged the reason for a failure, so the error is dropped here and
    // the caller gets an empty list.
    auto decoded = decodePOIParkingAnnotations(body, visiblePolygon, startDate, endDate, now);
    if (!decoded.ok())
        return {};
    return std::move(decoded).value();
}

json::Decoded<std::vector<std::shared_ptr<POIParkingAnnotation>>>
POIParkingAnnotation::decodePOIParkingAnnotations(const QByteArray& body,
                                                  const std::vector<QPointF>& visiblePolygon,
                                                  const QDateTime& startDate, const QDateTime& endDate,
                                                  const QDateTime& now) {
    using Decoded = json::Decoded<std::vector<std::shared_ptr<POIParkingAnnotation>>>;
    std::vector<std::shared_ptr<POIParkingAnnotation>> markers;
    auto document = json::Document::parse(body, json::Document::Scalars::Rejected);
    if (!document.ok()) {
        print(QStringLiteral("parse pOIParkingFromData error ") + document.error().toString());
        return Decoded::failure(document.error());
    }
    // A reference into the parsed document. The document must outlive the feature pass, since the
    // views held in seen and in the property slots point at its bytes.
    const Value& root = document.value().root();
    const auto featureList = root.member("features");
    // Only a size hint for the containers: a missing list gives 0 here, and whether the collection
    // is valid is decided by forEachFeature below.
    const qsizetype expected = featureList ? static_cast<qsizetype>(featureList->size()) : 0;
    markers.reserve(static_cast<std::size_t>(expected));
    // Twice the feature count, because each accepted id is entered once composed and once plain.
    SeenIds seen(2 * expected);
    json::StringPool pool;
    // The accessible name of each kind, looked up once per answer.
    std::optional<QString> kindNames[2];
    // Indexed by the value of POIParkingType, like kindNames, so both arrays need a slot for each
    // kind.
    std::optional<QString> idPrefixes[2];
    RawKinds<POIParkingType> kinds;
    RawKinds<ParkingAvailabilityType> availabilities;
    RawKinds<JourneyLegType> modes;
    // The window is turned into the car parks' local time once for the whole answer.
    const OpeningHoursWindow window(startDate, endDate, now);
    // Returning true from the callback moves on to the next feature, so each early return below
    // gives up one feature and not the answer.
    auto collection = forEachFeature(root, [&](const Value& feature,
                                               const json::Decoded<FeatureGeometry>& read) {
        // A malformed feature is logged and skipped; the features after it are still read.
        auto skip = [&](const json::DecodeError& why) {
            print(QStringLiteral("parse pOIParkingFromData error ") + why.toString());
            return true;
        };
        if (!read.ok())
            return skip(read.error());
        const FeatureGeometry& geometry = read.value();
        auto properties = feature.member("properties");
        // An empty properties object counts as missing, and the slots then stay unset.
        const bool hasProperties = properties && properties->isObject() && properties->size() > 0;
        // Nearly every member is read: all in one pass over the properties.
        std::optional<Value> p[kPropertyCount];
        if (hasProperties)
            properties->members(kPropertyKeys, p);
        const auto typeText = stringOf(p[Type]);
        const auto id = typeText ? stringOf(p[Id]) : std::nullopt;
        if (!hasProperties || !typeText || !id) {
            return skip(badResponse(feature.path(), QStringLiteral("properties, type and id are required")));
        }
        // A type this code does not know is logged and passed over, so new kinds in the answer do
        // not disturb the known ones.
        const auto kind = kinds.find(*typeText, poiParkingTypeFromRaw);
        if (!kind) {
            print(QStringLiteral("Unsupported Type : ") + json::textFromUtf8(*typeText) +
                  QStringLiteral(" - ") + json::textFromUtf8(*id));
            return true;
        }
        if (id->empty()) {
            print(QStringLiteral("pOIParkingFromData invalid id"));
            return true;
        }
        // "<type>_<id>"; the type text of a kind is the same in every feature.
        auto& idPrefix = idPrefixes[static_cast<int>(*kind)];
        if (!idPrefix)
            idPrefix = json::textFromUtf8(*typeText) + QLatin1Char('_');
        const QString composed = json::textFromUtf8(*idPrefix, *id);
        // The id is recorded before the polygon and availability tests below. A later feature with
        // the same composed id is therefore skipped even if this one ends up without a marker.
        if (!seen.insertComposed(*kind, *id)) {
            print(QStringLiteral("pOIParkingFromData duplicate composedId: ") + composed);
            return true;
        }
        // Only logged, since the same plain id may belong to both kinds: on_street "12" and
        // off_street "12" have different composed ids and both become markers, with one log line
        // for the second.
        if (!seen.insertPlain(*id))
            print(QStringLiteral("pOIParkingFromData duplicate id: ") + json::textFromUtf8(*id));

        auto marker = std::make_shared<POIParkingAnnotation>(*kind, composed);
        switch (geometry.kind) {
        case FeatureGeometry::Kind::MultiPolygon: {
            // The vertices of all rings of all polygons are put in one list just to find the
            // marker's position; the nested shape itself is kept separately in
            // multiPolygonPoints3D.
            std::vector<Coordinate> vertices;
            for (const auto& polygon : geometry.multiPolygon)
                for (const auto& ring : polygon)
                    vertices.insert(vertices.end(), ring.begin(), ring.end());
            marker->multiPolygonPoints3D = geometry.multiPolygon;
            marker->isMultiline = true;
            marker->pointAnnotation.point = meanOf(vertices);
            break;
        }
        case FeatureGeometry::Kind::LineString:
            marker->pointAnnotation.point = meanOf(geometry.line);
            // A single line is wrapped as a list of one line, and isMultiline keeps its default of
            // false, which sets it apart from an area.
            marker->multiPolygonPoints = std::vector<std::vector<Coordinate>>{geometry.line};
            break;
        case FeatureGeometry::Kind::Point:
            // Only point features are tested against the visible polygon; lines and areas are kept
            // wherever they lie. The marker is dropped here without a log line, before the rest of
            // its properties are read.
            if (visiblePolygon.size() > 3 &&
                !PolygonHelper::isInside(visiblePolygon, static_cast<qsizetype>(visiblePolygon.size()),
                                         QPointF(geometry.point.latitude, geometry.point.longitude)))
                return true;
            marker->pointAnnotation.point = geometry.point;
            break;
        default:
            break;
        }
        const auto availability = stringOf(p[Availability]);
        const auto availabilityType =
            availability ? availabilities.find(*availability, parkingAvailabilityTypeFromRaw) : std::nullopt;
        // A missing availability, one that is not a string and an unknown text all end here.
        // Absence is not read as not_provided; the answer has to say so itself.
        if (!availabilityType) {
            return skip(badResponse(properties->path(), QStringLiteral("bad parking-availability")));
        }
        marker->parkingAvailabilityType = *availabilityType;
        marker->address = textOf(p[Address]).value_or(QString());
        // Without a usable number the marker keeps its default cost of -1, so a cost of 0 stays
        // distinct from an unknown one.
        if (const auto cost = floatOf(p[Cost]))
            marker->cost = *cost;
        marker->detailUrl = textOf(p[DetailUrl]).value_or(QString());
        marker->freeBays = truncatedCount(p[FreeBays]);
        auto& kindName = kindNames[static_cast<int>(*kind)];
        if (!kindName)
            kindName = accessibleKindName(*kind);
        auto name = textOf(p[Name]);
        // The accessible name has to be made before the next line moves the text out of name. The
        // name is still optional here, so accessibleName can tell a missing name from an empty
        // one.
        marker->pointAnnotation.userInfo = nameInfo(accessibleName(*kindName, name));
        marker->name = std::move(name).value_or(QString());
        marker->numOfBays = truncatedCount(p[NumberOfBays]);
        // Values that recur from place to place: shared texts.
        marker->propertyIdentifier = pooledTextOf(p[PropertyIdentifier], pool).value_or(QString());
        marker->suburb = pooledTextOf(p[Suburb], pool).value_or(QString());
        // Anything but an object leaves the hours empty and parkingAvailabilityTypeV2 at
        // notprovided. An object without usable days still goes through parseIconType, which needs
        // the hours to be filled first.
        if (const auto& hours = p[OpeningHours]; hours && hours->isObject()) {
            marker->openingHours = parseOpenHours(*hours, pool);
            marker->parkingAvailabilityTypeV2 = parseIconType(marker->openingHours, marker->cost, window);
        }
        if (const auto& routes = p[Routes]; routes && routes->isArray()) {
            routes->forEachElement([&](const Value& first) {
                const auto mode = stringOf(first.member("transportType"));
                const auto arrival = stringOf(first.member("arrivalTime"));
                const auto duration = first.member("durationSec");
                // All three members are needed for an estimate. If the first route lacks one, the
                // marker has no eta even when a later route is complete; an unknown transport type
                // alone falls back to drive.
                if (mode && arrival && duration && duration->isNumber())
                    marker->eta =
                        ETAModel(modes.find(*mode, journeyLegTypeFromRaw).value_or(JourneyLegType::drive),
                                 parseWireDateTimeWithFraction(*arrival), duration->toDouble().value());
                return false; // only the first element counts
            });
        }
        // The distance stands beside the routes in the properties, not inside them, so it can be
        // set only after eta exists. With no eta it is ignored, and with no distance the eta keeps
        // the one it started with.
        if (const auto distance = floatOf(p[Distance]); distance && marker->eta)
            marker->eta->distance = *distance;
        // Added last, so a feature given up at any earlier step leaves nothing in the list.
        markers.push_back(std::move(marker));
        return true;
    });
    // A failed collection discards the markers gathered so far; the caller gets the error and
    // never a partial list.
    if (!collection.ok()) {
        print(QStringLiteral("parse pOIParkingFromData error ") + collection.error().toString());
        return Decoded::failure(collection.error());
    }
    return Decoded::success(std::move(markers));
}

ParkingPinProperties::ParkingPinProperties(const QString& propIdentifier, const QString& freebaysNote,
                                           FeatureType featureType) {
    auto colourText = [](const char* name) {
        const auto colour = namedColour(QLatin1String(name));
        // A colour name that is not found gives an empty text, so the entry still exists in the
        // properties.
        return colour ? hexValue(*colour) : QString();
    };
    // The type, id and note entries are placeholders that make overwrites. Four line breaks follow
    // the free-bays text only when there is one, so a pin without it carries an empty text and not
    // blank lines.
    shared = QJsonObject{
        {QStringLiteral("property-identifier"), propIdentifier},
        {QStringLiteral("type"), QString()},
        {QStringLiteral("id"), QString()},
        {QStringLiteral("note"), QString()},
        {QStringLiteral("noteColor"), colourText("cost")},
        {QStringLiteral("noteFontSize"), 12},
        {QStringLiteral("noteFontType"), QStringLiteral("Arial Unicode MS Bold")},
        {QStringLiteral("freebaysFont"), 12},
        {QStringLiteral("freebaysNote"),
         freebaysNote.isEmpty() ? QString() : freebaysNote + QStringLiteral("\n\n\n\n")},
        {QStringLiteral("freebaysColor"), colourText("free_bay")},
        {QStringLiteral("feature_type"), toRaw(featureType)},
    };
}

QJsonObject ParkingPinProperties::make(const QString& type, const QString& pointID,
                                       const QString& note) const {
    // The copy separates from shared at its first write, so one object can make any number of pins
    // without one affecting the next.
    QJsonObject properties = shared;
    properties[QLatin1String("type")] = type;
    properties[QLatin1String("id")] = pointID;
    properties[QLatin1String("note")] = note;
    // Notes of up to three UTF-16 units keep the larger size: "$12" is written at 12, while
    // "$4.50", with five, is written at 8.
    properties[QLatin1String("noteFontSize")] = note.size() < 4 ? 12 : 8;
    return properties;
}

// Builds the shared entries for a single pin and uses them once. For a whole list, one
// ParkingPinProperties with repeated calls to make avoids that repeated work.
MapFeature POIParkingAnnotation::featureFromPointAnnotation(const QString& propIdentifier,
                                                            const QString& typeName, const QString& id,
                                                            const QString& note, const QString& freebaysNote,
                                                            FeatureType featureType) const {
    MapFeature feature;
    // Only the point and the properties are filled in; the feature's identifier stays unset, and
    // the id travels in the properties.
    feature.point = pointAnnotation.point;
    feature.properties =
        ParkingPinProperties(propIdentifier, freebaysNote, featureType).make(typeName, id, note);
    return feature;
}

} // namespace orvel
