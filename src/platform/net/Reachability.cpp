#include "Reachability.h"

#include "QtNetworkPathSource.h"

#include <QCoreApplication>

namespace orvel::net {

Reachability::Reachability(std::unique_ptr<NetworkPathSource> source)
    : m_source(source ? std::move(source) : std::make_unique<QtNetworkPathSource>()) {
    m_subscription =
        m_source->paths().sink([subject = m_path](const NetworkPath& path) { subject.send(path); });
}

Reachability::~Reachability() = default;

rx::AnyPublisher<NetworkPath> Reachability::pathUpdates() const {
    return detail::knownPaths(m_path);
}

namespace {
Reachability* g_sharedOverride = nullptr;

std::unique_ptr<Reachability>& defaultReachability() {
    static std::unique_ptr<Reachability> reachability;
    return reachability;
}
} // namespace

Reachability& Reachability::sharedInstance() {
    if (g_sharedOverride)
        return *g_sharedOverride;
    auto& reachability = defaultReachability();
    if (!reachability) {
        reachability = std::make_unique<Reachability>();
        qAddPostRoutine([] { defaultReachability().reset(); });
    }
    return *reachability;
}

void Reachability::setSharedInstanceForTesting(Reachability* reachability) {
    g_sharedOverride = reachability;
}

} // namespace orvel::net
