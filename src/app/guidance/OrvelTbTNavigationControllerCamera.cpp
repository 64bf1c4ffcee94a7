#include "guidance/OrvelTbTNavigationController.h"

#include "app/common/DebugLog.h"
#include "app/map/MapSourceFeatures.h"
#include "app/map/MapStore.h"
#include "guidance/GuidanceMapSurface.h"
#include "guidance/TurnByTurnNavigationStore.h"
#include "platform/reactive/Scheduler.h"

#include <cmath>

// The guidance camera: following the traveller with the heading, letting go on a gesture, coming
// back on locate-me, and telling the map store whether the map points north.

namespace orvel {

using namespace std::chrono_literals;

double OrvelTbTNavigationController::updateHeadingVer2(const Coordinate& newLocation,
                                                       const Coordinate& oldLocation) {
    double b = bearing(newLocation, oldLocation) + 180.0;
    if (b > 360.0)
        b -= 360.0;
    const double camera = m_map.cameraBearing();
    if (std::abs(b - camera) < 3.0)
        b = camera;
    TurnByTurnNavigationStore* store = m_store;
    if (m_isTracking && m_appState == GuidanceAppState::active && store) {
        map::CameraOptions follow;
        follow.center = toLatLng(newLocation);
        follow.padding = map::EdgeInsets{300, 0, 0, 0};
        follow.zoom = store->settings().zoom();
        follow.bearing = b;
        follow.pitch = store->settings().tilt();
        QPointer<OrvelTbTNavigationController> self(this);
        m_followEase = store->scheduler().schedule([self, follow] {
            if (self)
                self->m_map.ease(follow, 500ms, map::AnimationCurve::Linear);
        });
    }
    return b;
}

void OrvelTbTNavigationController::trackingUserLocation(bool tracking) {
    const bool changed = m_isTracking != tracking;
    m_isTracking = tracking;
    if (changed)
        Q_EMIT trackingChanged();
    if (!tracking)
        m_followEase.cancel();
    // One sign of the traveller at a time: our turning marker while the camera follows, the map's
    // own puck while the traveller looks elsewhere.
    m_map.setMapPuckVisible(!tracking);
    if (const auto updated = m_map.style().setLayerVisibility(kMarkerId, tracking); !updated.ok())
        print(QStringLiteral("Error: ") + updated.error());
}

void OrvelTbTNavigationController::reposition(const Coordinate& user) {
    m_map.cancelAnimations();
    map::CameraOptions options;
    options.center = toLatLng(user);
    const TurnByTurnNavigationStore* store = m_store;
    options.zoom = store ? store->settings().zoom() : 14.0;
    options.bearing = 0;
    m_map.ease(options, 500ms, map::AnimationCurve::EaseInOut);
    trackingUserLocation(true);
}

void OrvelTbTNavigationController::cameraChanged() {
    if (TurnByTurnNavigationStore* store = m_store; store && store->mapStore)
        store->mapStore->isMapOnNorth = m_map.cameraBearing() <= 1.0;
}

} // namespace orvel
