#pragma once

#include "platform/location/LocationAuthorization.h"
#include "platform/location/LocationSource.h"
#include "platform/reactive/CurrentValueSubject.h"

#include <QString>

#include <list>
#include <memory>
#include <optional>
#include <span>

namespace orvel {

class LocationManager;

// What a location manager tells its owner. Every call comes on a turn of the scheduler (or of
// the event loop), never inside a call made on the manager.
class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    // Fixes in time order, newest last; never empty.
    virtual void locationManagerDidUpdateLocations(LocationManager& manager,
                                                   std::span<const Location> locations) = 0;
    virtual void locationManagerDidFail(LocationManager& manager, const LocationError& error) = 0;
    // Also called once on the turn after the delegate is set, with the status of that moment.
    virtual void locationManagerDidChangeAuthorization(LocationManager& manager,
                                                       AuthorizationStatus status) = 0;
    virtual void locationManagerDidUpdateHeading(LocationManager&, const Heading&) {}
    // Whether the manager may show its compass calibration display now that the heading is no
    // longer valid. Asked once each time the heading turns invalid while heading updates run.
    virtual bool locationManagerShouldDisplayHeadingCalibration(LocationManager&) { return false; }
};

// A location manager over a LocationSource. Several managers can share one source
// and all share the process's authorisation.
// - Positions flow only while updates are started and the app is authorised; starting while
//   denied or restricted reports a "denied" failure; while not yet determined the manager waits
//   and starts once permission is granted. A "denied" failure from the source marks the app
//   denied for every manager.
// - The distance filter drops a fix closer than the filter to the last fix handed out.
// - Headings need no permission; the heading filter drops a heading that turned less than the
//   filter (in degrees) from the last one handed out.
// - A heading that arrives not valid means the compass needs calibrating: the manager asks its
//   delegate once for that stretch of invalid headings and, answered yes, shows its calibration
//   display. The display ends when a valid heading arrives (calibrated), when it is dismissed and
//   when heading updates stop; a valid heading, or stopping, lets the next invalid one ask again.
// - The desired accuracy, the activity type, pausing and the background flag are kept for the
//   sources that could use them: the desktop's sources have one accuracy and keep running while
//   the window is in the background, so none of them changes what is delivered. Likewise reduced
//   accuracy is only reported: no desktop source has an approximate mode.
class LocationManager final : private LocationSource::Listener {
public:
    LocationManager(std::shared_ptr<LocationSource> source,
                    LocationAuthorization& authorization = LocationAuthorization::shared());
    ~LocationManager() override;
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    // Not owned; must outlive the manager or be reset first.
    void setDelegate(LocationManagerDelegate* delegate);
    LocationManagerDelegate* delegate() const { return m_delegate; }

    AuthorizationStatus authorizationStatus() const { return m_authorization.status(); }
    AccuracyAuthorization accuracyAuthorization() const { return m_authorization.accuracy(); }
    void requestWhenInUseAuthorization();
    void requestAlwaysAuthorization();
    // The purpose key names why full accuracy is wanted (shown by systems that ask).
    void requestTemporaryFullAccuracyAuthorization(const QString& purposeKey);

    double desiredAccuracy() const { return m_desiredAccuracy; }
    void setDesiredAccuracy(double metres) { m_desiredAccuracy = metres; }
    double distanceFilter() const { return m_distanceFilter; }
    void setDistanceFilter(double metres) { m_distanceFilter = metres; }
    ActivityType activityType() const { return m_activityType; }
    void setActivityType(ActivityType type) { m_activityType = type; }
    bool pausesLocationUpdatesAutomatically() const { return m_pausesAutomatically; }
    void setPausesLocationUpdatesAutomatically(bool pauses) { m_pausesAutomatically = pauses; }
    bool allowsBackgroundLocationUpdates() const { return m_allowsBackground; }
    void setAllowsBackgroundLocationUpdates(bool allows) { m_allowsBackground = allows; }
    double headingFilter() const { return m_headingFilter; }
    void setHeadingFilter(double degrees) { m_headingFilter = degrees; }

    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdatingLocation() const { return m_wantsLocations; }
    void startUpdatingHeading();
    void stopUpdatingHeading();
    bool headingAvailable() const { return m_source->providesHeading(); }

    bool isDisplayingHeadingCalibration() const { return m_calibrationDisplay.value(); }
    // Whether the calibration display shows: the state now at once, then every change.
    rx::AnyPublisher<bool> headingCalibrationDisplay() const { return m_calibrationDisplay; }
    void dismissHeadingCalibrationDisplay();

    // The newest fix of the device while the app is authorised.
    std::optional<Location> location() const;
    // The newest heading handed out.
    const std::optional<Heading>& heading() const { return m_lastHeading; }

    const std::shared_ptr<LocationSource>& source() const { return m_source; }

private:
    void sourceDidUpdateLocations(std::span<const Location> locations) override;
    void sourceDidUpdateHeading(const Heading& heading) override;
    void sourceDidFail(const LocationError& error) override;

    void authorizationChanged();
    void followHeadingValidity(const Heading& heading);
    void setDisplayingHeadingCalibration(bool displaying);
    void attachToSource();
    void post(std::function<void()> work);

    std::shared_ptr<LocationSource> m_source;
    LocationAuthorization& m_authorization;
    LocationManagerDelegate* m_delegate = nullptr;

    double m_desiredAccuracy = LocationAccuracy::best;
    double m_distanceFilter = filterNone;
    ActivityType m_activityType = ActivityType::Other;
    bool m_pausesAutomatically = true;
    bool m_allowsBackground = false;
    double m_headingFilter = 1;

    bool m_wantsLocations = false;
    bool m_wantsHeading = false;
    bool m_attached = false;
    std::optional<Location> m_lastDelivered;
    std::optional<Heading> m_lastHeading;
    bool m_headingInvalid = false; // in a stretch of invalid headings, the delegate asked at its start
    rx::CurrentValueSubject<bool> m_calibrationDisplay{false};

    std::list<rx::AnyCancellable> m_pending;
    rx::AnyCancellable m_authorizationObserver;
};

} // namespace orvel
