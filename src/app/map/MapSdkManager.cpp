/*
 * Keeps the map's access token in one process-wide string, written at launch and read back as the
 * default token.
 */
#include "MapSdkManager.h"

#include "app/common/DebugLog.h"
#include "app/common/EnvironmentSecrets.h"

namespace orvel {

namespace {
QString& storedToken() {
    static QString token;
    return token;
}
} // namespace

void MapSdkManager::initialise() {
    initialise(EnvironmentSecrets::MapSdkAccessToken);
}

void MapSdkManager::initialise(const QString& token) {
    // Returning here keeps a token stored earlier; an empty one never overwrites it.
    if (token.isEmpty()) {
        print(QStringLiteral("No Map SDK Access Token Found In Environment Variables"));
        return;
    }
    storedToken() = token;
}

QString MapSdkManager::defaultAccessToken() {
    return storedToken();
}

} // namespace orvel
