/*
 * Hosts the live map inside a QML item and passes the item's properties on to the controller.
 * Setters store their values at any time, while makeIfReady() waits for the store and for QML
 * completion before it builds the map view and controller and hands over what was stored. From
 * then on changed layout and appearance values go straight to the controller, and hostUpdated()
 * repeats the layout values on each pass. Region changes travel back through a subject that is
 * relayed as a Qt signal.
 */
#include "MapViewRepresentable.h"

#include "app/common/DebugLog.h"
#include "app/common/OrvelLocationManager.h"
#include "app/common/OrvelStaticContent.h"
#include "app/favourites/FavouriteManager.h"
#include "app/map/MapEventsSource.h"
#include "app/map/MapStore.h"
#include "app/map/MapViewController.h"
#include "platform/map/MapView.h"
#include "platform/reactive/MainLoopScheduler.h"

namespace orvel {

MapViewRepresentable::MapViewRepresentable(QQuickItem* parent)
    : QQuickItem(parent) {
    m_regionChangingSignal = m_mapRegionChanging.sink([this](const Unit&) { Q_EMIT regionChanging(); });
}

MapViewRepresentable::~MapViewRepresentable() {
    // The subscription's callback captures this item, so it is cancelled before anything is torn
    // down.
    m_regionChangingSignal.cancel();
    delete m_controller; // before the map view it drives
    m_controller = nullptr;
}

QObject* MapViewRepresentable::mapViewObject() const {
    return m_mapView;
}

void MapViewRepresentable::setStore(MapStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    Q_EMIT storeChanged();
    makeIfReady();
}

void MapViewRepresentable::setViewState(QObject* viewState) {
    if (m_viewState == viewState)
        return;
    m_viewState = viewState;
    Q_EMIT viewStateChanged();
    makeIfReady();
}

// Unlike the setters below, this one does not return early on an equal value: the controller is
// told each time, and only the change signal is held back.
void MapViewRepresentable::setAvailableTopSpace(double value) {
    const bool changed = value != m_availableTopSpace;
    m_availableTopSpace = value;
    if (changed)
        Q_EMIT availableTopSpaceChanged();
    if (m_controller)
        m_controller->setAvailableTopSpace(value);
}

void MapViewRepresentable::setCardColumnWidth(double value) {
    if (value == m_cardColumnWidth)
        return;
    m_cardColumnWidth = value;
    // Before the controller exists the value is only stored; makeIfReady() hands it over later.
    if (m_controller)
        m_controller->setCardColumnWidth(value);
    Q_EMIT cardColumnWidthChanged();
}

void MapViewRepresentable::setTopEdgeClearance(double value) {
    if (value == m_topEdgeClearance)
        return;
    m_topEdgeClearance = value;
    if (m_controller)
        m_controller->setTopEdgeClearance(value);
    Q_EMIT topEdgeClearanceChanged();
}

void MapViewRepresentable::setDarkAppearance(bool dark) {
    if (dark == m_dark)
        return;
    m_dark = dark;
    if (m_controller)
        m_controller->setDarkAppearance(dark);
    Q_EMIT darkAppearanceChanged();
}

void MapViewRepresentable::hostUpdated() {
    if (!m_controller)
        return;
    // The width goes first, so it is already current when the free space makes the camera
    // re-frame.
    m_controller->setCardColumnWidth(m_cardColumnWidth);
    m_controller->setAvailableTopSpace(m_availableTopSpace);
    m_controller->showMapLogoAndAttribution = m_showLogo;
    m_controller->adjustMapLogoPos();
    // The map item exposes nothing to assistive technology: its places are read through the cards.
    if (!m_accessibilityElementsHidden)
        print(QStringLiteral("WARNING: Overriding mapView.accessibilityElementsHidden to true"));
}

void MapViewRepresentable::componentComplete() {
    QQuickItem::componentComplete();
    // QML assigns the initial properties before completion; waiting for this flag lets them all
    // arrive before the map is made.
    m_complete = true;
    makeIfReady();
}

void MapViewRepresentable::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_mapView)
        m_mapView->setSize(newGeometry.size());
}

// Called whenever one of the conditions may have become true, so the store and completion can come
// in either order. An existing controller ends the call, which keeps the map from being made
// twice.
void MapViewRepresentable::makeIfReady() {
    if (m_controller || !m_complete || !m_store)
        return;
    rx::Scheduler& scheduler = m_scheduler ? *m_scheduler : rx::MainLoopScheduler::shared();
    OrvelLocationManager& location =
        m_locationManager ? *m_locationManager : OrvelLocationManager::sharedInstance();

    m_mapView = new map::MapView(this);
    m_mapView->setScheduler(scheduler);
    // Geometry changes before this point found no map view, so the current size is applied here.
    m_mapView->setSize(size());

    m_controller = new MapViewController(scheduler, location);
    m_controller->setAppFlavour(OrvelStaticContent::appFlavourString());
    m_controller->setDarkAppearance(m_dark);
    m_controller->setCardColumnWidth(m_cardColumnWidth);
    m_controller->setTopEdgeClearance(m_topEdgeClearance);
    m_controller->setStore(m_store);
    // These are functions rather than lists, so each call reads the favourites as they are then.
    m_controller->setFavouritesSource({
        [] { return FavouriteManager::defaultStore().favouritePOIItems.get(); },
        [] { return FavouriteManager::defaultStore().favouriteItems.get(); },
    });
    MapViewControllerEvents events;
    // Anything that is no source of map events leaves the events unset.
    if (auto* source = qobject_cast<MapEventsSource*>(m_viewState.data()))
        events = source->mapEvents();
    else if (m_viewState)
        print(QStringLiteral("MapViewRepresentable: viewState sends no map events"));
    // Set after the source's events are taken, so this item's own subject replaces whatever the
    // source had there.
    events.mapRegionChanging = m_mapRegionChanging;
    m_controller->setEvents(std::move(events));
    m_controller->setAvailableTopSpace(m_availableTopSpace);
    // Comes after the setters and the events above, so the controller loads with all of them in
    // place.
    m_controller->viewDidLoad(*m_mapView);
    // QML reads mapView again on this signal, so it is sent only once the view is set and loaded.
    Q_EMIT made();
    hostUpdated();
}

} // namespace orvel

#include "moc_MapViewRepresentable.cpp"
