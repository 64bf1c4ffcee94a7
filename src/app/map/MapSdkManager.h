#pragma once

#include <QString>

namespace orvel {

// Hands the map its access token once, at launch. Our own map item loads its styles from the
// backend without one; the token is kept as the map's default resource option for styles hosted
// where one is needed.
class MapSdkManager {
public:
    // Stores EnvironmentSecrets::MapSdkAccessToken; an empty token only writes a debug line.
    static void initialise();
    // The same with a given token (the launch path passes the compiled-in one).
    static void initialise(const QString& token);
    // The token stored by the last initialise(), empty before.
    static QString defaultAccessToken();
};

} // namespace orvel
