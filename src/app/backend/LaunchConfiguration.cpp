/*
 * Translates the launch configuration between JSON and C++ records in both directions, and prints
 * it as a debug text. Bytes are parsed into a document, and its root is handed down through one
 * decoder function per record, each filling its record field by field and letting finish() decide
 * between success and failure. The toJson overloads walk the same tree back under the same keys,
 * skipping absent optionals. Nothing is remembered between calls. A key added to a record belongs
 * in its decoder and its toJson alike, or a written document no longer reads back the same.
 */
#include "app/backend/LaunchConfiguration.h"

#include "app/common/DebugLog.h"
#include "platform/json/Decoder.h"
#include "platform/json/Document.h"

#include <QJsonArray>

#include <type_traits>

namespace orvel {

json::Decoded<FeedbackReasonCode> decodeFeedbackReasonCode(const json::Value& value) {
    json::Decoder d(value);
    FeedbackReasonCode reason{d.required<QString>("code"), d.required<QString>("codeDescription")};
    return d.finish(std::move(reason));
}

QJsonObject toJson(const FeedbackReasonCode& reason) {
    return QJsonObject{{QStringLiteral("code"), reason.code},
                       {QStringLiteral("codeDescription"), reason.codeDescription}};
}

namespace {

using LC = LaunchConfiguration;

// The empty records: any present, non-null value switches the feature on.
template <class Record>
json::Decoded<Record> anyValue(const json::Value&) {
    // Sorting out absent and null keys is left to the d.optional call that is given this function;
    // the value itself is not looked at, so 0, false and {} give the same record.
    return json::Decoded<Record>::success(Record{});
}

json::Decoded<LC::VersionGate> decodeVersionGate(const json::Value& value) {
    json::Decoder d(value);
    LC::VersionGate ios;
    ios.currentVersion = d.optional<QString>("currentVersion");
    ios.minVersion = d.required<QString>("minVersion");
    const std::vector<QString> denied = d.list<QString>("denylist");
    // The decoder hands out a std::vector while the gate searches a QStringList; the range
    // constructor keeps order and duplicates.
    ios.denylist = QStringList(denied.begin(), denied.end());
    return d.finish(std::move(ios));
}

json::Decoded<LC::TBTFeedBack> decodeFeedback(const json::Value& value) {
    json::Decoder d(value);
    LC::TBTFeedBack feedback{d.list("reasonCodes", &decodeFeedbackReasonCode)};
    return d.finish(std::move(feedback));
}

json::Decoded<LC::TurnByTurn> decodeTurnByTurn(const json::Value& value) {
    json::Decoder d(value);
    LC::TurnByTurn t;
    // No fallbacks are applied here: a missing value stays absent, so a reader can tell {"zoom":
    // 0}, which gives 0.0, from {}, which gives nothing.
    t.zoom = d.optional<double>("zoom");
    t.tilt = d.optional<double>("tilt");
    t.zoomInitial = d.optional<double>("zoomInitial");
    t.tiltInitial = d.optional<double>("tiltInitial");
    t.destinationCompleteMeters = d.optional<double>("destinationCompleteMeters");
    t.reroutingDeviationMeters = d.optional<double>("reroutingDeviationMeters");
    t.announcementDistanceMeters = d.optional<double>("announcementDistanceMeters");
    t.stepCompleteRangeMeters = d.optional<double>("stepCompleteRangeMeters");
    t.feedback = d.optional("feedback", &decodeFeedback);
    t.positionRecordingIntervalSec = d.optional<double>("positionRecordingIntervalSec");
    t.positionRecordingBatchIntervalSec = d.optional<double>("positionRecordingBatchIntervalSec");
    return d.finish(std::move(t));
}

json::Decoded<LC::Feature> decodeFeature(const json::Value& value) {
    json::Decoder d(value);
    LC::Feature f;
    // Every field of this record is optional, so an empty object still decodes to a present record
    // and counts as turn-by-turn being on. Unlike the three records below, it has a real decoder,
    // so a value of the wrong kind fails instead of switching the feature on.
    f.turnByTurn = d.optional("turnByTurn", &decodeTurnByTurn);
    f.parking = d.optional("parking", &anyValue<LC::Parking>);
    f.offersAndDiscounts = d.optional("offersAndDiscounts", &anyValue<LC::OffersAndDiscounts>);
    f.favourites = d.optional("favourites", &anyValue<LC::FavouriteFeature>);
    return d.finish(std::move(f));
}

// Writes `value` under `key` when it is present; a record through its own toJson.
template <class T>
void insertPresent(QJsonObject& object, const char* key, const std::optional<T>& value) {
    if (!value)
        return;
    // The choice has to be made at compile time, because toJson has no overload for the three
    // plain types and QJsonValue has no constructor for the records. Another plain type used in a
    // field must be added to this test, or the call falls into the toJson branch and does not
    // compile.
    if constexpr (std::is_same_v<T, double> || std::is_same_v<T, qint64> || std::is_same_v<T, QString>)
        object.insert(QLatin1String(key), *value);
    else
        object.insert(QLatin1String(key), toJson(*value));
}

QString text(const std::optional<double>& v) {
    return textualRepresentation(v);
}

} // namespace

json::Decoded<LaunchConfiguration> decodeLaunchConfiguration(const json::Value& value) {
    json::Decoder d(value);
    LaunchConfiguration c;
    // The one required key at this level; without the version gate the document fails as a whole,
    // even when the tuning values are fine.
    c.ios = d.required("ios", &decodeVersionGate);
    c.defaultZoomLevel = d.optional<double>("defaultZoomLevel");
    c.minimumPollingIntervalSec = d.optional<qint64>("minimumPollingIntervalSec");
    c.searchPaddingPercent = d.optional<double>("searchPaddingPercent");
    c.requeryPaddingTolerancePercent = d.optional<double>("requeryPaddingTolerancePercent");
    c.gpsUpdateIntervalSec = d.optional<double>("gpsUpdateIntervalSec");
    c.gpsUpdateDistanceMeters = d.optional<double>("gpsUpdateDistanceMeters");
    c.id = d.optional<QString>("id");
    c.features = d.optional("features", &decodeFeature);
    return d.finish(std::move(c));
}

json::Decoded<LaunchConfiguration> decodeLaunchConfiguration(const QByteArray& body) {
    auto document = json::Document::parse(body, json::Document::Scalars::Rejected);
    // A parse error is passed on unchanged, so malformed JSON and a document that does not fit
    // reach the caller through the same failure type.
    if (!document.ok())
        return json::Decoded<LaunchConfiguration>::failure(document.error());
    return decodeLaunchConfiguration(document.value().root());
}

// An empty object is read back by anyValue as a present record; null would be read back as absent
// and turn the feature off.
QJsonObject toJson(const LC::Parking&) {
    return {};
}

QJsonObject toJson(const LC::FavouriteFeature&) {
    return {};
}

QJsonObject toJson(const LC::OffersAndDiscounts&) {
    return {};
}

QJsonObject toJson(const LC::TBTFeedBack& feedback) {
    // No reasons give an empty array, not a missing key, since decodeFeedback requires the list.
    QJsonArray reasonCodes;
    for (const FeedbackReasonCode& reason : feedback.reasonCodes)
        reasonCodes.append(toJson(reason));
    return QJsonObject{{QStringLiteral("reasonCodes"), reasonCodes}};
}

QJsonObject toJson(const LC::TurnByTurn& turnByTurn) {
    QJsonObject object;
    insertPresent(object, "zoom", turnByTurn.zoom);
    insertPresent(object, "tilt", turnByTurn.tilt);
    insertPresent(object, "zoomInitial", turnByTurn.zoomInitial);
    insertPresent(object, "tiltInitial", turnByTurn.tiltInitial);
    insertPresent(object, "destinationCompleteMeters", turnByTurn.destinationCompleteMeters);
    insertPresent(object, "reroutingDeviationMeters", turnByTurn.reroutingDeviationMeters);
    insertPresent(object, "announcementDistanceMeters", turnByTurn.announcementDistanceMeters);
    insertPresent(object, "stepCompleteRangeMeters", turnByTurn.stepCompleteRangeMeters);
    insertPresent(object, "feedback", turnByTurn.feedback);
    insertPresent(object, "positionRecordingIntervalSec", turnByTurn.positionRecordingIntervalSec);
    insertPresent(object, "positionRecordingBatchIntervalSec", turnByTurn.positionRecordingBatchIntervalSec);
    return object;
}

QJsonObject toJson(const LC::Feature& features) {
    QJsonObject object;
    insertPresent(object, "turnByTurn", features.turnByTurn);
    insertPresent(object, "parking", features.parking);
    insertPresent(object, "offersAndDiscounts", features.offersAndDiscounts);
    insertPresent(object, "favourites", features.favourites);
    return object;
}

QJsonObject toJson(const LC::VersionGate& ios) {
    // These two are written even when empty because decodeVersionGate requires them; only
    // currentVersion may be left out.
    QJsonObject object{{QStringLiteral("minVersion"), ios.minVersion},
                       {QStringLiteral("denylist"), QJsonArray::fromStringList(ios.denylist)}};
    insertPresent(object, "currentVersion", ios.currentVersion);
    return object;
}

QJsonObject toJson(const LaunchConfiguration& configuration) {
    QJsonObject object{{QStringLiteral("ios"), toJson(configuration.ios)}};
    insertPresent(object, "defaultZoomLevel", configuration.defaultZoomLevel);
    insertPresent(object, "minimumPollingIntervalSec", configuration.minimumPollingIntervalSec);
    insertPresent(object, "searchPaddingPercent", configuration.searchPaddingPercent);
    insertPresent(object, "requeryPaddingTolerancePercent", configuration.requeryPaddingTolerancePercent);
    insertPresent(object, "gpsUpdateIntervalSec", configuration.gpsUpdateIntervalSec);
    insertPresent(object, "gpsUpdateDistanceMeters", configuration.gpsUpdateDistanceMeters);
    insertPresent(object, "id", configuration.id);
    insertPresent(object, "features", configuration.features);
    return object;
}

QString LaunchConfiguration::description() const {
    // The arg() overload with several texts replaces the markers in one pass, so a version text
    // that itself contains %2 is not expanded again.
    QString s = QStringLiteral(
                    "LaunchConfiguration(ios: VersionGate(currentVersion: %1, minVersion: %2, denylist: %3)")
                    .arg(textualRepresentation(ios.currentVersion), textualRepresentation(ios.minVersion),
                         textualRepresentation(ios.denylist));
    s += QStringLiteral(", defaultZoomLevel: ") + text(defaultZoomLevel);
    s += QStringLiteral(", minimumPollingIntervalSec: ") + textualRepresentation(minimumPollingIntervalSec);
    s += QStringLiteral(", searchPaddingPercent: ") + text(searchPaddingPercent);
    s += QStringLiteral(", requeryPaddingTolerancePercent: ") + text(requeryPaddingTolerancePercent);
    s += QStringLiteral(", gpsUpdateIntervalSec: ") + text(gpsUpdateIntervalSec);
    s += QStringLiteral(", gpsUpdateDistanceMeters: ") + text(gpsUpdateDistanceMeters);
    s += QStringLiteral(", id: ") + textualRepresentation(id);
    // Features are shown by name or nil, so the numbers inside turnByTurn do not appear in the
    // text. Absent features give "features: nil", while a present but empty record gives
    // "Feature(turnByTurn: nil, ...)".
    if (features) {
        s += QStringLiteral(
                 ", features: Feature(turnByTurn: %1, parking: %2, favourites: %3, offersAndDiscounts: %4)")
                 .arg(features->turnByTurn ? QStringLiteral("TurnByTurn") : QStringLiteral("nil"),
                      features->parking ? QStringLiteral("Parking") : QStringLiteral("nil"),
                      features->favourites ? QStringLiteral("FavouriteFeature") : QStringLiteral("nil"),
                      features->offersAndDiscounts ? QStringLiteral("OffersAndDiscounts")
                                                   : QStringLiteral("nil"));
    } else {
        s += QStringLiteral(", features: nil");
    }
    return s + QLatin1Char(')');
}

} // namespace orvel
