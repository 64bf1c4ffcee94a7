#pragma once

#include "NetworkPath.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/CurrentValueSubject.h"

namespace orvel::net {

namespace detail {
// The reports held by `subject`, without its empty start.
rx::AnyPublisher<NetworkPath> knownPaths(const rx::CurrentValueSubject<std::optional<NetworkPath>>& subject);
} // namespace detail

// Where path reports come from: the system's network-state service in the app, a hand-fed
// source in tests.
class NetworkPathSource {
public:
    virtual ~NetworkPathSource() = default;
    // Every path report on the main thread: the current path first (when known), then each change.
    virtual rx::AnyPublisher<NetworkPath> paths() = 0;
};

// A source fed by hand, for tests and for machines where no report can be trusted.
class ManualNetworkPathSource final : public NetworkPathSource {
public:
    ManualNetworkPathSource() = default;
    explicit ManualNetworkPathSource(NetworkPath initial) { m_path.send(initial); }

    // Reports a path (the same value again is a new report).
    void send(const NetworkPath& path) { m_path.send(path); }
    rx::AnyPublisher<NetworkPath> paths() override;

private:
    rx::CurrentValueSubject<std::optional<NetworkPath>> m_path{std::nullopt};
};

} // namespace orvel::net
