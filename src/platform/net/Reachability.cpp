/*
 * Feeds one source's reports into a subject that remembers the latest, and manages the
 * process-wide instance. A test's replacement takes precedence over the lazily built default,
 * which stays untouched meanwhile.
 */
#include "Reachability.h"

#include "QtNetworkPathSource.h"

#include <QCoreApplication>

namespace orvel::net {

Reachability::Reachability(std::unique_ptr<NetworkPathSource> source)
    : m_source(source ? std::move(source) : std::make_unique<QtNetworkPathSource>()) {
    // The sink captures the subject and not `this`, so forwarding a report never goes through the
    // Reachability object.
    m_subscription =
        m_source->paths().sink([subject = m_path](const NetworkPath& path) { subject.send(path); });
}

Reachability::~Reachability() = default;

rx::AnyPublisher<NetworkPath> Reachability::pathUpdates() const {
    return detail::knownPaths(m_path);
}

namespace {
Reachability* g_sharedReachability = nullptr;

std::unique_ptr<Reachability>& defaultReachability() {
    static std::unique_ptr<Reachability> reachability;
    return reachability;
}
} // namespace

Reachability& Reachability::sharedInstance() {
    if (g_sharedReachability)
        return *g_sharedReachability;
    auto& reachability = defaultReachability();
    if (!reachability) {
        reachability = std::make_unique<Reachability>();
        // Destroys the default while QCoreApplication is shutting down, ahead of static
        // destruction, when Qt services may already be gone.
        qAddPostRoutine([] { defaultReachability().reset(); });
    }
    return *reachability;
}

void Reachability::setSharedInstanceForTesting(Reachability* reachability) {
    g_sharedReachability = reachability;
}

} // namespace orvel::net
