/*
 * Answers each guidance setting by asking a provider for a fresh set of values and putting a
 * default where one is missing. The object's own provider comes first, then the one installed for
 * the whole process, then an empty source. Nothing read is cached here, so two calls in a row can
 * differ when the provider's values change in between.
 */
#include "guidance/GuidanceSettings.h"

namespace orvel {

GuidanceSettings::GuidanceSettings(Provider provider)
    : m_provider(std::move(provider)) {}

// The lambda holds its own copy of the values, so later changes to the caller's struct don't reach
// these settings.
GuidanceSettings GuidanceSettings::fixed(GuidanceSettingsSource source) {
    return GuidanceSettings([source] { return source; });
}

namespace {

// A function-local static is built at its first use, so a default can be installed during static
// initialisation without depending on the order of the source files.
GuidanceSettings::Provider& installedDefault() {
    static GuidanceSettings::Provider provider;
    return provider;
}

} // namespace

void GuidanceSettings::installDefault(Provider provider) {
    installedDefault() = std::move(provider);
}

// The first provider found answers alone: gaps in what it returns are filled by the defaults, not
// by the installed provider.
GuidanceSettingsSource GuidanceSettings::source() const {
    if (m_provider)
        return m_provider();
    if (const Provider& provider = installedDefault())
        return provider();
    // Nothing installed (tests, tools): every value takes its default.
    return {};
}

// `member` selects one optional field, so a missing block and a missing key end in the same
// fallback. A present 0 is returned as it is: a configured tilt of 0 gives 0, not 45.
double GuidanceSettings::turnByTurnValue(std::optional<double> LaunchConfiguration::TurnByTurn::*member,
                                         double fallback) const {
    const GuidanceSettingsSource values = source();
    if (values.turnByTurn && (*values.turnByTurn.*member))
        return *(*values.turnByTurn.*member);
    return fallback;
}

double GuidanceSettings::gpsUpdateDistanceMeters() const {
    return source().gpsUpdateDistanceMeters.value_or(5.0);
}
double GuidanceSettings::defaultZoomLevel() const {
    return source().defaultZoomLevel;
}
// The fallback argument is evaluated first, so one call asks the provider twice, even when the key
// is present.
double GuidanceSettings::zoom() const {
    return turnByTurnValue(&LaunchConfiguration::TurnByTurn::zoom, defaultZoomLevel());
}
double GuidanceSettings::zoomInitial() const {
    return turnByTurnValue(&LaunchConfiguration::TurnByTurn::zoomInitial, defaultZoomLevel());
}
double GuidanceSettings::tilt() const {
    return turnByTurnValue(&LaunchConfiguration::TurnByTurn::tilt, 45);
}
double GuidanceSettings::tiltInitial() const {
    return turnByTurnValue(&LaunchConfiguration::TurnByTurn::tiltInitial, 45);
}
double GuidanceSettings::destinationCompleteMeters() const {
    return turnByTurnValue(&LaunchConfiguration::TurnByTurn::destinationCompleteMeters, 30);
}
double GuidanceSettings::reroutingDeviationMeters() const {
    return turnByTurnValue(&LaunchConfiguration::TurnByTurn::reroutingDeviationMeters, 30);
}
double GuidanceSettings::announcementDistanceMeters() const {
    return turnByTurnValue(&LaunchConfiguration::TurnByTurn::announcementDistanceMeters, 10);
}
double GuidanceSettings::stepCompletedDistanceMeters() const {
    return turnByTurnValue(&LaunchConfiguration::TurnByTurn::stepCompleteRangeMeters, 10);
}
double GuidanceSettings::positionRecordingIntervalSec() const {
    return turnByTurnValue(&LaunchConfiguration::TurnByTurn::positionRecordingIntervalSec, 15);
}
double GuidanceSettings::positionRecordingBatchIntervalSec() const {
    return turnByTurnValue(&LaunchConfiguration::TurnByTurn::positionRecordingBatchIntervalSec, 60);
}
std::vector<FeedbackReasonCode> GuidanceSettings::reasonCodes() const {
    const GuidanceSettingsSource values = source();
    if (values.turnByTurn && values.turnByTurn->feedback)
        return values.turnByTurn->feedback->reasonCodes;
    return {};
}

} // namespace orvel
