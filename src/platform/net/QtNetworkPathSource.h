#pragma once

#include "NetworkPathSource.h"

#include <QNetworkInformation>

namespace orvel::net {

// Path reports from QNetworkInformation, the desktop's network-state service.
//
// The best backend that loads is used (NetworkManager over the system bus where there is one,
// else glib, which says online whenever a default route exists). Where no backend loads at all,
// the path is reported satisfied, once: without a backend nothing can be known, and saying
// "unsatisfied" would raise a permanent no-network banner on a machine whose network may work
// perfectly well; requests still report their own failures.
class QtNetworkPathSource final : public NetworkPathSource {
public:
    QtNetworkPathSource();
    rx::AnyPublisher<NetworkPath> paths() override;

    // The report for a state of the service. Online and site-only networks are satisfied (a
    // network without internet access is still a path), so is an unknown
    // state; local-only and disconnected are unsatisfied and use no interface.
    static NetworkPath pathFor(QNetworkInformation::Reachability reachability,
                               QNetworkInformation::TransportMedium medium);
    // The report where no backend could be loaded.
    static NetworkPath pathWithoutBackend() { return {PathStatus::satisfied, InterfaceType::other}; }

private:
    QNetworkInformation* m_information = nullptr;
};

} // namespace orvel::net
