#pragma once

#include "app/backend/FeedbackReasonCode.h"
#include "platform/json/DecodeError.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvel {

namespace json {
class Value;
}

// The remote configuration the backend serves once per launch: the version gate, tuning values
// and the feature switches. Read only through LaunchConfigurationStore.
struct LaunchConfiguration {
    struct VersionGate {
        std::optional<QString> currentVersion;
        QString minVersion;   // required
        QStringList denylist; // required; "version.build" entries
    };
    struct TBTFeedBack {
        std::vector<FeedbackReasonCode> reasonCodes; // required
        friend bool operator==(const TBTFeedBack&, const TBTFeedBack&) = default;
    };
    struct TurnByTurn {
        std::optional<double> zoom;
        std::optional<double> tilt;
        std::optional<double> zoomInitial;
        std::optional<double> tiltInitial;
        std::optional<double> destinationCompleteMeters;
        std::optional<double> reroutingDeviationMeters;
        std::optional<double> announcementDistanceMeters;
        std::optional<double> stepCompleteRangeMeters;
        std::optional<TBTFeedBack> feedback;
        std::optional<double> positionRecordingIntervalSec;
        std::optional<double> positionRecordingBatchIntervalSec;
        friend bool operator==(const TurnByTurn&, const TurnByTurn&) = default;
    };
    // Present switches a feature on; the value itself is never read (false included).
    struct Parking {};
    struct FavouriteFeature {};
    struct OffersAndDiscounts {};
    struct Feature {
        std::optional<TurnByTurn> turnByTurn;
        std::optional<Parking> parking;
        std::optional<FavouriteFeature> favourites;
        std::optional<OffersAndDiscounts> offersAndDiscounts;
    };

    VersionGate ios; // under the wire key "ios"
    std::optional<double> defaultZoomLevel;
    std::optional<qint64> minimumPollingIntervalSec; // integral numbers only (45 and 45.0, not 45.5)
    std::optional<double> searchPaddingPercent;
    std::optional<double> requeryPaddingTolerancePercent;
    std::optional<double> gpsUpdateIntervalSec;
    std::optional<double> gpsUpdateDistanceMeters;
    std::optional<QString> id;
    std::optional<Feature> features;

    // A debug text of the whole document.
    QString description() const;
};

// Reads the document. Unknown keys are ignored; an absent or null optional key leaves its field
// absent; a missing or null required key, or a present value of the wrong kind, fails the whole
// document (the empty feature records accept any non-null value).
json::Decoded<LaunchConfiguration> decodeLaunchConfiguration(const QByteArray& body);
json::Decoded<LaunchConfiguration> decodeLaunchConfiguration(const json::Value& value);

// The document written with the keys it is read from: absent optional fields are left out and the
// empty feature records are written as empty objects. Nothing in the app sends a configuration.
QJsonObject toJson(const LaunchConfiguration& configuration);
QJsonObject toJson(const LaunchConfiguration::VersionGate& ios);
QJsonObject toJson(const LaunchConfiguration::Feature& features);
QJsonObject toJson(const LaunchConfiguration::TurnByTurn& turnByTurn);
QJsonObject toJson(const LaunchConfiguration::TBTFeedBack& feedback);
QJsonObject toJson(const LaunchConfiguration::Parking& parking);
QJsonObject toJson(const LaunchConfiguration::FavouriteFeature& favourites);
QJsonObject toJson(const LaunchConfiguration::OffersAndDiscounts& offersAndDiscounts);

} // namespace orvel
