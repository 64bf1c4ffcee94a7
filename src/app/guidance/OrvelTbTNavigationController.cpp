/*
 * Turns positions into progress on the trip, with two entry paths sharing lastLocation and the
 * store's steps. locationUpdate runs the full pass of heading, steps, trace drawing and marker.
 * The location manager's callbacks go through backgroundLocationUpdate, which runs only while the
 * app is not active and moves the steps and the trace data without drawing. On either path a first
 * position is only remembered and spoken for, and later ones count once they lie far enough from
 * the last accepted one. returnToForeground then brings the map up to date with what was gathered
 * meanwhile.
 */
#include "guidance/OrvelTbTNavigationController.h"

#include "app/common/DebugLog.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelAlert.h"
#include "app/common/OrvelLocationManager.h"
#include "guidance/GuidanceMapSurface.h"
#include "guidance/OrvelSpeech.h"
#include "guidance/TurnByTurnNavigationStore.h"
#include "platform/reactive/Scheduler.h"

// The controller's life and the positions it takes: from the map's feed while the app is active,
// from its own location feed otherwise. The step logic, the drawing and the camera each have a
// file of their own (OrvelTbTNavigationController*.cpp).

namespace orvel {

using namespace std::chrono_literals;

OrvelTbTNavigationController::OrvelTbTNavigationController(
    TurnByTurnNavigationStore* store, GuidanceMapSurface& map,
    const rx::PassthroughSubject<bool>* showArrivedView, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_map(map)
    , m_showArrivedView(showArrivedView) {
    // Without a store the camera is left alone, and the position methods below return early on the
    // same test.
    if (!store)
        return;
    // The camera starts over the first step at the initial zoom; a trip without steps opens over
    // the city centre.
    const auto& steps = store->directions.get();
    map::CameraOptions start;
    start.zoom = store->settings().zoomInitial();
    start.center =
        steps && !steps->empty() ? map::LatLng{steps->front().lat, steps->front().lon} : kDefaultStartCentre;
    m_map.setCamera(start);
    // A trip without steps leaves the store as it is.
    if (steps && !steps->empty()) {
        // Progress starts from the first step even when the store has been used before;
        // speakFirstInstruction relies on passedPoint being 0 here.
        store->setUserDirection(0, std::nullopt);
        store->passedPoint = 0;
        store->isFinished = false;
    }
}

// The manager holds this object as its delegate, so it is detached before the members are torn
// down and cannot call into a half-destroyed controller.
OrvelTbTNavigationController::~OrvelTbTNavigationController() {
    print(QStringLiteral("deinit OrvelTbTNavigationController"));
    if (m_locationManager)
        m_locationManager->setDelegate(nullptr);
}

// ---- the own location feed ----------------------------------------------------------------------

void OrvelTbTNavigationController::startLocationUpdates(std::unique_ptr<LocationManager> manager) {
    // The old feed is detached before it is replaced. Passing null therefore simply ends the
    // controller's own feed, and ownLatestLocation then returns nothing.
    if (m_locationManager)
        m_locationManager->setDelegate(nullptr);
    m_locationManager = std::move(manager);
    if (!m_locationManager)
        return;
    m_locationManager->setDesiredAccuracy(LocationAccuracy::best);
    // The delegate is set before permission is asked and updates start, so the first answer and
    // the first position already reach this object.
    m_locationManager->setDelegate(this);
    m_locationManager->setAllowsBackgroundLocationUpdates(true);
    m_locationManager->requestAlwaysAuthorization();
    m_locationManager->startUpdatingLocation();
}

std::optional<Coordinate> OrvelTbTNavigationController::ownLatestLocation() const {
    if (!m_locationManager)
        return std::nullopt;
    const std::optional<Location> latest = m_locationManager->location();
    if (!latest)
        return std::nullopt;
    return OrvelLocationManager::coordinate(*latest);
}

void OrvelTbTNavigationController::locationManagerDidUpdateLocations(LocationManager&,
                                                                     std::span<const Location>) {
    // The delivered list is not read: the feed's newest position is the one that counts.
    backgroundLocationUpdate(ownLatestLocation());
}

void OrvelTbTNavigationController::locationManagerDidChangeAuthorization(LocationManager& manager,
                                                                         AuthorizationStatus status) {
    switch (status) {
    case AuthorizationStatus::NotDetermined:
        manager.requestAlwaysAuthorization();
        break;
    case AuthorizationStatus::AuthorizedWhenInUse: {
        // The alert's two slots are used crosswise: the retry slot carries the cancel label and
        // does nothing, while the cancel slot carries the settings label and opens the settings.
        OrvelAlert::GenericErrorAlertOptions options;
        options.title = LocalizedString::lookup(QStringLiteral("error_location_permission"));
        options.message = QString();
        options.retryActionTitle = LocalizedString::lookup(QStringLiteral("btn_cancel"));
        options.retryAction = [] {};
        options.cancelActionTitle = LocalizedString::lookup(QStringLiteral("tabbar_settings"));
        // The alert may still be open when the trip ends, so the action holds a guarded pointer
        // and does nothing once the controller is gone.
        options.cancelAction = [self = QPointer<OrvelTbTNavigationController>(this)] {
            if (self)
                self->openSetting();
        };
        OrvelAlert::genericErrorAlert(OrvelAlert::OrvelAlertId::mapView, options);
        break;
    }
    default:
        break;
    }
}

void OrvelTbTNavigationController::openSetting() {
    if (openSettingsHandler) {
        openSettingsHandler();
        return;
    }
    print(QStringLiteral("openSetting: the desktop keeps no location permission page for the app"));
}

void OrvelTbTNavigationController::applicationWillEnterForeground() {
    TurnByTurnNavigationStore* store = m_store;
    if (!store)
        return;
    QPointer<OrvelTbTNavigationController> self(this);
    // The position is read when the delay ends, not when it is scheduled, so the feed has two
    // seconds to deliver a newer one.
    m_foregroundReturn = store->scheduler().scheduleAfter(2000ms, [self] {
        if (self)
            self->returnToForeground(self->ownLatestLocation());
    });
}

// ---- position intake ----------------------------------------------------------------------------

void OrvelTbTNavigationController::speakFirstInstruction(const std::optional<Coordinate>& position) {
    TurnByTurnNavigationStore* store = m_store;
    if (!store)
        return;
    const auto& steps = store->directions.get();
    if (!steps || steps->empty())
        return;
    // Neither immediate nor skippable: the instruction waits its turn behind queued texts instead
    // of cutting them off or being dropped.
    store->orvelSpeech->textToSpeech(steps->front().instruction, false, false);
    // Otherwise the next position, still that close, would say it again at once.
    if (position && store->passedPoint.get() == 0 &&
        distance(*position, steps->front()) <= store->settings().announcementDistanceMeters())
        isNeedReadEnterStepRangeDirection = false;
}

void OrvelTbTNavigationController::locationUpdate(const Coordinate& newLocation) {
    TurnByTurnNavigationStore* store = m_store;
    if (!m_consuming || !store || !store->directions.get() || store->directions.get()->empty())
        return;
    // One point gives no direction of travel, so the first position sets no heading, trace or
    // marker.
    if (!lastLocation) {
        lastLocation = newLocation;
        speakFirstInstruction(newLocation);
        return;
    }
    // The distance is measured from the last accepted position, not the last delivered one, so
    // slow movement adds up. With a threshold of 5 metres, moves of 2 metres in a straight line
    // are dropped at 2 and 4 and accepted at 6.
    if (distance(newLocation, *lastLocation) < store->settings().gpsUpdateDistanceMeters())
        return;
    // The heading needs the previous position, so lastLocation is replaced only further down. The
    // step pass comes before the trace, because drawPassedOutPolyline does nothing once the trip
    // is marked as finished or rerouting.
    const double heading = updateHeadingVer2(newLocation, *lastLocation);
    updateDirectionViewBaseOn(newLocation);
    drawPassedOutPolyline(newLocation);
    lastLocation = newLocation;
    updateMarker(newLocation, heading);
}

void OrvelTbTNavigationController::backgroundLocationUpdate(const std::optional<Coordinate>& latest) {
    if (m_appState == GuidanceAppState::active)
        return;
    TurnByTurnNavigationStore* store = m_store;
    if (!store || !store->directions.get() || store->directions.get()->empty())
        return;
    if (lastLocation && latest) {
        if (distance(*latest, *lastLocation) < store->settings().gpsUpdateDistanceMeters())
            return;
        updateDirectionViewBaseOn(*latest);
        // The store and its flags are read again after the step pass, which may have ended the
        // trip or begun a reroute; the trace must not grow then.
        if (m_store && !m_store->isReroute.get() && !m_store->isRerouting.get() && !m_store->isFinished.get())
            updatePassedOutPolyline(*latest);
        lastLocation = latest;
        return;
    }
    lastLocation = latest;
    speakFirstInstruction(latest);
}

void OrvelTbTNavigationController::returnToForeground(const std::optional<Coordinate>& latest) {
    TurnByTurnNavigationStore* store = m_store;
    if (store && store->isFinished.get()) {
        showArrivedViewWarning();
        return;
    }
    if (!latest)
        return;
    // Before any accepted position there is no heading to take, but the trace is drawn.
    if (lastLocation)
        updateHeadingVer2(*latest, *lastLocation);
    // This draw also sends the map the points gathered in the background, where the trace was
    // edited but not drawn. lastLocation stays as it is, so the next position is still measured
    // from the last accepted one.
    drawPassedOutPolyline(*latest);
}

} // namespace orvel

#include "moc_OrvelTbTNavigationController.cpp"
