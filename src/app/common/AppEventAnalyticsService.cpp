/*
 * Keeps the app-event service's settings for the process, together with a record of the setup
 * calls in the order they were made; AppEventAnalyticsClient's constructor triggers the setup
 * through initialiseSDK.
 */
#include "app/common/AppEventAnalyticsService.h"

#include "app/common/AnalyticsClients.h"

namespace orvel {

AppEventAnalyticsService& AppEventAnalyticsService::sharedInstance() {
    static AppEventAnalyticsService service;
    return service;
}

void AppEventAnalyticsService::initialiseSDK(const AppEventAnalyticsConfiguration& configuration) {
    // The id (and the suffix made from it) stay here: the record never shows them.
    m_appID = configuration.appID;
    m_calls.record(QStringLiteral("setAppID"));
    m_displayName = configuration.appName;
    m_calls.record(QStringLiteral("setDisplayName ") + configuration.appName);
    m_urlSchemeSuffix = configuration.urlScheme;
    m_calls.record(QStringLiteral("setURLSchemeSuffix"));
    m_initialised = true;
    m_calls.record(QStringLiteral("initialize"));
}

// Clears the record as well as the settings, so a following initialiseSDK isn't mixed with calls
// from an earlier test.
void AppEventAnalyticsService::resetForTesting() {
    m_initialised = false;
    m_appID.clear();
    m_displayName.clear();
    m_urlSchemeSuffix.clear();
    m_calls.clear();
}

} // namespace orvel
