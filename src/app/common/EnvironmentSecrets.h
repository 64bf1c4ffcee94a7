#pragma once

#include <QString>

// The credentials the app needs for its backend and outside services, compiled in as plain
// constants written by the build (see CMakeLists.txt: ORVEL_SECRET_<NAME>). An empty value
// switches the service that needs it off, except the identity service's key, whose absence stops
// the process when that service is configured. Never print these.
namespace orvel::EnvironmentSecrets {

extern const QString MapSdkAccessToken;
extern const QString CrashReporterAccessToken;
extern const QString IdentityApiKey;
extern const QString OrvelClientId_Mobility;
extern const QString OrvelClientSecret_Mobility;
extern const QString OrvelClientId_Security;
extern const QString OrvelClientSecret_Security;
extern const QString ChatAppID;
extern const QString ChatSecret;
extern const QString StateAnalyticsAppID;
extern const QString AppEventAnalyticsAppID;

} // namespace orvel::EnvironmentSecrets
