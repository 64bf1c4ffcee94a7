/*
 * Puts the trip on the map through the style, where sources, layers and images are found by id.
 * mapLoaded builds everything for a loaded style: route lines, destination, a trace point and the
 * marker layer. After that, each accepted position reaches drawPassedOutPolyline, which sends only
 * the changed end of the trace, and updateMarker, which changes properties of the existing layer.
 * m_traceDrawn and m_traceKept tie the store's trace to what the map holds. A change of appearance
 * rebuilds the route lines before a new style is requested, and applyReroute swaps the old lines
 * for the new ones and empties the trace.
 */
#include "guidance/OrvelTbTNavigationController.h"

#include "app/common/DebugLog.h"
#include "app/favourites/FavouriteManager.h"
#include "app/kit/OrvelImages.h"
#include "app/map/MapLayerBuilders.h"
#include "app/map/MapSourceFeatures.h"
#include "app/map/MapStore.h"
#include "guidance/GuidanceMapSurface.h"
#include "guidance/TurnByTurnNavigationStore.h"
#include "planner/JourneyDetailItem.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

// What the controller draws on the guidance map: the style, the trip's lines, the destination,
// the travelled trace and the traveller's turning marker.

namespace orvel {

using namespace std::chrono_literals;

namespace {

// The traveller's own marker: the catalogue's art, drawn at twice its size for sharp pixels.
constexpr double kMarkerPixelRatio = 2;
// The art is rendered at twice its natural size and mapLoaded registers it with the same ratio, so
// the two cancel out: art of 30 by 30 becomes 60 by 60 pixels and still shows at 30 by 30.
// Changing the ratio in only one of the two places would change the marker's size on the map.
QImage markerImage(bool dark) {
    const QString asset = kit::OrvelImages::member("Map.tbt_user_location", false).value_or(QString());
    const QSize size = kit::OrvelImages::naturalSize(asset) * kMarkerPixelRatio;
    return kit::OrvelImages::render(asset, size, QColor(), dark);
}

} // namespace

// Puts each leg's points into a source named by its reuse identifier and shows it with a layer of
// the same id; markRouteAsInvalid finds the layer again by that id. A failure in the style is
// logged and ends the call, leaving the legs already added in place.
void OrvelTbTNavigationController::addPolylineRoutes(const std::vector<PolylineRoute>& routes) {
    map::Style& style = m_map.style();
    const TurnByTurnNavigationStore* store = m_store;
    // Either the cycling map itself or the preference for its style is enough to ask for the
    // cycling look of the line.
    const bool cyclingMap =
        store && store->mapStore &&
        (store->mapStore->mapType.get() == MapStoreType::cycling || store->mapStore->preferCycleStyle);
    for (const PolylineRoute& route : routes) {
        if (route.coordinates.empty())
            continue;
        const QString id = route.reuseIdentifier();
        std::vector<map::LatLng> points;
        for (const Coordinate& c : route.coordinates)
            points.push_back(toLatLng(c));
        map::Feature feature;
        feature.identifier = id;
        feature.geometry = map::Geometry::lineString(points);
        // A source id can exist only once in a style, so a source left from an earlier call gets
        // new data instead of being added again.
        const auto sourced = style.sourceExists(id) ? style.updateGeoJsonSource(id, map::FeatureList{feature})
                                                    : style.addSource(id, map::FeatureList{feature});
        if (!sourced.ok()) {
            print(QStringLiteral("addPolylineRoutes Error: ") + sourced.error());
            return;
        }
        if (style.layerExists(id))
            return;
        // The journey's own line for the leg, in the leg's colour without its alpha: the guided
        // route is always drawn opaque.
        QJsonObject layer = routeLineLayer(route, cyclingMap);
        QJsonObject paint = layer.value(QStringLiteral("paint")).toObject();
        // HexRgb writes no alpha: a red with alpha 128 becomes "#ff0000". Only this paint entry is
        // replaced; the rest of the built layer stays.
        paint.insert(QStringLiteral("line-color"), route.lineColor.name(QColor::HexRgb));
        layer.insert(QStringLiteral("paint"), paint);
        // The line goes under the road labels so that street names stay readable on it. With
        // layers "road", "road-label-small" and "road-label-large", it lands between the first
        // two; a style without such labels gets it on top.
        map::LayerPosition position = map::LayerPosition::top();
        const QStringList layers = style.allLayerIdentifiers();
        // Layers are listed bottom to top; the first road label from the bottom is the one meant.
        for (const QString& layer : layers) {
            if (layer.startsWith(QStringLiteral("road-label"))) {
                position = map::LayerPosition::below(layer);
                break;
            }
        }
        const auto added = style.addLayer(layer, position);
        if (!added.ok()) {
            print(QStringLiteral("addPolylineRoutes Error: ") + added.error());
            return;
        }
    }
}

// Removes the layers of the replaced journey but leaves their sources, which show nothing without
// a layer. If a later route has the same id, addPolylineRoutes updates that source and builds a
// new layer for it.
void OrvelTbTNavigationController::markRouteAsInvalid() {
    TurnByTurnNavigationStore* store = m_store;
    if (!store)
        return;
    map::Style& style = m_map.style();
    for (const PolylineRoute& route : store->deprecatedPolineRoutes.get()) {
        if (route.coordinates.empty())
            continue;
        const QString id = route.reuseIdentifier();
        if (!style.layerExists(id))
            continue;
        if (const auto removed = style.removeLayer(id); !removed.ok())
            print(QStringLiteral("remove layer error: ") + removed.error());
    }
}

void OrvelTbTNavigationController::drawPassedOutPolyline(const Coordinate& position) {
    TurnByTurnNavigationStore* store = m_store;
    // While the journey is being replaced or is over, the trace neither grows nor is redrawn.
    if (store && (store->isReroute.get() || store->isRerouting.get() || store->isFinished.get()))
        return;
    updatePassedOutPolyline(position);
    // The store is fetched again because the update in between works on it and the guarded pointer
    // may have become null.
    store = m_store;
    if (!store || store->passedLocation.get().empty())
        return;
    const std::vector<Coordinate>& trace = store->passedLocation.get();
    map::Style& style = m_map.style();
    // The map holds the trace as last drawn: only what changed since goes to it, so a position
    // costs the same at the end of a long ride as at its start.
    map::MapResult sourced = map::MapResult::failure(QString());
    // Extending needs a line already on the map with at least one unchanged point. A newly loaded
    // style has no such source, and a trace cleared by applyReroute keeps no point, so both take
    // the whole-line path below.
    if (style.sourceExists(kTraceId) && m_traceDrawn > 0 && m_traceKept > 0) {
        std::vector<map::LatLng> added;
        for (std::size_t i = m_traceKept; i < trace.size(); ++i)
            added.push_back(toLatLng(trace[i]));
        // The second argument is how many points to drop from the end of the drawn line. With 10
        // drawn, 8 kept and 11 now in the trace, 2 are dropped and the points at index 8, 9 and 10
        // are added, which gives 11 again.
        sourced = style.extendGeoJsonLine(kTraceId, m_traceDrawn - m_traceKept, added);
    }
    // The result starts out as a failure, so an extension that was not tried and one that was
    // refused both end in sending the whole line.
    if (!sourced.ok()) {
        std::vector<map::LatLng> points;
        for (const Coordinate& c : trace)
            points.push_back(toLatLng(c));
        const map::Feature feature{kTraceId, {}, map::Geometry::lineString(points)};
        sourced = style.sourceExists(kTraceId)
                      ? style.updateGeoJsonSource(kTraceId, map::FeatureList{feature})
                      : style.addSource(kTraceId, map::FeatureList{feature});
    }
    if (!sourced.ok()) {
        // What the map holds is now uncertain; zero makes the next draw send the whole line.
        m_traceDrawn = 0;
        print(QStringLiteral("ERROR ") + sourced.error());
        return;
    }
    // Both counts move only after the map took the line. editTrace reports later changes against
    // them, so setting them earlier would leave a gap after a failed draw.
    m_traceDrawn = trace.size();
    m_traceKept = trace.size();
    if (style.layerExists(kTraceId))
        return;
    // Under the traveller's marker when it is there (the map's own puck is no style layer).
    const auto placement =
        style.layerExists(kMarkerId) ? map::LayerPosition::below(kMarkerId) : map::LayerPosition::top();
    const auto added = style.addLayer(lineLayer(kTraceId, linearZoomWidth(5, 8, 18, 8),
                                                QColor(Qt::gray).name(QColor::HexRgb), std::nullopt),
                                      placement);
    if (!added.ok())
        print(QStringLiteral("ERROR ") + added.error());
}

// Moves and turns the marker by changing two properties of the layer that mapLoaded adds. Until
// that layer exists the change fails and is only logged.
void OrvelTbTNavigationController::updateMarker(const Coordinate& position, double heading) {
    if (m_appState != GuidanceAppState::active)
        return;
    map::Style& style = m_map.style();
    // The location indicator takes latitude first, then longitude and altitude, unlike GeoJSON,
    // where longitude comes first.
    const QJsonArray location{position.latitude, position.longitude, 0.0};
    auto updated = style.setLayerProperty(kMarkerId, QStringLiteral("location"), location);
    if (updated.ok())
        updated = style.setLayerProperty(kMarkerId, QStringLiteral("bearing"), heading);
    if (!updated.ok())
        print(QStringLiteral("Error: ") + updated.error());
}

void OrvelTbTNavigationController::mapLoaded() {
    TurnByTurnNavigationStore* store = m_store;
    if (store && store->isFinished.get())
        return;
    // A set flag would keep drawPassedOutPolyline from drawing, so it is cleared before the trip
    // is put on the map.
    if (store)
        store->isRerouting = false;
    // Without a known location the camera stays where it is, at first the view set in the
    // constructor.
    if (const auto latest = m_map.latestLocation(); latest && store) {
        map::CameraOptions options;
        options.center = toLatLng(*latest);
        options.zoom = store->settings().zoomInitial();
        options.bearing = 0;
        options.pitch = store->settings().tiltInitial();
        m_map.ease(options, 2000ms, map::AnimationCurve::EaseInOut);
    }
    if (store && store->poylineRoutes.get())
        addPolylineRoutes(*store->poylineRoutes.get());
    addDestinationMarker();
    const std::optional<Coordinate> position = store ? store->currentPosition() : std::nullopt;
    // All existing points are kept and the current position is added at the end, so a trace from
    // before a style change goes on, and a new trip's trace begins here.
    if (position && m_store)
        editTrace(m_store->passedLocation.get().size(),
                  {Coordinate{position->latitude, position->longitude}});
    // This test may finish the trip; the flag is checked right after it, and an arrived traveller
    // gets no turning marker.
    showArrivedViewWarningIfReachDestination(position);
    if (m_store && m_store->isFinished.get())
        return;
    map::Style& style = m_map.style();
    // The image is registered before the layer because the layer refers to it by name.
    if (const auto image = style.addImage(kMarkerImage, markerImage(m_darkAppearance.value_or(false)), false,
                                          kMarkerPixelRatio);
        !image.ok()) {
        print(QStringLiteral("SOME ERROR: ") + image.error());
        return;
    }
    QJsonObject paint{{QStringLiteral("bearing-image"), kMarkerImage}};
    // With no position yet the layer is added without a location, and the first updateMarker call
    // supplies it.
    if (position)
        paint.insert(QStringLiteral("location"), QJsonArray{position->latitude, position->longitude, 0.0});
    // A layer id can exist only once in a style, so a marker left from an earlier call is removed
    // before the new one is added.
    if (style.layerExists(kMarkerId))
        (void)style.removeLayer(kMarkerId);
    const QJsonObject layer{{QStringLiteral("id"), kMarkerId},
                            {QStringLiteral("type"), QStringLiteral("location-indicator")},
                            {QStringLiteral("paint"), paint}};
    if (const auto added = style.addLayer(layer); !added.ok())
        print(QStringLiteral("SOME ERROR: ") + added.error());
}

void OrvelTbTNavigationController::loadInitialStyle(bool darkAppearance) {
    // Remembered even when there is no map store: mapLoaded picks the marker's art by it, and
    // traitCollectionDidChange compares against it.
    m_darkAppearance = darkAppearance;
    const TurnByTurnNavigationStore* store = m_store;
    if (!store || !store->mapStore)
        return;
    const QUrl style =
        store->mapStore->styleURLFor(darkAppearance ? InterfaceStyle::dark : InterfaceStyle::light);
    if (!style.isEmpty())
        m_map.loadStyleUri(style);
}

void OrvelTbTNavigationController::traitCollectionDidChange(bool darkAppearance) {
    // The first appearance ever told counts as a change, since there is nothing to compare it
    // with.
    const bool changed = !m_darkAppearance || *m_darkAppearance != darkAppearance;
    m_darkAppearance = darkAppearance;
    if (!changed)
        return;
    // The lines of legs without a colour of their own take the appearance's colour: they are drawn
    // again in it on the style the change loads.
    if (TurnByTurnNavigationStore* store = m_store; store && store->journeyDetailItem.get())
        store->poylineRoutes =
            polylineRoutes(store->journeyDetailItem.get()->journeyTripChain, darkAppearance);
    // Requested only after the lines are rebuilt, because mapLoaded reads the store's routes when
    // the new style has loaded.
    refreshMapStyleFromStoreIfRequired();
}

void OrvelTbTNavigationController::refreshMapStyleFromStoreIfRequired() {
    const TurnByTurnNavigationStore* store = m_store;
    if (!store || !store->mapStore)
        return;
    const QUrl style = store->mapStore->styleURLFor(m_darkAppearance.value_or(false) ? InterfaceStyle::dark
                                                                                     : InterfaceStyle::light);
    if (style.isEmpty() || m_map.styleUri().toString() == style.toString())
        return;
    m_map.loadStyleUri(style);
}

void OrvelTbTNavigationController::addDestinationMarker() {
    const TurnByTurnNavigationStore* store = m_store;
    if (!store || !store->journeyDetailItem.get())
        return;
    const auto& destination = store->journeyDetailItem.get()->toDestination;
    // A trip to a favourite place or stop ends at that favourite's pin, as on the main map.
    std::vector<FavouriteItem> places;
    // Without a map store both lists stay empty, so no favourite can match the destination.
    std::vector<PointOfInterest> stops;
    if (store->mapStore) {
        const FavouriteManager& favourites = store->mapStore->favouriteManager();
        places = favourites.favouriteItems.get();
        stops = favourites.favouritePOIItems.get();
    }
    const auto marker = JourneyRouteAnnotation::create(destination.get(), JourneyRouteAnnotation::PointType::to,
                                                       QString(), places, stops);
    if (marker)
        m_map.setDestinationMarker(marker->pointAnnotation);
}

// Switches the map to the replaced journey. The flag is cleared at the start, so a second call for
// the same reroute does nothing and trace drawing is no longer held back by it.
void OrvelTbTNavigationController::applyReroute() {
    TurnByTurnNavigationStore* store = m_store;
    if (!store || !store->isReroute.get())
        return;
    store->isReroute = false;
    // The old layers go before the new lines are added: addPolylineRoutes does not rebuild a layer
    // that exists, so a leg with the same id would keep its old look.
    markRouteAsInvalid();
    // A new trip without legs has nothing to follow: it counts as arrived.
    showArrivedViewWarningIfReachDestination(std::nullopt);
    if (store->poylineRoutes.get())
        addPolylineRoutes(*store->poylineRoutes.get());
    store->flatPassedPoint = 0;
    // Keeping no points empties the trace, and the next draw that has points replaces the whole
    // travelled line instead of extending the old journey's.
    editTrace(0, {});
    store->isNeedUpdateAfterRerouting = true;
}

} // namespace orvel
