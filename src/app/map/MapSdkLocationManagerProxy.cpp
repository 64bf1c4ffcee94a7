/*
 * Adapts the app's location service to the provider interface the map calls. Starting updates
 * subscribes to the service's position stream and turns each value into a delegate call, while
 * permission and heading calls go straight through to the service. One cancellable holds the
 * subscription: a new start replaces it, and both stop and the destructor cancel it.
 */
#include "MapSdkLocationManagerProxy.h"

#include "app/common/OrvelLocationManager.h"
#include "platform/foundation/FatalError.h"

namespace orvel {

MapSdkLocationManagerProxy::MapSdkLocationManagerProxy(OrvelLocationManager& locationManager)
    : m_locationManager(locationManager) {}

MapSdkLocationManagerProxy::~MapSdkLocationManagerProxy() {
    m_locationUpdateCancellable.cancel();
}

map::LocationAuthorizationStatus MapSdkLocationManagerProxy::authorizationStatus() const {
    switch (m_locationManager.authorizationStatus()) {
    case AuthorizationStatus::NotDetermined:
        return map::LocationAuthorizationStatus::NotDetermined;
    case AuthorizationStatus::Restricted:
        return map::LocationAuthorizationStatus::Restricted;
    case AuthorizationStatus::Denied:
        return map::LocationAuthorizationStatus::Denied;
    case AuthorizationStatus::AuthorizedAlways:
        return map::LocationAuthorizationStatus::AuthorizedAlways;
    case AuthorizationStatus::AuthorizedWhenInUse:
        return map::LocationAuthorizationStatus::AuthorizedWhenInUse;
    }
    // Reached only for a value outside the listed cases. With no default label, the compiler can
    // still warn when an enumerator is added and not mapped.
    return map::LocationAuthorizationStatus::NotDetermined;
}

void MapSdkLocationManagerProxy::requestAlwaysAuthorization() {
    fatalError(QStringLiteral("Not supported"));
}

void MapSdkLocationManagerProxy::requestWhenInUseAuthorization() {
    m_locationManager.requestPermissions();
}

void MapSdkLocationManagerProxy::requestTemporaryFullAccuracyAuthorization(const QString& purposeKey) {
    m_locationManager.requestTemporaryFullAccuracyAuthorization(purposeKey);
}

void MapSdkLocationManagerProxy::startUpdatingLocation() {
    // The old sink has to be gone before sink() below runs, because the new one receives the
    // current position during that call.
    m_locationUpdateCancellable.cancel();
    // The proxy owns the only strong reference to this token, so it expires with the proxy and a
    // late call returns before it touches this.
    std::weak_ptr<int> alive = m_alive;
    m_locationUpdateCancellable =
        m_locationManager.usersLocation().sink([this, alive](const std::optional<Coordinate>& position) {
            if (alive.expired())
                return;
            if (position) {
                if (!m_delegate)
                    return;
                map::Location location;
                location.coordinate = {position->latitude, position->longitude};
                m_delegate->locationProviderDidUpdateLocations({location});
                return;
            }
            // Without a position the delegate first gets an empty list, then the service's error
            // if there is one. m_delegate is read again for the second call, so a delegate that
            // unsets itself during the first is not called again.
            if (m_delegate)
                m_delegate->locationProviderDidUpdateLocations({});
            if (const auto& error = m_locationManager.lastError(); error && m_delegate)
                m_delegate->locationProviderDidFailWithError(error->message);
        });
}

void MapSdkLocationManagerProxy::stopUpdatingLocation() {
    m_locationUpdateCancellable.cancel();
}

void MapSdkLocationManagerProxy::startUpdatingHeading() {
    m_locationManager.startUpdateHeading();
}

void MapSdkLocationManagerProxy::stopUpdatingHeading() {
    m_locationManager.stopUpdateHeading();
}

void MapSdkLocationManagerProxy::dismissHeadingCalibrationDisplay() {
    fatalError(QStringLiteral("Not supported"));
}

} // namespace orvel
