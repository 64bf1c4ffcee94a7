#pragma once

#include "app/common/AnalyticsConstants.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace orvel {

// What screens and stores call to report usage; AnalyticsManager implements it, tests fake it.
class AnalyticsUseCase {
public:
    virtual ~AnalyticsUseCase() = default;

    // An app event, without parameters.
    virtual void trackEvent(AnalyticsConstants::AppEvent event) = 0;
    // A named event with parameters, or with none at all (which is not the same as an empty map).
    virtual void trackEvent(AnalyticsConstants::NamedEvent event,
                            const std::optional<QVariantMap>& parameters) = 0;
    // A state (a screen view) with its data.
    virtual void trackState(const QString& stateName,
                            const std::optional<QMap<QString, QString>>& parameters) = 0;
    // A screen view: the screen's key as a state with empty data.
    virtual void trackScreen(AnalyticsConstants::ScreenName screen) = 0;

    // A named event with the optional "button_label" (text) and "number_of_routes_returned"
    // (integer) parameters; with neither, the event goes without a parameter map.
    void captureNamedEvent(AnalyticsConstants::NamedEvent event,
                           const std::optional<QString>& buttonLabel = {},
                           std::optional<qint64> routesReturnedCount = {}) {
        QVariantMap parameters;
        if (buttonLabel)
            parameters.insert(AnalyticsConstants::buttonLabelParameter, *buttonLabel);
        if (routesReturnedCount)
            parameters.insert(AnalyticsConstants::numberOfRoutesReturnedParameter, *routesReturnedCount);
        trackEvent(event, parameters.isEmpty() ? std::nullopt : std::optional<QVariantMap>(parameters));
    }
};

} // namespace orvel
