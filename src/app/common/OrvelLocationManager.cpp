/*
 * Turns the callbacks of the device location manager into the app's published position, last
 * error, heading and on/off analytics events. The constructor makes the object the core manager's
 * delegate, and authorisation reports then drive it: an authorised one starts updates, whose fixes
 * are converted and sent to subscribers. The shared instance is either an installed one or a
 * default built once over a chosen source. The mutex covers only the installed pointer and the
 * default position; the members of an instance have no lock.
 */
#include "app/common/OrvelLocationManager.h"

#include "app/common/AnalyticsManager.h"
#include "app/common/DebugLog.h"
#include "platform/reactive/MainLoopScheduler.h"

#include <QMutex>

namespace orvel {

namespace {

QMutex g_locationMutex;
OrvelLocationManager* g_installedLocation = nullptr;
std::optional<GeoCoordinate> g_defaultFixedPosition;

} // namespace

OrvelLocationManager::OrvelLocationManager(std::unique_ptr<LocationManager> coreLocationManager,
                                           AnalyticsUseCase* analytics)
    : m_coreLocationManager(std::move(coreLocationManager))
    , m_analytics(analytics) {
    // Nothing else is set on the manager: accuracy, filters and background use keep their defaults.
    m_coreLocationManager->setDelegate(this);
}

OrvelLocationManager::~OrvelLocationManager() {
    // The core manager is still alive here, as members are destroyed after this body. Clearing the
    // delegate keeps it from calling back into an object that is going away.
    m_coreLocationManager->setDelegate(nullptr);
}

OrvelLocationManager& OrvelLocationManager::sharedInstance() {
    {
        // The lock has to end with this block: QMutex is not recursive, and the initialiser below
        // locks it again on the same thread.
        QMutexLocker lock(&g_locationMutex);
        if (g_installedLocation)
            return *g_installedLocation;
    }
    // A local static is initialised once even when several threads arrive together. The installed
    // pointer is tested first on every call, so an installed manager wins even after the default
    // exists, and the default is not built while one is installed.
    static const std::unique_ptr<OrvelLocationManager> shared = [] {
        std::optional<GeoCoordinate> fixedPosition;
        {
            QMutexLocker lock(&g_locationMutex);
            fixedPosition = g_defaultFixedPosition;
        }
        auto& scheduler = rx::MainLoopScheduler::shared();
        auto source = makeLocationSource(sourceChoice(fixedPosition), scheduler);
        return std::make_unique<OrvelLocationManager>(std::make_unique<LocationManager>(std::move(source)));
    }();
    return *shared;
}

OrvelLocationManager* OrvelLocationManager::setSharedInstanceForTesting(OrvelLocationManager* manager) {
    QMutexLocker lock(&g_locationMutex);
    return std::exchange(g_installedLocation, manager);
}

void OrvelLocationManager::setDefaultFixedPosition(std::optional<GeoCoordinate> centre) {
    QMutexLocker lock(&g_locationMutex);
    g_defaultFixedPosition = centre;
}

LocationSourceChoice OrvelLocationManager::sourceChoice(std::optional<GeoCoordinate> fixedPosition) {
    const QString configured = qEnvironmentVariable("ORVEL_LOCATION");
    // An unset variable and an empty one are treated alike: both go on to the next choice without
    // a message.
    if (!configured.isEmpty()) {
        const auto choice = LocationSourceChoice::parse(configured);
        if (choice.ok())
            return choice.value();
        print(QStringLiteral("ORVEL_LOCATION ignored:"), choice.error());
    }
    if (fixedPosition)
        return LocationSourceChoice::fixed(*fixedPosition);
    return LocationSourceChoice::system();
}

bool OrvelLocationManager::hasLocationPermissions() const {
    return isAuthorized(authorizationStatus());
}

void OrvelLocationManager::requestPermissions() {
    // Cleared before the request, so an error reported in answer to it is not wiped.
    m_lastError.reset();
    m_coreLocationManager->requestWhenInUseAuthorization();
}

Coordinate OrvelLocationManager::coordinate(const Location& location) {
    Coordinate coordinate;
    coordinate.latitude = location.latitude;
    coordinate.longitude = location.longitude;
    // Metres per second to kilometres per hour: 10 m/s becomes 10 * 3600 / 1000 = 36.
    coordinate.speed = location.speed * 3600.0 / 1000.0;
    coordinate.horizontalAccuracy = location.horizontalAccuracy;
    return coordinate;
}

void OrvelLocationManager::locationManagerDidUpdateLocations(LocationManager&,
                                                             std::span<const Location> locations) {
    // An empty batch withdraws the position. The early return also matters because back() on an
    // empty span is undefined.
    if (locations.empty()) {
        m_usersLocation.send(std::nullopt);
        return;
    }
    // Only the newest fix counts; none is filtered by accuracy, age or distance.
    m_usersLocation.send(coordinate(locations.back()));
}

// A later fix replaces the absent position, but the error stays until requestPermissions() clears
// it or another failure overwrites it.
void OrvelLocationManager::locationManagerDidFail(LocationManager&, const LocationError& error) {
    m_usersLocation.send(std::nullopt);
    m_lastError = error;
}

void OrvelLocationManager::locationManagerDidChangeAuthorization(LocationManager& manager,
                                                                 AuthorizationStatus status) {
    if (isAuthorized(status)) {
        // This class starts position updates only here, so callers ask for permission and need no
        // separate start call.
        manager.startUpdatingLocation();
        analytics().captureNamedEvent(AnalyticsConstants::NamedEvent::location_services_on);
    } else {
        // Withdraws the last position, so subscribers do not go on showing one from before the
        // permission was lost.
        m_usersLocation.send(std::nullopt);
        analytics().captureNamedEvent(AnalyticsConstants::NamedEvent::location_services_off);
    }
}

void OrvelLocationManager::locationManagerDidUpdateHeading(LocationManager&, const Heading& heading) {
    // A negative accuracy marks the reading as invalid; the previous heading is kept, or -1 if
    // none has arrived.
    if (heading.headingAccuracy < 0)
        return;
    // Due north (exactly 0) counts as "no true heading" and falls back to the magnetic one.
    m_userHeading = heading.trueHeading > 0 ? heading.trueHeading : heading.magneticHeading;
}

AnalyticsUseCase& OrvelLocationManager::analytics() const {
    return m_analytics ? *m_analytics : AnalyticsManager::sharedInstance();
}

} // namespace orvel
