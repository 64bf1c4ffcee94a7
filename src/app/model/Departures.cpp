/*
 * Decodes two JSON answers, the timetable of a run and the departures of a stop, into model
 * structs. Both public functions go through decodeBody(), which parses the body and hands its root
 * to a lambda. The lambda and the element decoders read members through a Decoder, which carries
 * any failure along until finish() returns either the value or the error.
 */
#include "app/model/Departures.h"

#include "app/common/DebugLog.h"
#include "app/model/JourneyRoutes.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/json/Decoder.h"
#include "platform/json/Document.h"

namespace orvel {

using json::Decoder;
using json::Value;

namespace {

// T cannot be deduced, so callers name it, while F comes from the argument. A body that does not
// parse returns the parser's error and `decode` is not called.
template <class T, class F>
json::Decoded<T> decodeBody(const QByteArray& body, F&& decode) {
    auto document = json::Document::parse(body);
    if (!document.ok())
        return json::Decoded<T>::failure(document.error());
    return decode(document.value().root());
}

// Reads a wire date member whose text was read earlier.
DateTimeZone dateMember(Decoder& d, const char* key, const QTimeZone& zone) {
    // The member is dereferenced below without a check, so the caller must first read the same key
    // with required(). This return covers the case where that read, or an earlier one, failed.
    if (!d.ok())
        return {};
    auto parsed = wireDateTimeZone(*d.member(key), zone);
    if (!parsed.ok()) {
        // The empty date returned here does not reach the caller as a result, because the decoder
        // is now marked as failed.
        d.fail(parsed.error());
        return {};
    }
    return parsed.value();
}

json::Decoded<DepartureStop> decodeDepartureStop(const Value& value) {
    Decoder d(value);
    DepartureStop stop;
    stop.stopId = d.required<QString>("stopId");
    stop.stopName = d.required<QString>("stopName");
    const double lat = d.required<double>("lat");
    const double lon = d.required<double>("long");
    stop.geometry = Geometry::fromPosition(lat, lon);
    // The text itself is dropped. The read makes a missing member fail before dateMember() looks
    // it up again.
    d.required<QString>("departureTime");
    stop.departureTime = dateMember(d, "departureTime", deviceTimeZone());
    return d.finish(std::move(stop));
}

json::Decoded<ScheduledDeparture> decodeScheduledDeparture(const Value& value) {
    Decoder d(value);
    ScheduledDeparture departure;
    departure.routeId = d.required<QString>("routeId");
    departure.runId = d.lenient<QString>("runId");
    departure.runUri = d.lenient<QString>("runUri");
    // No value becomes an empty list, so the model does not tell the two apart.
    departure.disruptionIds = d.nullable("disruptionIds", [](const Value& v) {
                                   return json::decodeList(v, &json::read<QString>);
                               }).value_or(std::vector<QString>{});
    departure.departureId = d.required<QString>("departureId");
    departure.departureArea = d.nullable<QString>("departureArea");
    departure.routeDescription = d.nullable<QString>("direction");
    departure.departingInSec = d.required<qint64>("departingInSec");
    // Both texts are read before either date is parsed. If the estimated time is missing, the
    // decoder has already failed and both dateMember() calls return at once.
    d.required<QString>("scheduledDepartureTime");
    d.required<QString>("estimatedDepartureTime");
    // Looked up once, so both times of a departure are read in the same zone.
    const QTimeZone zone = deviceTimeZone();
    departure.scheduledDepartureTime = dateMember(d, "scheduledDepartureTime", zone);
    departure.estimatedDepartureTime = dateMember(d, "estimatedDepartureTime", zone);
    return d.finish(std::move(departure));
}

} // namespace

json::Decoded<DepartureTimetable> decodeDepartureTimetable(const QByteArray& body) {
    return decodeBody<DepartureTimetable>(body, [](const Value& root) {
        Decoder d(root);
        // Stops are read with the plain list(), without the skipping that departures get below.
        DepartureTimetable timetable{d.list("steps", decodeDepartureStop)};
        return d.finish(std::move(timetable));
    });
}

json::Decoded<ScheduledDepartures> decodeScheduledDepartures(const QByteArray& body) {
    return decodeBody<ScheduledDepartures>(body, [](const Value& root) {
        Decoder d(root);
        ScheduledDepartures document;
        // One departure that does not read is logged and left out; the others are shown. A member
        // that is missing or no list still fails the answer.
        auto departures = d.lenientList("departures", decodeScheduledDeparture,
                                        [](const Value&, const json::DecodeError& why) {
                                            print(QStringLiteral("Skipped a departure: ") + why.toString());
                                        });
        // When lenientList() gives no list, reading the same key again with list() puts the
        // failure on `d`.
        document.departures =
            departures ? std::move(*departures) : d.list("departures", decodeScheduledDeparture);
        // Routes and disruptions have no skip handler, unlike the departures.
        document.routes = d.list("routes", decodeRoute);
        document.disruptions = d.list("disruptions", decodeDisruption);
        return d.finish(std::move(document));
    });
}

} // namespace orvel
