#pragma once

#include "app/common/UserLocationDataSource.h"
#include "platform/location/LocationManager.h"
#include "platform/location/LocationSourceChoice.h"

#include <memory>
#include <optional>

namespace orvel {

class AnalyticsUseCase;

// The app's one shared source of the traveller's position. It publishes the newest fix of the
// device location manager as a Coordinate with the speed in km/h, keeps the last location error
// and the device heading, and asks for permission on behalf of the map.
// Positions flow from the first authorised status report on; a failure or any status other than
// authorised publishes absent. Every authorised report restarts updates and logs
// "location_services_on"; every other one logs "location_services_off".
class OrvelLocationManager final : public UserLocationDataSource, private LocationManagerDelegate {
public:
    // `analytics` (not owned) receives the on/off events; nullptr means the shared analytics of
    // the moment of each event.
    explicit OrvelLocationManager(std::unique_ptr<LocationManager> coreLocationManager,
                                  AnalyticsUseCase* analytics = nullptr);
    ~OrvelLocationManager() override;

    // The installed instance, or one created on first use over the source that
    // defaultSourceChoice() names, on the main loop and the process's authorisation.
    static OrvelLocationManager& sharedInstance();
    // Installs `manager` (not owned; nullptr goes back to the default) and returns the previous one.
    static OrvelLocationManager* setSharedInstanceForTesting(OrvelLocationManager* manager);
    // Where the default instance is placed when nothing else is chosen: the composition root
    // passes the region's centre when the app talks to the sample backend. Takes effect only
    // before the first use of sharedInstance().
    static void setDefaultFixedPosition(std::optional<GeoCoordinate> centre);
    // $ORVEL_LOCATION when it names a source (a bad value is reported and ignored), else a fixed
    // position at `fixedPosition` when given, else the desktop's location service.
    static LocationSourceChoice sourceChoice(std::optional<GeoCoordinate> fixedPosition);

    const rx::CurrentValueSubject<std::optional<Coordinate>>& usersLocation() const override {
        return m_usersLocation;
    }
    bool hasLocationPermissions() const override;

    AuthorizationStatus authorizationStatus() const { return m_coreLocationManager->authorizationStatus(); }
    const std::optional<LocationError>& lastError() const { return m_lastError; }
    // Degrees; -1 until a valid heading arrived.
    double userHeading() const { return m_userHeading; }
    LocationManager& coreLocationManager() const { return *m_coreLocationManager; }

    // Clears the last error, then asks for permission while the app is in use.
    void requestPermissions();
    void startUpdateHeading() { m_coreLocationManager->startUpdatingHeading(); }
    void stopUpdateHeading() { m_coreLocationManager->stopUpdatingHeading(); }
    void requestTemporaryFullAccuracyAuthorization(const QString& purposeKey) {
        m_coreLocationManager->requestTemporaryFullAccuracyAuthorization(purposeKey);
    }

    // What the device location manager reports (public, so the rules can be checked directly).
    void locationManagerDidUpdateLocations(LocationManager& manager,
                                           std::span<const Location> locations) override;
    void locationManagerDidFail(LocationManager& manager, const LocationError& error) override;
    void locationManagerDidChangeAuthorization(LocationManager& manager, AuthorizationStatus status) override;
    void locationManagerDidUpdateHeading(LocationManager& manager, const Heading& heading) override;
    // Always: a calibration panel may show whenever the heading needs it.
    bool locationManagerShouldDisplayHeadingCalibration(LocationManager&) override { return true; }

    // The Coordinate published for a fix: its position and accuracy, the speed in km/h (an
    // invalid speed of -1 m/s gives -3.6).
    static Coordinate coordinate(const Location& location);

private:
    AnalyticsUseCase& analytics() const;

    rx::CurrentValueSubject<std::optional<Coordinate>> m_usersLocation{std::nullopt};
    std::optional<LocationError> m_lastError;
    std::unique_ptr<LocationManager> m_coreLocationManager;
    double m_userHeading = -1.0;
    AnalyticsUseCase* m_analytics;
};

} // namespace orvel
