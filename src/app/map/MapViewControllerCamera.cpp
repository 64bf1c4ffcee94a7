/*
 * Keeps the store in step with the camera and moves the camera on request. On a camera change the
 * visible region is computed first, then the change event goes out, then the north flag and the
 * inline parking icons follow. In the other direction, repositioning and parking requests either
 * ease to one point through easeTo() or frame a set of coordinates. Both ways of moving use the
 * inset from currentEdgeInset().
 */
#include "MapViewController.h"

#include "app/common/DebugLog.h"
#include "app/common/OrvelLocationManager.h"
#include "app/map/MapLayerBuilders.h"
#include "app/map/MapSourceFeatures.h"
#include "platform/foundation/GeoCoordinate.h"

#include <algorithm>

namespace orvel {

namespace {

// Beyond this distance from the camera to a corner no enlargement is needed.
constexpr double kEnlargementReferenceMetres = 800.0;
constexpr double kMaxEnlargement = 1.6;
constexpr double kNorthToleranceDegrees = 1.0;
constexpr double kInlineIconMinZoom = 15.0;
// The screen height the region keeps clear for the cards when none are measured yet.
constexpr double kReservedCardHeight = 200.0;

// A distance that cannot be computed counts as 0: such a place sorts first among the car parks,
// and such a corner gives the region its largest enlargement.
double surfaceDistance(const map::LatLng& a, const map::LatLng& b) {
    return distanceMeters({a.latitude, a.longitude}, {b.latitude, b.longitude}).value_or(0.0);
}

} // namespace

// ------------------------------------------------------------------------------- Camera and region

void MapViewController::easeTo(map::LatLng center, std::optional<double> zoom, std::optional<double> bearing,
                               map::AnimationCurve curve) {
    if (!m_mapView)
        return;
    map::CameraOptions camera;
    camera.center = center;
    camera.padding = currentEdgeInset();
    camera.zoom = zoom;
    camera.bearing = bearing;
    // Whatever animation is still running is dropped first, so the new ease does not compete with
    // it.
    m_mapView->cancelAnimations();
    m_mapView->ease(camera, kCameraEaseDuration, curve);
}

void MapViewController::onCameraChanged() {
    // The region is stored before the event is sent, so a listener that reads it from the store
    // gets the new one.
    updateForMapRegionChanges();
    if (m_events.mapRegionChanging)
        m_events.mapRegionChanging->send();
    if (!m_store || !m_mapView)
        return;
    updateNorthFlag();
    if (m_store && m_store->filterActive.get() == FilterPOIType::parking) {
        // The comparison is strict: at zoom 15.0 the icons are hidden, at 15.1 they show.
        const bool visible = m_mapView->zoom() > kInlineIconMinZoom;
        map::Style& style = m_mapView->style();
        // The current visibility is read first so that the style is written only when the
        // threshold is crossed, not on every camera change.
        const auto current = style.layerVisibility(kInlineIconLayerId);
        if (!current) {
            print(QStringLiteral("Layer Parking update when change camera failed: ") + current.error());
        } else if (current.value() != visible) {
            if (auto set = style.setLayerVisibility(kInlineIconLayerId, visible); !set)
                print(QStringLiteral("Layer Parking update when change camera failed: ") + set.error());
        }
    }
}

void MapViewController::updateNorthFlag() {
    if (m_store && m_mapView)
        m_store->isMapOnNorth = m_mapView->bearing() <= kNorthToleranceDegrees;
}

void MapViewController::updateForMapRegionChanges() {
    if (!m_mapView)
        return;
    const map::MapView& view = *m_mapView;
    const double w = view.width();
    const double h = view.height();
    // Capping the column at the window's width keeps the visible width from going negative.
    const double left = std::min(m_cardColumnWidth, w);
    // The larger value wins. In a window 800 high, 600 remains after the reserve; a measured space
    // of 650 replaces it, one of 300 does not.
    const double visibleHeight = std::max(h - kReservedCardHeight, m_availableTopSpace.value_or(0.0));
    // The part of the window the traveller sees: above the cards and beside the card column.
    const QRectF visible(left, 0, w - left, visibleHeight);

    const double cornerDistance =
        surfaceDistance(view.cameraState().center, view.pointToCoordinate(visible.topLeft()));
    // A corner 500 m away gives 1.6, 640 m gives 1.25, and 800 m or more gives 1.0. The zero case
    // is split off to avoid dividing by it.
    const double scale = cornerDistance > 0
                             ? std::clamp(kEnlargementReferenceMetres / cornerDistance, 1.0, kMaxEnlargement)
                             : kMaxEnlargement;
    // Grows the rectangle about its own centre: 400 by 600 at scale 1.25 becomes 500 by 750,
    // reaching 50 further out at each side and 75 at top and bottom.
    const QRectF enlarged(visible.center().x() - scale * visible.width() / 2,
                          visible.center().y() - scale * visible.height() / 2, scale * visible.width(),
                          scale * visible.height());
    MapRegion region(toCoordinate(view.pointToCoordinate(visible.center())),
                     visuableCoordinateBounds(view, visible), visuableCoordinateBounds(view, enlarged),
                     view.zoom(), visibleCoordinatePolygon(view, visible),
                     visibleCoordinatePolygon(view, enlarged));
    if (m_store)
        m_store->mapRegion = std::move(region);
}

// --------------------------------------------------------------------------------------- Framing

void MapViewController::repositionRequested(const RepositionRequest& request) {
    if (!m_mapView)
        return;
    if (!request.points.empty()) {
        std::vector<Coordinate> coordinates{request.user};
        coordinates.insert(coordinates.end(), request.points.begin(), request.points.end());
        setVisibleCoordinates(*m_mapView, coordinates, static_cast<unsigned>(coordinates.size()),
                              currentEdgeInset(), 0.0, std::nullopt, map::AnimationCurve::Linear);
        return;
    }
    // Without points to frame, the map centres on the user and turns back to north.
    easeTo(toLatLng(request.user), defaultZoomLevel(), 0.0);
}

void MapViewController::makeNearestParkingVisible() {
    if (!m_mapView || !m_store)
        return;
    const auto user = m_locationManager.usersLocation().value();
    if (!user)
        return;
    // This is a local list, so sorting it leaves the order in the store alone.
    MapStore::ParkingList places =
        m_store->pOIAreaOffstreetParkingAnnotations.get().value_or(MapStore::ParkingList{});
    const map::LatLng userPoint = toLatLng(*user);
    std::stable_sort(places.begin(), places.end(), [&](const auto& a, const auto& b) {
        return surfaceDistance(userPoint, toLatLng(a->pointAnnotation.point)) <
               surfaceDistance(userPoint, toLatLng(b->pointAnnotation.point));
    });
    // The whole view counts here, not just the part above the cards that the region uses.
    const QRectF bounds(0, 0, m_mapView->width(), m_mapView->height());
    for (const auto& place : places)
        if (bounds.contains(m_mapView->coordinateToPoint(toLatLng(place->pointAnnotation.point))))
            return; // a car park is on screen already
    if (places.empty()) {
        // Nothing to frame with the traveller: centre on them at the default zoom.
        easeTo(userPoint, defaultZoomLevel(), std::nullopt, map::AnimationCurve::Linear);
        return;
    }
    // The extra 100 at the top goes into a local copy and affects this framing only.
    map::EdgeInsets padding = currentEdgeInset();
    padding.top += 100;
    std::vector<Coordinate> coordinates{*user};
    for (const auto& place : places)
        coordinates.push_back(place->pointAnnotation.point);
    setVisibleCoordinates(*m_mapView, coordinates, static_cast<unsigned>(coordinates.size()), padding,
                          std::nullopt, std::nullopt, map::AnimationCurve::Linear);
}

} // namespace orvel
