/*
 * Turns a parking place's JSON into a POIParking, and writes durations and distances as short
 * display texts. The overload for a raw body parses it and checks the root, then hands the root to
 * the overload that reads the fields. Id, description, type and position are required and fail the
 * decoding, while details such as the phone number, clearance or facilities fall back to none or
 * empty. The small readers for those details report no failure of their own, so odd data there
 * costs the detail and not the place.
 */
#include "app/model/POIParking.h"

#include "app/common/LocalizedString.h"
#include "app/model/ModelSupport.h"
#include "app/model/WireDate.h"
#include "platform/foundation/NumberText.h"
#include "platform/json/Decoder.h"
#include "platform/json/Document.h"

#include <cmath>

namespace orvel {

using json::Decoder;
using json::Value;

QString toRaw(POIParkingType type) {
    return type == POIParkingType::on_street ? QStringLiteral("on_street") : QStringLiteral("off_street");
}

QString toRaw(ParkingAvailabilityType type) {
    switch (type) {
    case ParkingAvailabilityType::vacancies:
        return QStringLiteral("vacancies");
    case ParkingAvailabilityType::full:
        return QStringLiteral("full");
    case ParkingAvailabilityType::not_provided:
        return QStringLiteral("not_provided");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new enumerator is left out.
    return QStringLiteral("not_provided");
}

QString toRaw(OffStreetParking type) {
    switch (type) {
    case OffStreetParking::rate:
        return QStringLiteral("rate");
    case OffStreetParking::rateAndVacancies:
        return QStringLiteral("rateAndVacancies");
    case OffStreetParking::notprovided:
        return QStringLiteral("notprovided");
    case OffStreetParking::closed:
        return QStringLiteral("closed");
    }
    return QStringLiteral("notprovided");
}

QString toRaw(OnStreetParking type) {
    switch (type) {
    case OnStreetParking::availabilityLikely:
        return QStringLiteral("availabilityLikely");
    case OnStreetParking::busy:
        return QStringLiteral("busy");
    case OnStreetParking::notprovidedOnStreet:
        return QStringLiteral("notprovidedOnStreet");
    }
    return QStringLiteral("notprovidedOnStreet");
}

// The match is exact and case-sensitive; decodePOIParking turns a none from here into a failure,
// since a place must have a known type.
std::optional<POIParkingType> poiParkingTypeFromRaw(QStringView raw) {
    if (raw == u"on_street")
        return POIParkingType::on_street;
    if (raw == u"off_street")
        return POIParkingType::off_street;
    return std::nullopt;
}

// Unlike an unknown parking type, a none from here is harmless to the decoding: the caller reads
// it as not_provided.
std::optional<ParkingAvailabilityType> parkingAvailabilityTypeFromRaw(QStringView raw) {
    if (raw == u"vacancies")
        return ParkingAvailabilityType::vacancies;
    if (raw == u"full")
        return ParkingAvailabilityType::full;
    if (raw == u"not_provided")
        return ParkingAvailabilityType::not_provided;
    return std::nullopt;
}

ETAModel::ETAModel(JourneyLegType type, const QString& arrivalTimeText, double duration)
    : ETAModel(type, parseWireDateTimeWithFraction(arrivalTimeText), duration) {}

ETAModel::ETAModel(JourneyLegType type, std::optional<QDateTime> arrival, double duration)
    : transportType(type)
    , arrivalTime(std::move(arrival))
    , durationSec(duration) {}

// Example: 93784 s is 1 day with 7384 s over, which gives 2 hours, and 184 s past the last full
// hour, which gives 3 minutes; the last 4 s are dropped. Anything under a minute, negative or not
// finite is written as one minute.
QString parseTimeInterval(double seconds) {
    if (!std::isfinite(seconds) || seconds < 60)
        return QStringLiteral("1 ") + LocalizedString::NewParking::unit_min_text();
    // Whole pieces, each cut toward zero, worked out in floating point so that any finite
    // duration is written in full. fmod is exact, so the hours and minutes of a long duration are
    // still right.
    const double days = (seconds - std::fmod(seconds, 86400)) / 86400;
    const double hours = std::trunc(std::fmod(seconds, 86400) / 3600);
    const double minutes = std::trunc(std::fmod(seconds, 3600) / 60);
    QString text;
    // A zero part is left out, so 7200 s shows hours alone. Each part written ends in a space, so
    // the text does too, unlike the one-minute text above.
    auto part = [&](double value, const QString& unit) {
        if (value != 0)
            text += printfText("%.0f", value) + QLatin1Char(' ') + unit + QLatin1Char(' ');
    };
    part(days, LocalizedString::NewParking::unit_day_text());
    part(hours, LocalizedString::NewParking::unit_hour_text());
    part(minutes, LocalizedString::NewParking::unit_min_text());
    return text;
}

// The leg type passed in decides the form, not the stored transportType: a walk shows its
// duration, any other leg its distance. A missing or negative distance gives an empty text.
QString ETAModel::etaText(JourneyLegType type) const {
    if (type == JourneyLegType::walk)
        return parseTimeInterval(durationSec);
    if (!distance || *distance < 0)
        return QString();
    return distanceText(*distance);
}

namespace {

// The kilometres are worked out and written in the distance's own precision.
template <typename Real>
QString distanceTextIn(Real metres, QString (*print)(const char*, double)) {
    // Without this check NaN and infinity would fall through to the kilometre form, as neither is
    // below 1000.
    if (!std::isfinite(metres))
        return QString();
    // Cutting instead of rounding keeps 999.9 at "999m ", so "1000m " is never shown; 1000 itself
    // becomes "1.0km ".
    if (metres < 1000)
        return print("%.0f", static_cast<double>(std::trunc(metres)) + 0.0) + QStringLiteral("m "); // no "-0"
    // Real(1000) keeps a float division in float; a plain 1000.0 would widen it to double and
    // could change the rounded digit.
    return print("%.1f", static_cast<double>(metres / Real(1000))) + QStringLiteral("km ");
}

} // namespace

QString distanceText(double metres) {
    return distanceTextIn(metres, printfText);
}

QString distanceText(float metres) {
    return distanceTextIn(metres, printfFloatText);
}

namespace {

// Missing or of another kind: none; null: the empty text.
std::optional<QString> textOrEmptyOnNull(Decoder& d, const char* key) {
    // The Decoder is not told of a value of the wrong kind, so a number under "suburb" leaves the
    // field unset and the place still decodes.
    auto found = d.member(key);
    if (!found)
        return std::nullopt;
    if (found->isNull())
        return QString();
    auto text = found->toString();
    return text.ok() ? std::optional<QString>(text.value()) : std::nullopt;
}

// Entries follow the order of allOpeningHourTypes(), not the document's. That order matters:
// startParkingDateWorkingHours falls back to the first entry when a weekday has none.
std::vector<OpeningHour> readOpeningHours(const std::optional<Value>& member) {
    std::vector<OpeningHour> hours;
    if (!member || !member->isObject())
        return hours;
    const QVariantMap days = readAnyObject(*member);
    for (OpeningHourType type : allOpeningHourTypes()) {
        const QVariant day = days.value(toRaw(type));
        // A day absent from the object gives an invalid QVariant and is skipped here as well.
        if (day.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap times = day.toMap();
        bool allStrings = true;
        for (const QVariant& v : times)
            allStrings = allStrings && v.typeId() == QMetaType::QString;
        if (!allStrings)
            continue;
        hours.push_back(OpeningHour{type, Hour{times.value(QStringLiteral("openTime")).toString(),
                                               times.value(QStringLiteral("closeTime")).toString()}});
    }
    return hours;
}

// The height rendered as text and read back as a decimal; 0 when that text is not a number.
double heightFromAny(const QVariant& height) {
    QString text;
    switch (height.typeId()) {
    case QMetaType::LongLong:
        text = QString::number(height.toLongLong());
        break;
    case QMetaType::Double:
        text = shortestDecimalText(height.toDouble());
        break;
    case QMetaType::QString:
        text = height.toString();
        break;
    case QMetaType::Bool:
        text = height.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    default:
        return 0;
    }
    // The whole text must be a number: "2.1" gives 2.1, but "2.1m" and the "true" of a boolean
    // give 0.
    return wholeDecimal(text).value_or(0);
}

// A text "type" and the "height" key must both be there. The height itself may be unreadable:
// "low" still gives a clearance, with height 0.
std::optional<Clearance> readClearance(const std::optional<Value>& member) {
    if (!member || !member->isObject())
        return std::nullopt;
    const QVariantMap object = readAnyObject(*member);
    const QVariant type = object.value(QStringLiteral("type"));
    if (type.typeId() != QMetaType::QString || !object.contains(QStringLiteral("height")))
        return std::nullopt;
    return Clearance{type.toString(), heightFromAny(object.value(QStringLiteral("height")))};
}

// One element that is not an object empties the whole list, names already read included. An object
// without a text "name" adds an empty string instead, so the list keeps one entry per element.
std::vector<QString> readFacilities(const std::optional<Value>& member) {
    std::vector<QString> names;
    if (!member || !member->isArray())
        return names;
    const QVariantList elements = readAnyArray(*member);
    for (const QVariant& element : elements) {
        if (element.typeId() != QMetaType::QVariantMap)
            return {};
        const QVariant name = element.toMap().value(QStringLiteral("name"));
        names.push_back(name.typeId() == QMetaType::QString ? name.toString() : QString());
    }
    return names;
}

} // namespace

json::Decoded<POIParking> decodePOIParking(const Value& value) {
    Decoder d(value);
    POIParking parking;
    parking.id = d.required<QString>("id");
    parking.name = d.required<QString>("description");
    const QString type = d.required<QString>("type");
    // The type is looked up only when the reads before it succeeded; otherwise a missing "type"
    // would also be reported as an unknown one.
    if (d.ok()) {
        if (auto known = poiParkingTypeFromRaw(type))
            parking.type = *known;
        else
            d.fail("type", json::DecodeError::Code::InvalidValue,
                   QStringLiteral("unknown parking type %1").arg(type));
    }
    parking.address = textOrEmptyOnNull(d, "address");
    parking.suburb = textOrEmptyOnNull(d, "suburb");
    parking.phoneNumber = textOrEmptyOnNull(d, "phoneNumber");
    // Absent, of another kind and unknown all end as not_provided, so a new backend value does not
    // fail the place.
    const auto availability = d.lenient<QString>("parkingAvailability");
    parking.parkingAvailabilityType =
        (availability ? parkingAvailabilityTypeFromRaw(*availability) : std::nullopt)
            .value_or(ParkingAvailabilityType::not_provided);
    parking.cost = d.lenient<float>("cost");
    parking.freeBays = d.lenient<qint64>("freeBays");
    parking.numOfBays = d.lenient<qint64>("numberOfBays");
    parking.lat = d.required<double>("latitude");
    parking.lng = d.required<double>("longitude");
    parking.parkingOptions = d.list("parkingOptions", decodeParkingOption);
    parking.openingHours = readOpeningHours(d.member("openingHours"));
    parking.clearance = readClearance(d.member("clearance"));
    parking.bookingUrl = d.lenient<QString>("bookingUrl");
    parking.websiteUrl = d.lenient<QString>("websiteUrl");
    parking.goodToKnow = readFacilities(d.member("facilities"));
    return d.finish(std::move(parking));
}

// Parse errors pass through unchanged. Valid JSON with another root, such as an array, becomes
// "bad data", which isBadData recognises.
json::Decoded<POIParking> decodePOIParking(const QByteArray& body) {
    auto document = json::Document::parse(body);
    if (!document.ok())
        return json::Decoded<POIParking>::failure(document.error());
    if (!document.value().root().isObject())
        return json::Decoded<POIParking>::failure(badData(QString(), QStringLiteral("not an object")));
    return decodePOIParking(document.value().root());
}

} // namespace orvel
