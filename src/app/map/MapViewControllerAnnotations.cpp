/*
 * Draws the store's lists and selections on the map and moves the camera to match. Stops, dropped
 * pins, the search result, favourites and trip ends are handed as complete lists to point
 * annotation managers kept in the store, while parking and route lines are written as GeoJSON
 * sources with layers on the map's style. A selection has no list of its own: a selected stop is
 * swapped for a highlighted copy in the manager's list, and selected parking is marked while its
 * features are built. The handlers share the store, the map view and the trip's end points, and
 * skip their work when the store, manager or map they need is absent.
 */
#include "MapViewController.h"

#include "app/common/DebugLog.h"
#include "app/map/MapLayerBuilders.h"
#include "app/map/MapSourceFeatures.h"
#include "app/model/Geometry.h"

#include <QSet>

#include <algorithm>

namespace orvel {

namespace {

using namespace std::chrono_literals;

// Half the highlight pin's height of 51, negated: -0.5 * 51 = -25.5. It follows the pin size, so
// changing highlightPinSize moves the selected icon with it.
constexpr double kSelectedStopIconOffset = -0.5 * MapViewController::highlightPinSize.height();
constexpr auto kSearchResultCameraDelay = 300ms;

const std::array<double, 2> kNoIconOffset{0, 0};
const std::array<double, 2> kSelectedIconOffset{0, kSelectedStopIconOffset};

// A parking list split into its off-street places and its street segments, in list order. Each
// part is sized once: a list of thousands would otherwise grow each vector a dozen times.
std::pair<MapStore::ParkingList, MapStore::ParkingList> splitByKind(const MapStore::ParkingList& parking) {
    // Counting first gives both sizes: with 5 places of which 3 are off-street, the parts reserve
    // 3 and 5 - 3 = 2. A place of any other type lands in the second part, so the two counts add
    // up to the list's size.
    const auto offStreetCount = static_cast<std::size_t>(std::count_if(
        parking.begin(), parking.end(), [](const auto& p) { return p->type == POIParkingType::off_street; }));
    std::pair<MapStore::ParkingList, MapStore::ParkingList> split;
    split.first.reserve(offStreetCount);
    split.second.reserve(parking.size() - offStreetCount);
    for (const auto& p : parking)
        (p->type == POIParkingType::off_street ? split.first : split.second).push_back(p);
    return split;
}

} // namespace

// ---------------------------------------------------------------------------------- Stops and sinks

QSet<QString> MapViewController::favouriteStopIds() const {
    // Without a favourites source the set stays empty, and the callers then treat every stop as
    // not favourited.
    QSet<QString> ids;
    if (m_favourites.favouriteStops)
        for (const PointOfInterest& stop : m_favourites.favouriteStops())
            ids.insert(stop.id);
    return ids;
}

// Rebuilds the stop pins from scratch and puts the selection's highlight back on top of the plain
// list. The flags and plain icon names are written into the shared stop objects themselves,
// whereas the highlight is written only into the copy handed to the manager.
void MapViewController::stopListChanged(const MapStore::PointOfInterestList& stops) {
    if (!m_store)
        return;
    map::PointAnnotationManager* manager = m_store->pointAnnotationManager;
    // A shown trip hides the stops but leaves the store's selection as it is.
    if (hasRoutes(*m_store)) {
        if (manager)
            manager->setAnnotations({});
        return;
    }
    // The cycling filter counts as having no selection here, so no stop is highlighted, appended
    // or rebound under it.
    const auto selection =
        m_store->filterActive.get() == FilterPOIType::cycling ? nullptr : m_store->selectedAnnotation.get();
    // The favourite flags follow the favourites as they are now, in both directions.
    const QSet<QString> favourites = favouriteStopIds();
    std::vector<map::PointAnnotation> annotations;
    // One slot more than the list, for a selected stop that the new list no longer contains.
    annotations.reserve(stops.size() + 1);
    for (const auto& stop : stops) {
        stop->isFavourited = favourites.contains(stop->pointID);
        stop->pointAnnotation.iconImage =
            toRaw(stop->type) + (stop->isFavourited ? QStringLiteral("_favourited") : QString());
        annotations.push_back(toMapAnnotation(stop->pointAnnotation));
    }
    std::shared_ptr<PointOfInterestAnnotation> rebound;
    if (selection) {
        // A selected stop missing from the new list, for instance after the map moved away from
        // it, is added at the end so that its pin does not vanish while it is still selected.
        const bool listed =
            std::any_of(stops.begin(), stops.end(), [&](const auto& s) { return *s == *selection; });
        if (!listed) {
            selection->isFavourited = favourites.contains(selection->pointID);
            annotations.push_back(toMapAnnotation(selection->pointAnnotation));
        }
        // The position found here is also valid in `annotations`, because the loop above pushed
        // one entry per stop in the same order and an appended selection comes after them.
        const auto it = std::find_if(stops.begin(), stops.end(),
                                     [&](const auto& s) { return s->pointID == selection->pointID; });
        if (it != stops.end()) {
            auto& highlighted = annotations[static_cast<std::size_t>(it - stops.begin())];
            highlighted.iconImage =
                toRaw((*it)->type) +
                ((*it)->isFavourited ? QStringLiteral("_selected_favourited") : QStringLiteral("_selected"));
            highlighted.iconOffset = kSelectedIconOffset;
            if (*it != selection)
                rebound = *it;
        }
    }
    // The manager gets its list before the selection is rebound: selectedStopChanged looks its
    // stop up in the manager's list by id and highlights nothing when the id is not there.
    if (manager)
        manager->setAnnotations(std::move(annotations));
    // The selection follows its stop into the new list, so the card and the map agree.
    if (rebound) {
        // Carried over before the assignment, because the new list's object knows nothing of an
        // edit in progress and selectedStopChanged reads the flag to choose the icon.
        rebound->isOnEditing = selection->isOnEditing;
        m_store->selectedAnnotation = rebound;
    }
}

// Takes the highlight off the old stop first and then gives it to the new one, so the new stop
// ends up last in the manager's list. Either value may be null: only the old one on a deselection,
// only the new one on a first selection.
void MapViewController::selectedStopChanged(const std::shared_ptr<PointOfInterestAnnotation>& oldValue,
                                            const std::shared_ptr<PointOfInterestAnnotation>& newValue) {
    map::PointAnnotationManager* manager = m_store ? m_store->pointAnnotationManager : nullptr;
    const QSet<QString> favourites = favouriteStopIds();
    // Replaces the annotation with this id and places it last, working on a copy of the manager's
    // list. It uses `manager` without a check, so a call must come after one: `shown` implies a
    // manager, and the second half tests it directly.
    auto moveToEnd = [manager](const QString& id, map::PointAnnotation annotation) {
        std::vector<map::PointAnnotation> list = manager->annotations();
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const map::PointAnnotation& a) { return a.id == id; }),
                   list.end());
        list.push_back(std::move(annotation));
        manager->setAnnotations(std::move(list));
    };
    if (oldValue) {
        const QString id = oldValue->pointAnnotation.id;
        // An old stop that is no longer in the manager's list, as when a trip has emptied it, has
        // its own state reset but is not drawn again.
        const bool shown =
            manager && std::any_of(manager->annotations().begin(), manager->annotations().end(),
                                   [&](const map::PointAnnotation& a) { return a.id == id; });
        oldValue->isFavourited = favourites.contains(oldValue->pointID);
        oldValue->pointAnnotation.iconOffset = kNoIconOffset;
        oldValue->pointAnnotation.iconImage =
            toRaw(oldValue->type) + (oldValue->isFavourited ? QStringLiteral("_favourited") : QString());
        // When the selection only moved to another object for the same stop, the edit goes on and
        // the flag must survive.
        if (!(newValue && newValue->pointID == oldValue->pointID))
            oldValue->isOnEditing = false;
        if (shown)
            moveToEnd(id, toMapAnnotation(oldValue->pointAnnotation));
        // Closing a stop while a search result is still selected brings the camera back to that
        // result. Moving straight on to another stop does not.
        if (m_store && m_store->selectedSearchResult.get() && !newValue) {
            const Geometry g = m_store->selectedSearchResult.get()->geometry();
            easeTo({g.latitude, g.longitude});
        }
    }
    if (newValue && manager) {
        const QString id = newValue->pointAnnotation.id;
        const auto& list = manager->annotations();
        const auto found =
            std::find_if(list.begin(), list.end(), [&](const map::PointAnnotation& a) { return a.id == id; });
        if (found == list.end())
            return;
        // A copy, for two reasons: the stop's own annotation keeps its plain icon, and `found`
        // points into the list that moveToEnd is about to replace.
        map::PointAnnotation highlighted = *found;
        const bool favourite = favourites.contains(newValue->pointID);
        newValue->isFavourited = favourite;
        // A stop being edited shows the favourite icon even before it is among the favourites.
        highlighted.iconImage = toRaw(newValue->type) + (favourite || newValue->isOnEditing
                                                             ? QStringLiteral("_selected_favourited")
                                                             : QStringLiteral("_selected"));
        highlighted.iconOffset = kSelectedIconOffset;
        moveToEnd(id, std::move(highlighted));
    }
}

// ------------------------------------------------------------------------------------------ Parking

std::optional<QString> MapViewController::selectedParkingPointID() const {
    if (m_store && m_store->selectedParkingAnnotation.get())
        return m_store->selectedParkingAnnotation.get()->pointID;
    return std::nullopt;
}

// `list` is dereferenced once a store is set, so it must not be null; an empty list is fine and
// clears the parking.
void MapViewController::parkingListChanged(const std::shared_ptr<const MapStore::ParkingList>& list) {
    if (!m_store)
        return;
    // The previous list is often the last owner of thousands of places: the map frees it after
    // the frame that draws this one.
    if (auto previous = std::exchange(m_drawnParking, list); previous && m_mapView)
        m_mapView->releaseAfterFrame(std::move(previous));
    const MapStore::ParkingList& parking = *list;
    // Under any other filter the sources are written with no features, which clears the map
    // without removing sources or layers. The street segments in the store go as well, so a later
    // redraw from them draws nothing.
    if (m_store->filterActive.get() != FilterPOIType::parking) {
        addPOIs({});
        m_store->onStreetLayers.clear();
        addOnStreetLines({});
        return;
    }
    auto [offStreet, onStreet] = splitByKind(parking);
    addPOIs(offStreet);
    // The current list replaces the last one: the street layers draw this region only.
    m_store->onStreetLayers = onStreet;
    addOnStreetLines(onStreet);
}

// The highlight is part of the features, so a new selection means writing both parking sources
// again. The selected id is read from the store and not from `newValue`, so the store must already
// hold the new selection when this runs.
void MapViewController::selectedParkingChanged(const std::shared_ptr<POIParkingAnnotation>& oldValue,
                                               const std::shared_ptr<POIParkingAnnotation>& newValue) {
    if (!m_store)
        return;
    if (oldValue && m_store->selectedSearchResult.get() && !newValue) {
        const Geometry g = m_store->selectedSearchResult.get()->geometry();
        easeTo({g.latitude, g.longitude});
    }
    if (m_store->filterActive.get() == FilterPOIType::parking)
        reloadPOIParking();
}

void MapViewController::reloadPOIParking() {
    if (!m_store || !m_store->pOIParkingAnnotations.get() || !m_mapView)
        return;
    // Outside the parking filter nothing is touched, not even cleared; parkingListChanged does the
    // clearing.
    if (m_store->filterActive.get() != FilterPOIType::parking)
        return;
    auto [offStreet, onStreet] = splitByKind(*m_store->pOIParkingAnnotations.get());
    addPOIs(offStreet);
    m_store->onStreetLayers = onStreet;
    addOnStreetLines(onStreet);
    // Needed before the random pick below: with no segments, size() - 1 would wrap round to the
    // largest unsigned value and the index would run past the end.
    if (m_store->onStreetLayers.empty())
        return;
    // A second drawing on the next turn, unless the picked segment already has a layer of its own
    // (the street layers are shared, so it never has).
    std::uniform_int_distribution<std::size_t> pick(0, m_store->onStreetLayers.size() - 1);
    const auto& probe = m_store->onStreetLayers[pick(m_random)];
    const QString probeId = QStringLiteral("onstreet_") + probe->reuseIdentifier();
    if (m_mapView->style().layerExists(probeId))
        return;
    // The segments are read when the work runs, so a list that arrived in between is drawn instead
    // of the one from this call. If the store has gone by then, the street source is emptied.
    defer([this] { addOnStreetLines(m_store ? m_store->onStreetLayers : MapStore::ParkingList{}); });
}

void MapViewController::addPOIs(const MapStore::ParkingList& offStreet) {
    if (!m_mapView)
        return;
    map::Style& style = m_mapView->style();
    map::FeatureList features = offStreetFeatures(offStreet, selectedParkingPointID());
    // The source's presence decides between creating and updating, so the first drawing on a style
    // without it needs no separate set-up step.
    if (!style.sourceExists(kParkingSourceId)) {
        configMapSource(style, features, true, m_dark);
        return;
    }
    if (auto updated = style.updateGeoJsonSource(kParkingSourceId, std::move(features)); !updated)
        print(QStringLiteral("UpdateGEOJSONSource Error: ") + updated.error());
}

void MapViewController::addOnStreetLines(const MapStore::ParkingList& onStreet) {
    if (!m_mapView)
        return;
    map::Style& style = m_mapView->style();
    map::FeatureList features = onStreetFeatures(onStreet, selectedParkingPointID());
    // The source is written before the layers that refer to it by id. If the write fails, the
    // layers are left as they are.
    const map::MapResult written = style.sourceExists(kOnStreetSourceId)
                                       ? style.updateGeoJsonSource(kOnStreetSourceId, std::move(features))
                                       : style.addSource(kOnStreetSourceId, std::move(features));
    if (!written)
        return;
    configStreetLineLayer(style, kOnStreetSourceId, false, m_dark);
    configStreetLineLayer(style, kOnStreetSourceId, true, m_dark);
    configInLineIcon(style, kOnStreetSourceId);
}

// ----------------------------------------------------------------------------- Filter, pins, trips

void MapViewController::filterChanged() {
    if (!m_store)
        return;
    const FilterPOIType filter = m_store->filterActive.get();
    m_store->setActiveMap(filter);
    // Cycling drops both selections, parking keeps only a selected parking place, and the rest
    // keep only a selected stop. There is no default case, so a filter value added later would
    // clear neither until it is listed here.
    switch (filter) {
    case FilterPOIType::cycling:
        m_store->selectedParkingAnnotation = nullptr;
        m_store->selectedAnnotation = nullptr;
        break;
    case FilterPOIType::parking:
        m_store->selectedAnnotation = nullptr;
        break;
    case FilterPOIType::none:
    case FilterPOIType::petrol:
    case FilterPOIType::public_transport:
        m_store->selectedParkingAnnotation = nullptr;
        break;
    }
    // Comes last, so that the store chooses the style with the new active map and the cleared
    // selections already in place.
    refreshMapStyleFromStoreIfRequired();
}

// Draws the dropped pins and then picks the camera move by their number: none leaves the camera
// alone, one is centred, and several are framed together unless a favourite pin is among them.
void MapViewController::pinsChanged(const std::vector<std::shared_ptr<PinOnMapAnnotation>>& pins) {
    map::PointAnnotationManager* manager = m_store ? m_store->pinOnMapAnnotationManager : nullptr;
    if (manager) {
        std::vector<map::PointAnnotation> annotations;
        // Handed over in reverse, so the first pin of the store's list is the last in the
        // manager's.
        for (auto it = pins.rbegin(); it != pins.rend(); ++it)
            annotations.push_back(toMapAnnotation((*it)->pointAnnotation));
        manager->setAnnotations(std::move(annotations));
    }
    if (m_mapView) {
        if (auto moved = m_mapView->style().moveLayerToTop(manager ? manager->layerId() : QString()); !moved)
            print(QStringLiteral("Cannot move layer to top: ") + moved.error());
    }
    if (!m_mapView || pins.empty())
        return;
    // Tested before the favourite check, so a lone favourite pin is still centred, while two pins
    // of which one is a favourite leave the camera where it is.
    if (pins.size() == 1) {
        easeTo(toLatLng(pins.front()->pointAnnotation.point));
        return;
    }
    const bool favouritePin = std::any_of(pins.begin(), pins.end(), [](const auto& pin) {
        return dynamic_cast<const FavouritePinOnMapAnnotation*>(pin.get()) != nullptr;
    });
    if (favouritePin)
        return;
    // Built again because the list above was moved into the manager, and exists only when there is
    // one.
    std::vector<map::PointAnnotation> annotations;
    for (const auto& pin : pins)
        annotations.push_back(toMapAnnotation(pin->pointAnnotation));
    showAnnotations(*m_mapView, annotations, pinEdgeInset(), true);
}

void MapViewController::searchResultPinChanged(
    const std::shared_ptr<SearchDestinationResultAnnotation>& pin) {
    if (!m_store)
        return;
    map::PointAnnotationManager* manager = m_store->searchDestinationResultAnnotationManager;
    if (!pin) {
        // A cleared result never leaves its pin behind, whatever else is on the map.
        if (manager)
            manager->setAnnotations({});
        return;
    }
    if (!m_store->pinOnMapAnnotations.get().empty())
        return; // dropped pins take precedence over the result's pin
    if (manager)
        manager->setAnnotations({toMapAnnotation(pin->pointAnnotation)});
    // The position is captured by value and stays that of this result, while the zoom level is
    // read only when the move runs, 300 ms later.
    const map::LatLng target = toLatLng(pin->pointAnnotation.point);
    defer([this, target] { easeTo(target, selectedPOIZoomLevel); }, kSearchResultCameraDelay);
}

void MapViewController::favouritePlacesChanged(
    const std::vector<std::shared_ptr<FavouriteItemAnnotation>>& favourites) {
    if (!m_store)
        return;
    const auto& result = m_store->selectedSearchResult.get();
    std::vector<map::PointAnnotation> annotations;
    // A favourite that is also the selected search result is left out, so the same place does not
    // get two pins.
    for (const auto& favourite : favourites)
        if (!result || favourite->pointId != result->id())
            annotations.push_back(toMapAnnotation(favourite->pointAnnotation));
    if (auto* manager = m_store->favouriteItemAnnotationManager)
        manager->setAnnotations(std::move(annotations));
}

void MapViewController::journeyEndsChanged(const JourneyEnds& ends) {
    map::PointAnnotationManager* manager = m_store ? m_store->journeyRouteAnnotationManager : nullptr;
    if (manager)
        manager->setAnnotations({});
    // Without end points frameTrip does nothing, so clearing them here also stops framing once the
    // trip is gone.
    m_tripEnds.clear();
    if (!ends)
        return;
    std::vector<map::PointAnnotation> annotations{toMapAnnotation(ends->first->pointAnnotation),
                                                  toMapAnnotation(ends->second->pointAnnotation)};
    // Passed as a copy, since the two points are read from `annotations` just below.
    if (manager)
        manager->setAnnotations(annotations);
    // Must be set before frameTrip, which returns at once while there are no end points.
    m_tripEnds = {annotations[0].point, annotations[1].point};
    frameTrip(false);
    if (m_store) {
        // Only the drawn pins go; the store keeps its search result and its favourites.
        if (auto* searchResult = m_store->searchDestinationResultAnnotationManager)
            searchResult->setAnnotations({});
        if (auto* favourites = m_store->favouriteItemAnnotationManager)
            favourites->setAnnotations({});
    }
}

void MapViewController::routesChanged(const std::vector<PolylineRoute>& previous,
                                      const std::vector<PolylineRoute>& routes) {
    if (m_mapView) {
        // Routes are matched by identifier. Going from A and B to B and C removes A, leaves B in
        // place for addPolylineRoutes to update, and adds C.
        QSet<QString> kept;
        for (const PolylineRoute& route : routes)
            kept.insert(route.reuseIdentifier());
        map::Style& style = m_mapView->style();
        for (const PolylineRoute& old : previous) {
            const QString id = old.reuseIdentifier();
            if (kept.contains(id))
                continue;
            // The layer goes before its source, because a style does not give up a source that a
            // layer still uses. If removing the layer fails, the source is therefore left too.
            if (style.layerExists(id)) {
                if (auto removed = style.removeLayer(id); !removed) {
                    print(QStringLiteral("remove polyline error: ") + removed.error());
                    continue;
                }
            }
            if (style.sourceExists(id)) {
                if (auto removed = style.removeSource(id); !removed)
                    print(QStringLiteral("remove polyline error: ") + removed.error());
            }
        }
    }
    addPolylineRoutes(routes);
    refreshMapStyleFromStoreIfRequired();
    adjustMapLogoPos();
    // End pins and routes arrive separately and each frames the trip. If the routes come first
    // this call does nothing for lack of end points, and journeyEndsChanged then frames with the
    // routes already in the store; in the other order this call widens the frame to the whole
    // route.
    if (!routes.empty())
        frameTrip(false);
}

void MapViewController::frameTrip(bool animated) {
    if (!m_mapView || m_tripEnds.empty())
        return;
    // The route may lead far from the straight line between its ends (a tram leg round a bay):
    // the whole of it is framed, not only the two pins.
    std::vector<map::LatLng> points = m_tripEnds;
    // Without a store or routes the two end points alone are framed. With two routes of 40 and 10
    // points, 52 points go into the fit.
    if (m_store) {
        if (const auto& routes = m_store->polylineRoutes.get())
            for (const PolylineRoute& route : *routes)
                for (const Coordinate& c : route.coordinates)
                    points.push_back(toLatLng(c));
    }
    showCoordinates(*m_mapView, points, tripEdgeInset(), animated);
}

void MapViewController::addPolylineRoutes(const std::vector<PolylineRoute>& routes) {
    if (!m_mapView)
        return;
    map::Style& style = m_mapView->style();
    const bool cyclingMap =
        m_store && (m_store->mapType.get() == MapStoreType::cycling || m_store->preferCycleStyle);
    std::optional<QString> journeyPinLayer;
    if (m_store && m_store->journeyRouteAnnotationManager)
        journeyPinLayer = m_store->journeyRouteAnnotationManager->layerId();
    for (const PolylineRoute& route : routes) {
        // A route without points has no line to draw, and skipping it does not hold up the routes
        // after it.
        if (route.coordinates.empty())
            continue;
        const QString id = route.reuseIdentifier();
        std::vector<map::LatLng> line;
        line.reserve(route.coordinates.size());
        for (const Coordinate& c : route.coordinates)
            line.push_back(toLatLng(c));
        map::Feature feature;
        feature.identifier = id;
        feature.geometry = map::Geometry::lineString(line);
        // `step` carries the outcome along: each later operation runs only if the one before
        // succeeded, and the first error is the one printed.
        map::MapResult step = style.sourceExists(id)
                                  ? style.updateGeoJsonSource(id, map::FeatureList{feature})
                                  : style.addSource(id, map::FeatureList{feature});
        // An existing layer is taken out and added again, so that the line's look and its place
        // among the layers follow the current map type and pin layer. The source stays and only
        // has its data replaced.
        if (step && style.layerExists(id))
            step = style.removeLayer(id);
        if (step)
            step =
                style.addLayer(routeLineLayer(route, cyclingMap), routeLayerPosition(style, journeyPinLayer));
        if (!step) {
            print(QStringLiteral("addPolylineRoutes Error: ") + step.error());
            // The first failure ends the drawing: routes already added stay on the map and the
            // remaining ones are not tried.
            break;
        }
    }
    // A route's identifier holds its ends' positions, which the log rounds as it rounds every other.
    for (const QString& id : style.allLayerIdentifiers())
        print(id);
}

} // namespace orvel
