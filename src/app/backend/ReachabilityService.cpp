/*
 * Turns the platform's network path reports into three published values and a Qt signal. The
 * constructor subscribes to the reports, and each one runs through update(), which stores the
 * path, then the availability, then the kind of interface. Observers of availability therefore
 * already see the new path, but still the previous kind.
 */
#include "app/backend/ReachabilityService.h"

#include "app/common/DebugLog.h"
#include "platform/net/Reachability.h"
#include "platform/reactive/WeakOwner.h"

namespace orvel {

namespace {
// A borrowed pointer: whoever sets it keeps the object alive and resets it to null before
// destroying it.
ReachabilityService*& sharedReachabilityServiceOverride() {
    static ReachabilityService* service = nullptr;
    return service;
}

// NetworkType::loopBack is never produced here.
NetworkType networkType(net::InterfaceType type) {
    switch (type) {
    case net::InterfaceType::wifi:
        return NetworkType::wifi;
    case net::InterfaceType::cellular:
        return NetworkType::cellular;
    case net::InterfaceType::wired:
        return NetworkType::wired;
    case net::InterfaceType::other:
        return NetworkType::other;
    }
    return NetworkType::other;
}
} // namespace

ReachabilityService::ReachabilityService(net::Reachability& reachability, QObject* parent)
    : QObject(parent) {
    // Connected before the subscription, so that a report delivered while subscribing is signalled
    // too.
    isNetworkAvailable.setNotify([this] { Q_EMIT isNetworkAvailableChanged(); });
    m_subscription = reachability.pathUpdates().sink(
        rx::weakly(this, [](ReachabilityService& self, const net::NetworkPath& path) { self.update(path); }));
}

ReachabilityService::~ReachabilityService() = default;

// The override is checked on each call, and the real service is built only when it is first needed
// without one.
ReachabilityService& ReachabilityService::sharedInstance() {
    if (ReachabilityService* service = sharedReachabilityServiceOverride())
        return *service;
    static ReachabilityService service(net::Reachability::sharedInstance());
    return service;
}

void ReachabilityService::setSharedInstanceForTesting(ReachabilityService* service) {
    sharedReachabilityServiceOverride() = service;
}

void ReachabilityService::update(const net::NetworkPath& path) {
    reachabilityInfos = path;
    switch (path.status) {
    case net::PathStatus::satisfied:
        print("ReachabilityService: satisfied");
        isNetworkAvailable = true;
        break;
    case net::PathStatus::unsatisfied:
        print("ReachabilityService: unsatisfied");
        if (path.unsatisfiedReason)
            print(QStringLiteral("ReachabilityService: unsatisfiedReason: ") +
                  QLatin1String(net::toRaw(*path.unsatisfiedReason)));
        isNetworkAvailable = false;
        break;
    // Counts as unavailable, since no connection exists yet.
    case net::PathStatus::requiresConnection:
        print("ReachabilityService: requiresConnection");
        isNetworkAvailable = false;
        break;
    }
    // A path without an interface (all networks gone) keeps the last known kind.
    if (path.interfaceType)
        typeOfCurrentConnection = networkType(*path.interfaceType);
}

} // namespace orvel

#include "moc_ReachabilityService.cpp"
