#pragma once

#include "NetworkPathSource.h"

#include <memory>

namespace orvel::net {

// Watches the network path for the whole process: the last report, and a publisher of every
// report. Reports arrive on the main thread; each one is published, even when it equals the one
// before (a Wi-Fi to cellular switch may keep the status and change only the interface).
class Reachability {
public:
    // Takes its reports from `source` (the system's service when null).
    explicit Reachability(std::unique_ptr<NetworkPathSource> source = nullptr);
    ~Reachability();
    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    // The last report; empty before the first, which readers take as "not known yet".
    std::optional<NetworkPath> currentPath() const { return m_path.value(); }
    // The last report first (when there is one), then every later one.
    rx::AnyPublisher<NetworkPath> pathUpdates() const;

    static Reachability& sharedInstance();
    // Replaces the shared instance (not owned; nullptr returns to the default one).
    static void setSharedInstanceForTesting(Reachability* reachability);

private:
    std::unique_ptr<NetworkPathSource> m_source;
    rx::CurrentValueSubject<std::optional<NetworkPath>> m_path{std::nullopt};
    rx::AnyCancellable m_subscription;
};

} // namespace orvel::net
