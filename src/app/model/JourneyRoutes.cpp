/*
 * Decodes the answer of a journey search into journeys, their legs and steps, and the routes and
 * disruptions that come with them, and converts the transport kinds to and from their JSON texts.
 * Each decoder reads its members through a Decoder that holds on to a failure until finish turns
 * it into the result, so most reads are not checked one by one. Departure and arrival times are
 * read in two stages, first as texts and then as dates. Climb figures are not in the answer as
 * such: they are worked out from the directions once a journey has decoded.
 */
#include "app/model/JourneyRoutes.h"

#include "app/common/LocalizedString.h"
#include "app/model/ModelSupport.h"
#include "app/model/WireDate.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/json/Decoder.h"
#include "platform/json/Document.h"

namespace orvel {

using json::Decoder;
using json::Value;

namespace {

// The position in each table is the enumerator's value, so texts and enumerators must keep the
// same order: "bicycle" at index 3 is JourneyTransportType::cycle. A new case needs its text at
// the same place, since the lookups by enumerator do not check the index.
constexpr const char* kTripTexts[] = {"all", "public_transport", "walk", "bicycle", "road", "unknown"};
constexpr const char* kLegTexts[] = {"walk", "bicycle", "road", "train", "tram", "bus", "ferry"};
namespace JourneyType = LocalizedString::JourneyType;
// Indexed by JourneyLegType like kLegTexts. It holds functions rather than texts, so a title is
// fetched when title() is called and not while the program starts.
const QString& (*const kLegTitles[])() = {JourneyType::walk,  JourneyType::cycle, JourneyType::drive,
                                          JourneyType::train, JourneyType::tram,  JourneyType::bus,
                                          JourneyType::ferry};

// Compares the whole text, case included, and casts the index of the match: "walk" is 2 in
// kTripTexts but 0 in kLegTexts, so E and the table must belong together.
template <class E, std::size_t N>
std::optional<E> fromTexts(const char* const (&texts)[N], QStringView raw) {
    for (std::size_t i = 0; i < N; ++i) {
        if (raw == QLatin1String(texts[i]))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

template <class E, std::size_t N>
E requiredEnum(Decoder& d, const char* key, const char* const (&texts)[N]) {
    const QString raw = d.required<QString>(key);
    // Also true after a failure of an earlier member; the text is then not looked up and that
    // failure stands. The E{} returned here and below is only a placeholder, the first enumerator,
    // which finish keeps from reaching the caller.
    if (!d.ok())
        return E{};
    if (auto value = fromTexts<E>(texts, raw))
        return *value;
    d.fail(key, json::DecodeError::Code::InvalidValue, QStringLiteral("unknown value %1").arg(raw));
    return E{};
}

// Reads the two time texts now and parses them after every other key, as the answer requires.
struct TimeTexts {
    std::optional<Value> departure;
    std::optional<Value> arrival;
};

TimeTexts timeTexts(Decoder& d) {
    TimeTexts texts;
    // The two results are dropped on purpose: the calls make d fail when a time is missing or not
    // a text. Whenever d is still ok afterwards, both optionals below are set.
    d.required<QString>("departureTime");
    d.required<QString>("arrivalTime");
    texts.departure = d.member("departureTime");
    texts.arrival = d.member("arrivalTime");
    return texts;
}

bool parseTimes(Decoder& d, const TimeTexts& texts, const QTimeZone& zone, DateTimeZone& departing,
                DateTimeZone& arriving) {
    // Guards the dereferences below, which rely on the checks made in timeTexts.
    if (!d.ok())
        return false;
    auto dep = wireDateTimeZone(*texts.departure, zone);
    if (!dep.ok()) {
        d.fail(dep.error());
        return false;
    }
    auto arr = wireDateTimeZone(*texts.arrival, zone);
    if (!arr.ok()) {
        d.fail(arr.error());
        return false;
    }
    // The outputs are set only when both dates parse, so a bad arrival leaves the departing time
    // untouched as well.
    departing = dep.value();
    arriving = arr.value();
    return true;
}

json::Decoded<JourneyLegSteps> decodeStep(const Value& value) {
    Decoder d(value);
    JourneyLegSteps step;
    step.name = d.required<QString>("name");
    const double lat = d.required<double>("lat");
    const double lon = d.required<double>("long");
    step.geometry = Geometry::fromPosition(lat, lon);
    return d.finish(std::move(step));
}

json::Decoded<JourneyLeg> decodeLeg(const Value& value) {
    Decoder d(value);
    const QTimeZone zone = deviceTimeZone();
    JourneyLeg leg;
    leg.type = requiredEnum<JourneyLegType>(d, "type", kLegTexts);
    leg.durationSec = d.required<qint64>("durationSec");
    leg.departure = d.nullable("departure", decodeJourneyDeparture);
    leg.steps = d.list("steps", decodeStep);
    leg.encodedPolyline = d.required<QString>("polyline");
    const TimeTexts texts = timeTexts(d);
    // The result can be ignored because a failure is already recorded in d and comes out through
    // finish.
    parseTimes(d, texts, zone, leg.departingTime, leg.arrivingTime);
    return d.finish(std::move(leg));
}

void buildElevationProfile(Journey& journey) {
    // -1 stands for "no heights known" and remains when no point has a height. A single height
    // gives 0 and 0 instead.
    journey.ascent = -1;
    journey.descent = -1;
    for (const Direction& direction : journey.directions)
        journey.elevationFlatData.insert(journey.elevationFlatData.end(), direction.elevation.begin(),
                                         direction.elevation.end());
    // A point without a height (fewer than two numbers) takes no part in the sums.
    std::vector<double> heights;
    for (const auto& point : journey.elevationFlatData) {
        if (point.size() >= 2)
            heights.push_back(point[1]);
    }
    if (heights.empty())
        return;
    journey.ascent = 0;
    journey.descent = 0;
    // Sums rises and falls apart: heights 10, 15, 12 give ascent 5 and descent 3. A point without
    // a height was left out above, so its neighbours are compared directly. Points of all
    // directions form one sequence, so the step from one direction to the next counts too.
    for (std::size_t i = 1; i < heights.size(); ++i) {
        if (heights[i - 1] > heights[i])
            journey.descent += heights[i - 1] - heights[i];
        else
            journey.ascent += heights[i] - heights[i - 1];
    }
}

json::Decoded<Journey> decodeJourney(const Value& value) {
    Decoder d(value);
    const QTimeZone zone = deviceTimeZone();
    Journey journey;
    journey.routeId = d.nullable<QString>("routeId");
    journey.orderIndex = d.required<qint64>("orderIndex");
    journey.transportType = requiredEnum<JourneyTransportType>(d, "transportType", kTripTexts);
    journey.durationSec = d.required<qint64>("durationSec");
    journey.distanceMeters = d.required<double>("distanceMeters");
    journey.legs = d.list("legs", decodeLeg);
    const TimeTexts texts = timeTexts(d);
    parseTimes(d, texts, zone, journey.departingTime, journey.arrivingTime);
    // Lenient around a strict list: one bad direction loses all of them but not the journey. The
    // elevation data is then empty too, and ascent and descent stay at -1.
    journey.directions = d.lenient("directions", [](const Value& v) {
                              return json::decodeList(v, decodeDirection);
                          }).value_or(std::vector<Direction>{});
    if (d.ok())
        buildElevationProfile(journey);
    return d.finish(std::move(journey));
}

} // namespace

QString toRaw(JourneyTransportType type) {
    return QLatin1String(kTripTexts[static_cast<int>(type)]);
}

size_t qHash(JourneyTransportType type, size_t seed) noexcept {
    // Hashing the text makes the result independent of the enumerator's position, so reordering
    // the cases together with their texts leaves it unchanged.
    return qHash(QLatin1StringView(kTripTexts[static_cast<int>(type)]), seed);
}

std::optional<JourneyTransportType> journeyTransportTypeFromRaw(QStringView raw) {
    return fromTexts<JourneyTransportType>(kTripTexts, raw);
}

const std::vector<JourneyTransportType>& allJourneyTransportTypes() {
    // Built once, on the first call, and then shared by reference. The list is kept by hand: a
    // case missing here is also missing from allTypesQueryParameter, which takes both its members
    // and their order from it.
    static const std::vector<JourneyTransportType> all{
        JourneyTransportType::all,   JourneyTransportType::publicTransport, JourneyTransportType::walk,
        JourneyTransportType::cycle, JourneyTransportType::drive,           JourneyTransportType::unknown};
    return all;
}

QString allTypesQueryParameter() {
    QStringList texts;
    for (JourneyTransportType type : allJourneyTransportTypes()) {
        if (type != JourneyTransportType::all && type != JourneyTransportType::unknown)
            texts << toRaw(type);
    }
    return texts.join(QLatin1Char(','));
}

QString toRaw(JourneyLegType type) {
    return QLatin1String(kLegTexts[static_cast<int>(type)]);
}

size_t qHash(JourneyLegType type, size_t seed) noexcept {
    return qHash(QLatin1StringView(kLegTexts[static_cast<int>(type)]), seed);
}

std::optional<JourneyLegType> journeyLegTypeFromRaw(QStringView raw) {
    return fromTexts<JourneyLegType>(kLegTexts, raw);
}

QString title(JourneyLegType type) {
    return kLegTitles[static_cast<int>(type)]();
}

bool Journey::isOnlyCycle() const {
    if (transportType != JourneyTransportType::cycle)
        return false;
    // Walking legs are allowed, so cycling with a walk at the end counts, while one train leg does
    // not. With no legs at all the answer is true for a cycle journey.
    return std::all_of(legs.begin(), legs.end(), [](const JourneyLeg& leg) {
        return leg.type == JourneyLegType::cycle || leg.type == JourneyLegType::walk;
    });
}

bool Journey::isViewNativeMapOnly() const {
    return transportType == JourneyTransportType::drive || transportType == JourneyTransportType::walk ||
           transportType == JourneyTransportType::unknown;
}

json::Decoded<DateTimeZone> wireDateTimeZone(const Value& text, const QTimeZone& zone) {
    auto string = text.toString();
    if (!string.ok())
        return json::Decoded<DateTimeZone>::failure(string.error());
    auto instant = parseWireDateTime(string.value());
    if (!instant)
        return json::Decoded<DateTimeZone>::failure(
            badData(text.path(), QStringLiteral("date %1 does not parse").arg(string.value())));
    // The zone plays no part in the parsing; it is only stored beside the instant.
    return json::Decoded<DateTimeZone>::success(DateTimeZone{*instant, zone});
}

json::Decoded<JourneyDeparture> decodeJourneyDeparture(const Value& value) {
    Decoder d(value);
    JourneyDeparture departure;
    departure.routeId = d.required<QString>("routeId");
    departure.disruptionIds = d.list<QString>("disruptionIds");
    departure.departureArea = d.optional<QString>("departureArea");
    departure.routeDescription = d.optional<QString>("direction");
    departure.departureDescription = d.required<QString>("departureDescription");
    return d.finish(std::move(departure));
}

json::Decoded<JourneyRoutes> decodeJourneyRoutes(const Value& value) {
    Decoder d(value);
    JourneyRoutes answer;
    answer.journeys = d.list("journeys", decodeJourney);
    answer.routes = d.list("routes", decodeRoute);
    answer.disruptions = d.list("disruptions", decodeDisruption);
    return d.finish(std::move(answer));
}

json::Decoded<JourneyRoutes> decodeJourneyRoutes(const QByteArray& body) {
    auto document = json::Document::parse(body);
    if (!document.ok())
        return json::Decoded<JourneyRoutes>::failure(document.error());
    // Decoding has to be done before this returns, because the root belongs to the local document.
    return decodeJourneyRoutes(document.value().root());
}

} // namespace orvel
