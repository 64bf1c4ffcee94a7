#pragma once

#include "platform/map/MapLocation.h"
#include "platform/reactive/AnyCancellable.h"

#include <memory>

namespace orvel {

class OrvelLocationManager;

// The map's location provider: feeds the map's puck and latest location from the app's one
// location service, so the whole app sees one position, and passes the map's permission and
// heading requests on to that service. Positions are forwarded synchronously, on the thread the
// service publishes on.
class MapSdkLocationManagerProxy final : public map::LocationProvider {
public:
    explicit MapSdkLocationManagerProxy(OrvelLocationManager& locationManager);
    ~MapSdkLocationManagerProxy() override;

    map::LocationProviderOptions locationProviderOptions() const override { return m_options; }
    void setLocationProviderOptions(const map::LocationProviderOptions& options) override {
        m_options = options;
    }
    map::LocationAuthorizationStatus authorizationStatus() const override;
    // Always full: the service gives us whatever accuracy the source has.
    map::AccuracyAuthorization accuracyAuthorization() const override {
        return map::AccuracyAuthorization::Full;
    }
    // The proxy reports no heading of its own.
    std::optional<double> heading() const override { return std::nullopt; }
    void setDelegate(map::LocationProviderDelegate* delegate) override { m_delegate = delegate; }
    // Not supported: the app never asks for it, so a call is a programming error (fatal hook).
    void requestAlwaysAuthorization() override;
    void requestWhenInUseAuthorization() override;
    void requestTemporaryFullAccuracyAuthorization(const QString& purposeKey) override;
    // Forwards the current position at once, then every new one; a second start replaces the
    // first subscription, so updates are never doubled.
    void startUpdatingLocation() override;
    void stopUpdatingLocation() override;
    map::HeadingOrientation headingOrientation() const override { return m_headingOrientation; }
    void setHeadingOrientation(map::HeadingOrientation orientation) override {
        m_headingOrientation = orientation;
    }
    void startUpdatingHeading() override;
    void stopUpdatingHeading() override;
    // Not supported, as requestAlwaysAuthorization().
    void dismissHeadingCalibrationDisplay() override;

    bool isUpdating() const { return static_cast<bool>(m_locationUpdateCancellable); }

private:
    map::LocationProviderOptions m_options;
    map::HeadingOrientation m_headingOrientation = map::HeadingOrientation::Portrait;
    map::LocationProviderDelegate* m_delegate = nullptr;
    OrvelLocationManager& m_locationManager;
    rx::AnyCancellable m_locationUpdateCancellable;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace orvel
