#pragma once

#include "Geo.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel::map {

struct Location {
    LatLng coordinate;
    double altitude = 0;
    double horizontalAccuracy = -1; // metres; negative when unknown
    double course = -1;             // degrees; negative when unknown
    double speed = -1;
    std::optional<double> heading; // degrees from north
    qint64 timestampMs = 0;
};

enum class LocationAuthorizationStatus {
    NotDetermined,
    Restricted,
    Denied,
    AuthorizedAlways,
    AuthorizedWhenInUse
};
enum class AccuracyAuthorization { Full, Reduced };
enum class HeadingOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };
enum class ActivityType { Other, AutomotiveNavigation, Fitness, OtherNavigation };

struct LocationProviderOptions {
    double distanceFilter = 0;  // metres; 0 = every update
    double desiredAccuracy = 0; // metres; 0 = best
    ActivityType activityType = ActivityType::Other;
};

// Receives what a provider reports.
class LocationProviderDelegate {
public:
    virtual ~LocationProviderDelegate() = default;
    virtual void locationProviderDidUpdateLocations(const std::vector<Location>& locations) = 0;
    virtual void locationProviderDidFailWithError(const QString& error) = 0;
    virtual void locationProviderDidUpdateHeading(double /*heading*/) {}
    virtual void locationProviderDidChangeAuthorization(LocationAuthorizationStatus /*status*/) {}
};

// Where the map's positions come from: the app plugs its own location service in through this.
class LocationProvider {
public:
    virtual ~LocationProvider() = default;
    virtual LocationProviderOptions locationProviderOptions() const = 0;
    virtual void setLocationProviderOptions(const LocationProviderOptions& options) = 0;
    virtual LocationAuthorizationStatus authorizationStatus() const = 0;
    virtual AccuracyAuthorization accuracyAuthorization() const = 0;
    virtual std::optional<double> heading() const = 0;
    // The delegate is not owned; it must outlive its registration or be replaced by nullptr.
    virtual void setDelegate(LocationProviderDelegate* delegate) = 0;
    virtual void requestAlwaysAuthorization() = 0;
    virtual void requestWhenInUseAuthorization() = 0;
    virtual void requestTemporaryFullAccuracyAuthorization(const QString& purposeKey) = 0;
    virtual void startUpdatingLocation() = 0;
    virtual void stopUpdatingLocation() = 0;
    virtual HeadingOrientation headingOrientation() const = 0;
    virtual void setHeadingOrientation(HeadingOrientation orientation) = 0;
    virtual void startUpdatingHeading() = 0;
    virtual void stopUpdatingHeading() = 0;
    virtual void dismissHeadingCalibrationDisplay() = 0;
};

class LocationConsumer {
public:
    virtual ~LocationConsumer() = default;
    virtual void locationUpdate(const Location& newLocation) = 0;
};

enum class PuckType { None, Puck2D };
// The two-dimensional puck is a disc of this radius (points) round the location.
inline constexpr double kPuckRadius = 10.0;

struct LocationOptions {
    PuckType puckType = PuckType::None;
    bool showsAccuracyRing = false;
    bool puckBearingEnabled = false;
    double desiredAccuracy = 0;
    ActivityType activityType = ActivityType::Other;
    double distanceFilter = 0;
};

// The map's location facility: one provider, any number of (weakly held) consumers, the latest
// location and the puck options.
class MapLocationManager final : public LocationProviderDelegate {
public:
    MapLocationManager() = default;
    ~MapLocationManager() override;

    void overrideLocationProvider(std::shared_ptr<LocationProvider> provider);
    LocationProvider* provider() const { return m_provider.get(); }
    const LocationOptions& options() const { return m_options; }
    void setOptions(const LocationOptions& options);

    void addLocationConsumer(const std::shared_ptr<LocationConsumer>& consumer);
    void removeLocationConsumer(const std::shared_ptr<LocationConsumer>& consumer);
    std::optional<Location> latestLocation() const { return m_latest; }
    QString lastError() const { return m_lastError; }

    // Called when the puck must be redrawn.
    void setChangeHandler(std::function<void()> handler) { m_onChange = std::move(handler); }

    void locationProviderDidUpdateLocations(const std::vector<Location>& locations) override;
    void locationProviderDidFailWithError(const QString& error) override;
    void locationProviderDidUpdateHeading(double heading) override;

private:
    void startIfNeeded();

    std::shared_ptr<LocationProvider> m_provider;
    LocationOptions m_options;
    std::vector<std::weak_ptr<LocationConsumer>> m_consumers;
    std::optional<Location> m_latest;
    QString m_lastError;
    std::function<void()> m_onChange;
};

} // namespace orvel::map
