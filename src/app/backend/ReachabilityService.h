#pragma once

#include "platform/net/NetworkPath.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/Published.h"

#include <QObject>

#include <optional>

namespace orvel {

namespace net {
class Reachability;
}

// The kind of interface the network path uses.
enum class NetworkType { wifi, cellular, loopBack, wired, other };

// Whether the network can be used, for the banner store: the last path, availability and the
// interface in use. Every report is published, also when it repeats the previous value. Before
// the first report all three are absent (not known yet). Main thread.
class ReachabilityService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isNetworkAvailableKnown READ isNetworkAvailableKnown NOTIFY isNetworkAvailableChanged)
    Q_PROPERTY(bool isNetworkAvailable READ isNetworkAvailableValue NOTIFY isNetworkAvailableChanged)

public:
    explicit ReachabilityService(net::Reachability& reachability, QObject* parent = nullptr);
    ~ReachabilityService() override;

    static ReachabilityService& sharedInstance();
    static void setSharedInstanceForTesting(ReachabilityService* service);

    rx::Published<std::optional<net::NetworkPath>> reachabilityInfos;
    rx::Published<std::optional<bool>> isNetworkAvailable;
    rx::Published<std::optional<NetworkType>> typeOfCurrentConnection;

    bool isNetworkAvailableKnown() const { return isNetworkAvailable.get().has_value(); }
    bool isNetworkAvailableValue() const { return isNetworkAvailable.get().value_or(true); }

Q_SIGNALS:
    void isNetworkAvailableChanged();

private:
    void update(const net::NetworkPath& path);

    rx::AnyCancellable m_subscription;
};

} // namespace orvel
