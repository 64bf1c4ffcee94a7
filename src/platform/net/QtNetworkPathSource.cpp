/*
 * Translates the state of Qt's network service into path reports. The constructor finds or loads
 * the service, and each subscription to paths() sends the present state, then listens for changes
 * until its token is cancelled. Without a service a subscriber gets the one fallback report.
 */
#include "QtNetworkPathSource.h"

#include "platform/reactive/Reactive.h"

#include <QObject>
#include <QPointer>

namespace orvel::net {

QtNetworkPathSource::QtNetworkPathSource() {
    // instance() is null until some backend has been loaded, so one already loaded elsewhere in
    // the process is reused.
    m_information = QNetworkInformation::instance();
    if (!m_information && QNetworkInformation::loadDefaultBackend())
        m_information = QNetworkInformation::instance();
}

NetworkPath QtNetworkPathSource::pathFor(QNetworkInformation::Reachability reachability,
                                         QNetworkInformation::TransportMedium medium) {
    using R = QNetworkInformation::Reachability;
    using M = QNetworkInformation::TransportMedium;
    // The desktop never denies one application a network: an unusable path is one where no
    // network reaching beyond this machine is up.
    if (reachability == R::Disconnected || reachability == R::Local)
        return {PathStatus::unsatisfied, std::nullopt, UnsatisfiedReason::notAvailable};
    // Unknown reachability also gets here and counts as satisfied; Site with Ethernet, for
    // example, gives satisfied over wired.
    switch (medium) {
    case M::WiFi:
        return {PathStatus::satisfied, InterfaceType::wifi};
    case M::Cellular:
        return {PathStatus::satisfied, InterfaceType::cellular};
    case M::Ethernet:
        return {PathStatus::satisfied, InterfaceType::wired};
    case M::Bluetooth:
    case M::Unknown:
        return {PathStatus::satisfied, InterfaceType::other};
    }
    return {PathStatus::satisfied, InterfaceType::other};
}

rx::AnyPublisher<NetworkPath> QtNetworkPathSource::paths() {
    // The closure holds this guarded pointer and not the source itself; it turns null if the
    // service is destroyed first.
    QPointer<QNetworkInformation> information = m_information;
    return rx::AnyPublisher<NetworkPath>::create([information](rx::Subscriber<NetworkPath> subscriber) {
        if (!information) {
            subscriber.send(pathWithoutBackend());
            return rx::AnyCancellable();
        }
        auto report = [information, subscriber] {
            if (information)
                subscriber.send(pathFor(information->reachability(), information->transportMedium()));
        };
        report();
        // One report per change of the service's state, as the path monitor reports each path.
        auto* context = new QObject;
        // Both signals run the same report, which reads the whole state afresh, so a change of
        // both properties can produce two reports.
        QObject::connect(information, &QNetworkInformation::reachabilityChanged, context, report);
        QObject::connect(information, &QNetworkInformation::transportMediumChanged, context, report);
        // The token owns the context object; deleting it severs both connections, and nothing else
        // frees it.
        return rx::AnyCancellable([context] { delete context; });
    });
}

} // namespace orvel::net
