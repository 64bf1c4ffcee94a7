#pragma once
// An analytics service for tests that records what the code under test logs: named events with
// their parameters (also as raw names) and screen states.

#include "app/common/AnalyticsConstants.h"
#include "app/common/AnalyticsUseCase.h"

#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace orvel::test {

class RecordingAnalytics final : public AnalyticsUseCase {
public:
    void trackEvent(AnalyticsConstants::AppEvent) override {}
    void trackEvent(AnalyticsConstants::NamedEvent event,
                    const std::optional<QVariantMap>& parameters) override {
        events.push_back({event, parameters});
        named.append(toRaw(event));
    }
    void trackState(const QString& name, const std::optional<QMap<QString, QString>>&) override {
        states.append(name);
    }
    void trackScreen(AnalyticsConstants::ScreenName) override {}

    std::vector<std::pair<AnalyticsConstants::NamedEvent, std::optional<QVariantMap>>> events;
    QStringList named;
    QStringList states;
};

} // namespace orvel::test
