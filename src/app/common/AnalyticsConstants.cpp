/*
 * Translates the analytics enums into the text that is sent, and event names back into enums. The
 * tables expand from the same macro lists as the enums, so an enumerator's number is its index in
 * its table, and lookups in both directions rest on that.
 */
#include "app/common/AnalyticsConstants.h"

#include <array>

namespace orvel::AnalyticsConstants {
namespace {

#define ORVEL_ANALYTICS_SCREEN_KEY(name, key) QLatin1String(key),
#define ORVEL_ANALYTICS_RAW(name) QLatin1String(#name),
const std::array screenKeys{ORVEL_ANALYTICS_SCREENS(ORVEL_ANALYTICS_SCREEN_KEY)};
const std::array namedEventNames{ORVEL_ANALYTICS_NAMED_EVENTS(ORVEL_ANALYTICS_RAW)};
const std::array appEventNames{ORVEL_ANALYTICS_APP_EVENTS(ORVEL_ANALYTICS_RAW)};
#undef ORVEL_ANALYTICS_SCREEN_KEY
#undef ORVEL_ANALYTICS_RAW

template <class Enum, std::size_t N>
std::optional<Enum> fromRaw(const std::array<QLatin1String, N>& names, const QString& raw) {
    // The match is exact and case-sensitive; the index found is the enumerator's number.
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == raw)
            return static_cast<Enum>(i);
    }
    return std::nullopt;
}

template <std::size_t N>
QString nameAt(const std::array<QLatin1String, N>& names, std::size_t index) {
    // A number outside the enum, possible through a cast, gives a null string instead of a read
    // past the table.
    return index < N ? QString(names[index]) : QString();
}

} // namespace

QString value(ScreenName screen) {
    return nameAt(screenKeys, static_cast<std::size_t>(screen));
}

QString toRaw(NamedEvent event) {
    return nameAt(namedEventNames, static_cast<std::size_t>(event));
}

QString toRaw(AppEvent event) {
    return nameAt(appEventNames, static_cast<std::size_t>(event));
}

std::optional<NamedEvent> namedEventFromRaw(const QString& raw) {
    return fromRaw<NamedEvent>(namedEventNames, raw);
}

std::optional<AppEvent> appEventFromRaw(const QString& raw) {
    return fromRaw<AppEvent>(appEventNames, raw);
}

} // namespace orvel::AnalyticsConstants
