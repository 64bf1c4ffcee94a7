#pragma once

#include <optional>

namespace orvel::net {

// Whether the network can be used right now.
enum class PathStatus {
    satisfied,          // connections can be made
    unsatisfied,        // no usable network
    requiresConnection, // usable once a connection is brought up (on demand)
};

// Why a path is unusable.
enum class UnsatisfiedReason {
    notAvailable,       // no network is up
    cellularDenied,     // mobile data is switched off for this app
    wifiDenied,         // wireless networks are switched off for this app
    localNetworkDenied, // the local network is off limits for this app
    other,
};

// The kind of interface a path goes through.
enum class InterfaceType { wifi, cellular, wired, other };

// One report of the network path: its status and the interface it uses, if any.
struct NetworkPath {
    PathStatus status = PathStatus::satisfied;
    // Empty when the path uses no interface (all networks gone).
    std::optional<InterfaceType> interfaceType;
    // Why an unsatisfied path is unusable, where the source tells.
    std::optional<UnsatisfiedReason> unsatisfiedReason;

    friend bool operator==(const NetworkPath&, const NetworkPath&) = default;
};

const char* toRaw(PathStatus status);
const char* toRaw(InterfaceType type);
const char* toRaw(UnsatisfiedReason reason);

} // namespace orvel::net
