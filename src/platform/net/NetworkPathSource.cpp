/*
 * Gives path enums their fixed text and turns a subject that may still be empty into a stream of
 * real paths. ManualNetworkPathSource and Reachability both publish through knownPaths().
 */
#include "NetworkPathSource.h"

#include "platform/reactive/Reactive.h"

namespace orvel::net {

const char* toRaw(PathStatus status) {
    switch (status) {
    case PathStatus::satisfied:
        return "satisfied";
    case PathStatus::unsatisfied:
        return "unsatisfied";
    case PathStatus::requiresConnection:
        return "requiresConnection";
    }
    // Reached only by a value outside the enumerators. Having no default label lets the compiler
    // warn about a case left out.
    return "unsatisfied";
}

const char* toRaw(UnsatisfiedReason reason) {
    switch (reason) {
    case UnsatisfiedReason::notAvailable:
        return "notAvailable";
    case UnsatisfiedReason::cellularDenied:
        return "cellularDenied";
    case UnsatisfiedReason::wifiDenied:
        return "wifiDenied";
    case UnsatisfiedReason::localNetworkDenied:
        return "localNetworkDenied";
    case UnsatisfiedReason::other:
        // This text differs from the enumerator's name, unlike InterfaceType::other, which gives
        // "other".
        return "default";
    }
    return "default";
}

const char* toRaw(InterfaceType type) {
    switch (type) {
    case InterfaceType::wifi:
        return "wifi";
    case InterfaceType::cellular:
        return "cellular";
    case InterfaceType::wired:
        return "wired";
    case InterfaceType::other:
        return "other";
    }
    return "other";
}

rx::AnyPublisher<NetworkPath>
detail::knownPaths(const rx::CurrentValueSubject<std::optional<NetworkPath>>& subject) {
    // An empty optional is dropped, so a subscriber arriving before the first report receives
    // nothing until one is sent.
    return subject.compactMap([](const std::optional<NetworkPath>& path) { return path; });
}

rx::AnyPublisher<NetworkPath> ManualNetworkPathSource::paths() {
    return detail::knownPaths(m_path);
}

} // namespace orvel::net
