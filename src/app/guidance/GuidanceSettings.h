#pragma once

#include "app/backend/LaunchConfiguration.h"

#include <functional>
#include <optional>

namespace orvel {

// The launch-configuration values guidance reads, each with its own default when the
// configuration, the turn-by-turn block or the key is missing. Read afresh at every use.
struct GuidanceSettingsSource {
    std::optional<LaunchConfiguration::TurnByTurn> turnByTurn;
    std::optional<double> gpsUpdateDistanceMeters;
    double defaultZoomLevel = 14.0;
};

class GuidanceSettings {
public:
    using Provider = std::function<GuidanceSettingsSource()>;

    // An empty provider: the installed default (see installDefault()).
    GuidanceSettings(Provider provider = {}); // NOLINT: implicit, so Services can leave it out
    // Fixed values (tests, replays).
    static GuidanceSettings fixed(GuidanceSettingsSource source);
    // What an empty provider reads; the app installs the launch configuration at start. With
    // nothing installed every value takes its default, so tests never reach the backend client
    // through guidance by accident.
    static void installDefault(Provider provider);

    double gpsUpdateDistanceMeters() const;           // 5
    double defaultZoomLevel() const;                  // 14
    double zoom() const;                              // "zoom", else the default zoom level
    double zoomInitial() const;                       // "zoomInitial", else the default zoom level
    double tilt() const;                              // 45
    double tiltInitial() const;                       // 45
    double destinationCompleteMeters() const;         // 30
    double reroutingDeviationMeters() const;          // 30
    double announcementDistanceMeters() const;        // 10
    double stepCompletedDistanceMeters() const;       // "stepCompleteRangeMeters", 10
    double positionRecordingIntervalSec() const;      // 15
    double positionRecordingBatchIntervalSec() const; // 60
    std::vector<FeedbackReasonCode> reasonCodes() const;

private:
    GuidanceSettingsSource source() const;
    double turnByTurnValue(std::optional<double> LaunchConfiguration::TurnByTurn::*member,
                           double fallback) const;

    Provider m_provider;
};

} // namespace orvel
