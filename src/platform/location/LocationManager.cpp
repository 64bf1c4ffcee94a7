/*
 * Stands between one shared source and one delegate, deciding what the delegate hears. Two
 * conditions, updates wanted and app authorised, are combined in attachToSource(), which runs
 * again whenever either may have changed. Fixes and headings from the source pass their filters
 * and go straight to the delegate, while reports that arise inside a call on the manager are put
 * off to a later scheduler turn by post(). A denial from the source goes into the shared
 * authorization, whose observers then detach the other managers too.
 */
#include "platform/location/LocationManager.h"

#include "platform/reactive/Scheduler.h"

#include <cmath>
#include <vector>

namespace orvel {

namespace {

// A negative true heading counts as absent, and the magnetic one is used instead.
double headingDegrees(const Heading& heading) {
    return heading.trueHeading >= 0 ? heading.trueHeading : heading.magneticHeading;
}

// Takes the shorter way round the circle: 350 and 10 differ by 340, and min(340, 20) gives 20.
double turnBetween(double a, double b) {
    const double difference = std::fmod(std::fabs(a - b), 360.0);
    return std::min(difference, 360.0 - difference);
}

} // namespace

LocationManager::LocationManager(std::shared_ptr<LocationSource> source, LocationAuthorization& authorization)
    : m_source(std::move(source))
    , m_authorization(authorization) {
    m_authorizationObserver = m_authorization.observe([this] { authorizationChanged(); });
}

LocationManager::~LocationManager() {
    // Posted work captures this manager, so its tokens go first. The source keeps raw listener
    // pointers, so both registrations must be withdrawn before the object is gone.
    m_pending.clear();
    m_source->stopLocationUpdates(this);
    m_source->stopHeadingUpdates(this);
}

void LocationManager::setDelegate(LocationManagerDelegate* delegate) {
    m_delegate = delegate;
    if (!delegate)
        return;
    // The lambda reads the delegate and the status when it runs, so a delegate reset to null
    // before that turn is not called.
    post([this] {
        if (m_delegate)
            m_delegate->locationManagerDidChangeAuthorization(*this, m_authorization.status());
    });
}

void LocationManager::requestWhenInUseAuthorization() {
    m_authorization.request(LocationAuthorization::Request::WhenInUse);
}

void LocationManager::requestAlwaysAuthorization() {
    m_authorization.request(LocationAuthorization::Request::Always);
}

void LocationManager::requestTemporaryFullAccuracyAuthorization(const QString& purposeKey) {
    Q_UNUSED(purposeKey) // the desktop shows no prompt that would explain it
    m_authorization.requestTemporaryFullAccuracy();
}

void LocationManager::startUpdatingLocation() {
    // The wish stays set even when access is denied, so a permission granted later attaches the
    // manager without another start.
    m_wantsLocations = true;
    const AuthorizationStatus status = m_authorization.status();
    if (status == AuthorizationStatus::Denied || status == AuthorizationStatus::Restricted) {
        post([this] {
            if (m_delegate && m_wantsLocations)
                m_delegate->locationManagerDidFail(
                    *this, {LocationError::Code::Denied, QStringLiteral("the app may not use the position")});
        });
    }
    attachToSource();
}

void LocationManager::stopUpdatingLocation() {
    m_wantsLocations = false;
    attachToSource();
}

void LocationManager::startUpdatingHeading() {
    m_wantsHeading = true;
    m_source->startHeadingUpdates(this);
}

void LocationManager::stopUpdatingHeading() {
    m_wantsHeading = false;
    m_source->stopHeadingUpdates(this);
    // m_lastHeading is left alone: heading() still returns it, and after a restart the filter
    // measures from it.
    m_headingInvalid = false;
    setDisplayingHeadingCalibration(false);
}

void LocationManager::dismissHeadingCalibrationDisplay() {
    setDisplayingHeadingCalibration(false);
}

// Tracks stretches of invalid headings, where a negative accuracy means invalid. With accuracies
// 5, -1, -1, 5, -1 the delegate is asked at the second and the fifth heading. Dismissing the
// display leaves m_headingInvalid set, so it does not reappear within the same stretch.
void LocationManager::followHeadingValidity(const Heading& heading) {
    if (heading.headingAccuracy >= 0) {
        m_headingInvalid = false;
        setDisplayingHeadingCalibration(false); // calibrated: the display has done its work
        return;
    }
    if (m_headingInvalid)
        return; // the delegate already answered for this stretch of invalid headings
    m_headingInvalid = true;
    if (m_delegate && m_delegate->locationManagerShouldDisplayHeadingCalibration(*this))
        setDisplayingHeadingCalibration(true);
}

// Sends only real changes, so subscribers do not get the same state twice in a row.
void LocationManager::setDisplayingHeadingCalibration(bool displaying) {
    if (m_calibrationDisplay.value() != displaying)
        m_calibrationDisplay.send(displaying);
}

std::optional<Location> LocationManager::location() const {
    if (!isAuthorized(m_authorization.status()))
        return std::nullopt;
    return m_source->lastLocation();
}

// Runs for accuracy changes as well. Attaching then changes nothing, but the delegate is still
// told.
void LocationManager::authorizationChanged() {
    attachToSource();
    post([this] {
        if (m_delegate)
            m_delegate->locationManagerDidChangeAuthorization(*this, m_authorization.status());
    });
}

void LocationManager::attachToSource() {
    const bool attach = m_wantsLocations && isAuthorized(m_authorization.status());
    if (attach == m_attached)
        return;
    // Set before the source is called, so that a fix arriving during the start would pass the
    // check in sourceDidUpdateLocations().
    m_attached = attach;
    if (attach) {
        m_source->startLocationUpdates(this);
    } else {
        m_source->stopLocationUpdates(this);
        m_lastDelivered.reset(); // a restart measures the distance filter afresh
    }
}

// The list slot exists before scheduling so the work can find and erase its own token; list
// iterators stay valid while other entries come and go. The slot is erased before the work runs
// because the work may destroy the manager. The scheduler must not run the work inside schedule(),
// or the token would be assigned to an erased slot.
void LocationManager::post(std::function<void()> work) {
    auto it = m_pending.emplace(m_pending.end());
    // Dropping the token after the work ran cancels nothing; the work itself lives in the scheduler.
    *it = m_source->scheduler().schedule([this, it, work = std::move(work)] {
        m_pending.erase(it);
        work();
    });
}

void LocationManager::sourceDidUpdateLocations(std::span<const Location> locations) {
    if (!m_attached)
        return;
    std::vector<Location> passed;
    passed.reserve(locations.size());
    for (const Location& location : locations) {
        // Distance is measured from the last fix that passed, also within one batch. With a filter
        // of 10 and first fixes at 0, 6 and 12 metres along a line, 6 is dropped and 12 passes,
        // being 12 from the first. A fix whose distance cannot be computed passes.
        if (m_distanceFilter > 0 && m_lastDelivered) {
            const auto moved = distanceMeters(m_lastDelivered->coordinate(), location.coordinate());
            if (moved && *moved < m_distanceFilter)
                continue;
        }
        m_lastDelivered = location;
        passed.push_back(location);
    }
    if (!passed.empty() && m_delegate)
        m_delegate->locationManagerDidUpdateLocations(*this, passed);
}

void LocationManager::sourceDidUpdateHeading(const Heading& heading) {
    if (!m_wantsHeading)
        return;
    // Comes before the filter, so a valid heading ends the calibration display even when it turned
    // too little to be handed out.
    followHeadingValidity(heading);
    // Only two valid headings are compared, so a change between valid and invalid always gets
    // through. With the default filter of 1, going from 359.5 to 0.2 is a turn of 0.7 and is
    // dropped.
    if (m_headingFilter > 0 && m_lastHeading && heading.headingAccuracy >= 0 &&
        m_lastHeading->headingAccuracy >= 0 &&
        turnBetween(headingDegrees(*m_lastHeading), headingDegrees(heading)) < m_headingFilter)
        return;
    m_lastHeading = heading;
    if (m_delegate)
        m_delegate->locationManagerDidUpdateHeading(*this, heading);
}

void LocationManager::sourceDidFail(const LocationError& error) {
    // The delegate may drop this manager while it is told: nothing of it is touched afterwards.
    LocationAuthorization& authorization = m_authorization;
    if (m_delegate)
        m_delegate->locationManagerDidFail(*this, error);
    // Other error codes leave the permission and the updates as they are.
    if (error.code == LocationError::Code::Denied)
        authorization.setStatus(AuthorizationStatus::Denied);
}

} // namespace orvel
