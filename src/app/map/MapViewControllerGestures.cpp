/*
 * Turns touches on the map into selections sent on the controller's event subjects. A single tap
 * takes one of two paths: a query of the rendered features under the finger, answered in
 * tapQueryAnswered(), or a hit on an annotation, reported with the manager that owns it. A long
 * press creates a pin and holds it in lastPinnedAnnotation until the press ends. The store
 * supplies the lists in which tapped ids are looked up, and its filter and routes decide which
 * taps count.
 */
#include "MapViewController.h"

#include "app/common/AnalyticsManager.h"
#include "app/common/DebugLog.h"
#include "app/map/MapSourceFeatures.h"
#include "platform/foundation/NumberText.h"

#include <algorithm>

namespace orvel {

namespace {

// Gives the analytics event for a tapped stop, or nothing for a type without one; the caller then
// records no event.
std::optional<AnalyticsConstants::NamedEvent> stopTapEvent(PointOfInterestType type) {
    using E = AnalyticsConstants::NamedEvent;
    switch (type) {
    case PointOfInterestType::train_station:
        return E::train_poi_tapped;
    case PointOfInterestType::tram_stop:
        return E::tram_poi_tapped;
    case PointOfInterestType::bus_stop:
        return E::bus_poi_tapped;
    case PointOfInterestType::ferry_stop:
        return E::ferry_poi_tapped;
    case PointOfInterestType::night_bus_stop:
        return E::night_bus_poi_tapped;
    case PointOfInterestType::tarni_station:
        return E::tarni_station_poi_tapped;
    }
    return std::nullopt;
}

} // namespace

// ------------------------------------------------------------------------------------------ Touches

void MapViewController::gestureManagerDidBegin(map::GestureType type) {
    // A tap or a long press leaves the camera where it is; every other gesture moves the map.
    if (!m_store || type == map::GestureType::SingleTap || type == map::GestureType::LongPress)
        return;
    // Tells listeners that the traveller, not the app, is moving the map.
    m_store->travellerMovedMapPublisher.send();
}

void MapViewController::gestureManagerDidEnd(map::GestureType type, bool /*willAnimate*/) {
    // Only a single tap looks for parking, and only where that tap was: the end of a pan or a pinch
    // must never open a card for whatever lies under an old tap point.
    if (type != map::GestureType::SingleTap || !m_mapView)
        return;
    if (const auto point = m_mapView->lastSingleTapLocation())
        handleMapTapped(*point);
}

void MapViewController::handleMapTapped(QPointF point) {
    if (!m_mapView)
        return;
    // The answer comes through a callback that may run after the controller is gone. The QPointer
    // then reads null and the answer is dropped.
    m_mapView->queryRenderedFeatures(point, [guard = QPointer<MapViewController>(this)](
                                                Result<std::vector<map::QueriedFeature>, QString> answer) {
        if (!guard)
            return;
        if (!answer) {
            print(QStringLiteral("Query error: ") + answer.error());
            return;
        }
        guard->tapQueryAnswered(answer.value());
    });
}

// Type and id must both match, so an on-street place and an off-street one sharing an id stay
// apart. The result is null when there is no store, no loaded list or no match, and callers must
// check for it.
std::shared_ptr<POIParkingAnnotation> MapViewController::getPOIParking(POIParkingType type,
                                                                       const QString& pointId) const {
    if (!m_store || !m_store->pOIParkingAnnotations.get())
        return nullptr;
    for (const auto& p : *m_store->pOIParkingAnnotations.get())
        if (p->type == type && p->pointID == pointId)
            return p;
    return nullptr;
}

// Picks what the tap selects from the features under it. With the parking filter on, an on-street
// place known to the store goes first; otherwise the first feature from the stop, parking or
// on-street source decides, by its "property-identifier". A tap that touches none of these sources
// selects nothing.
void MapViewController::tapQueryAnswered(const std::vector<map::QueriedFeature>& features) {
    const auto found = std::find_if(features.begin(), features.end(), [](const map::QueriedFeature& f) {
        return f.sourceId == kStopSourceId || f.sourceId == kParkingSourceId ||
               f.sourceId == kOnStreetSourceId;
    });
    if (found == features.end())
        return;
    print(QStringLiteral("Tapped Feature : ") + found->description());

    if (m_store && m_store->filterActive.get() == FilterPOIType::parking) {
        // Searches all features, not just the one found above, so an on-street place wins even
        // when a stop was listed before it. If none matches, the code below still handles the
        // found feature.
        for (const map::QueriedFeature& f : features) {
            if (!f.feature.identifier.isString())
                continue;
            const QString id = f.feature.identifier.toString();
            if (!id.contains(QLatin1String("onstreet")))
                continue;
            // "onstreet_42" splits into an empty part and "42", and the second part is the id
            // looked up. An id with "onstreet" but no underscore after it stays in one piece and
            // is skipped.
            const QStringList split = id.split(QStringLiteral("onstreet_"));
            if (split.size() <= 1)
                continue;
            if (auto parking = getPOIParking(POIParkingType::on_street, split.at(1))) {
                if (m_events.selectedPOIParkingAnnotation)
                    m_events.selectedPOIParkingAnnotation->send(parking);
                return;
            }
        }
    }

    const QJsonValue identifier = found->feature.properties.value(QStringLiteral("property-identifier"));
    // A missing property reads as undefined, which is no string, so a feature without it ends
    // here.
    if (!identifier.isString())
        return;
    const QString kind = identifier.toString();
    if (kind == QLatin1String("point_of_interest")) {
        const QJsonValue id = found->feature.properties.value(QStringLiteral("id"));
        const QJsonValue rawType = found->feature.properties.value(QStringLiteral("type"));
        if (!id.isString() || !rawType.isString())
            return;
        const auto type = pointOfInterestTypeFromRaw(rawType.toString());
        // The geometry is read below as the first point of the first part, so both must exist
        // before front() is called on them.
        if (!type || found->feature.geometry.type != map::GeometryType::Point ||
            found->feature.geometry.parts.empty() || found->feature.geometry.parts.front().empty())
            return;
        // The annotation is built from the tapped feature itself, with no lookup in the store. Its
        // geometry is in projected map units and has to be unprojected to a coordinate.
        auto stop = std::make_shared<PointOfInterestAnnotation>(*type, id.toString());
        stop->pointAnnotation.point =
            toCoordinate(map::mercator::unproject(found->feature.geometry.parts.front().front()));
        stop->pointAnnotation.iconImage = toRaw(*type) + QStringLiteral("_selected");
        if (m_events.selectedPointOfInterestAnnotation)
            m_events.selectedPointOfInterestAnnotation->send(stop);
        return;
    }
    if (kind == QLatin1String("point_of_interest_parking_offstreet")) {
        // Looked up by the car park's own id among the off-street places: two places at one
        // position (a car park and a street segment's centre) can never be confused.
        const QJsonValue id = found->feature.properties.value(QStringLiteral("id"));
        if (!id.isString())
            return;
        auto parking = getPOIParking(POIParkingType::off_street, id.toString());
        // A car park that the store does not list opens no card and records no event.
        if (!parking)
            return;
        if (m_events.selectedPOIParkingAnnotation)
            m_events.selectedPOIParkingAnnotation->send(parking);
        // An analytics object given to the controller takes precedence over the shared one.
        AnalyticsUseCase& analytics = m_analytics ? *m_analytics : AnalyticsManager::sharedInstance();
        analytics.captureNamedEvent(AnalyticsConstants::NamedEvent::offstreet_poi_tapped);
    }
}

// Handles taps on annotations: the manager's id tells which list the tapped id belongs to, and
// that list gives the object to send. While routes are shown such taps are ignored, and of several
// annotations hit at once only the first counts.
void MapViewController::annotationManagerDidDetectTappedAnnotations(
    map::PointAnnotationManager& manager, const std::vector<map::PointAnnotation>& annotations) {
    if (!m_store || hasRoutes(*m_store) || annotations.empty())
        return;
    const QString tappedId = annotations.front().id;
    const QString managerId = manager.id();
    // Managers are compared by id, and one that is not set in the store never matches.
    auto matches = [&](map::PointAnnotationManager* candidate) {
        return candidate && candidate->id() == managerId;
    };
    if (matches(m_store->pointAnnotationManager)) {
        const auto& stops = m_store->pointAnnotations.get();
        if (!stops)
            return;
        const auto it = std::find_if(stops->begin(), stops->end(),
                                     [&](const auto& s) { return s->pointAnnotation.id == tappedId; });
        if (it == stops->end())
            return;
        const auto& stop = *it;
        // The favourite state is looked up again at the tap, because the icon name depends on it:
        // the type's raw name followed by "_selected_favourited" or "_selected". Both are written
        // to the store's own annotation object, so they outlast this call.
        stop->isFavourited = favouriteStopIds().contains(stop->pointID);
        stop->pointAnnotation.iconImage =
            toRaw(stop->type) +
            (stop->isFavourited ? QStringLiteral("_selected_favourited") : QStringLiteral("_selected"));
        if (m_events.selectedPointOfInterestAnnotation)
            m_events.selectedPointOfInterestAnnotation->send(stop);
        // The selection has already been sent, so a type without an event still opens normally.
        if (const auto event = stopTapEvent(stop->type)) {
            AnalyticsUseCase& analytics = m_analytics ? *m_analytics : AnalyticsManager::sharedInstance();
            analytics.captureNamedEvent(*event);
        }
        return;
    }
    if (matches(m_store->favouriteItemAnnotationManager)) {
        const auto& favourites = m_store->favouriteItemsAnnotations.get();
        const auto it = std::find_if(favourites.begin(), favourites.end(),
                                     [&](const auto& f) { return f->pointAnnotation.id == tappedId; });
        if (it != favourites.end() && m_events.selectedFavouriteItemAnnotation)
            m_events.selectedFavouriteItemAnnotation->send(*it);
        return;
    }
    if (matches(m_store->pinOnMapAnnotationManager)) {
        const auto& pins = m_store->pinOnMapAnnotations.get();
        const auto it = std::find_if(pins.begin(), pins.end(),
                                     [&](const auto& p) { return p->pointAnnotation.id == tappedId; });
        // The flag is true for an existing pin that was tapped; a pin just made by a long press is
        // sent with false.
        if (it != pins.end() && m_events.selectedPinOnMapAnnotation)
            m_events.selectedPinOnMapAnnotation->send(PinOnMapRequest{*it, true});
    }
}

// Follows one press from start to end. Began makes the pin and sends it, Ended or Cancelled eases
// the camera to it and lets go of it, and Changed does nothing, so the pin stays where the press
// began.
void MapViewController::handleMapLongPressed(map::LongPressState state, QPointF point) {
    switch (state) {
    case map::LongPressState::Began: {
        // Only a new press is refused while a trip is shown or pins are not wanted; the release
        // below always ends the press, so the state never sticks.
        if (m_store && (hasRoutes(*m_store) || !m_store->shouldAllowLongPress))
            return;
        // A pin still held means a press is already under way, so a second Began cannot replace
        // it. A press during a region change is refused as well.
        if (lastPinnedAnnotation || isRegionChanging || !m_mapView)
            return;
        const Coordinate coordinate = toCoordinate(m_mapView->pointToCoordinate(point));
        print(QStringLiteral("tapCoordinate ") + shortestDecimalText(coordinate.latitude) + QLatin1Char(',') +
              shortestDecimalText(coordinate.longitude));
        // The object kept here is the same one that is sent, so the reset at the end of the press
        // drops only the controller's own reference.
        lastPinnedAnnotation = std::make_shared<PinOnMapAnnotation>(coordinate);
        if (m_events.selectedPinOnMapAnnotation)
            m_events.selectedPinOnMapAnnotation->send(PinOnMapRequest{lastPinnedAnnotation, false});
        return;
    }
    case map::LongPressState::Ended:
    case map::LongPressState::Cancelled:
        if (lastPinnedAnnotation) {
            // The coordinate is taken out now because the deferred call may run after the pin has
            // been reset below.
            const map::LatLng target = toLatLng(lastPinnedAnnotation->pointAnnotation.point);
            defer([this, target] { easeTo(target); });
        }
        lastPinnedAnnotation.reset();
        return;
    case map::LongPressState::Changed:
        return;
    }
}

} // namespace orvel
