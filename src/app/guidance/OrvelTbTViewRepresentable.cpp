/*
 * Builds and holds the guidance map inside a Qt Quick item. Nothing is made until the item is
 * complete and the store, its map store and the view state are there; makeIfReady then creates the
 * map view, the surface over it, the controller and the bridge, in that order, since each of the
 * later ones refers to the one before. Positions and gestures reach the controller through the
 * bridge, map events and store signals through subscriptions, and the controller acts on the map
 * through the surface.
 */
#include "guidance/OrvelTbTViewRepresentable.h"

#include "app/common/DebugLog.h"
#include "app/common/OrvelConstants.h"
#include "app/common/OrvelLocationManager.h"
#include "app/map/MapSdkLocationManagerProxy.h"
#include "app/map/MapStore.h"
#include "app/map/MapStyleImages.h"
#include "guidance/GuidanceMapSurface.h"
#include "guidance/OrvelTbTNavigationController.h"
#include "guidance/TurnByTurnNavigationStore.h"
#include "guidance/TurnByTurnNavigationViewState.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/map/MapView.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Scheduler.h"

#include <QGuiApplication>
#include <QJsonObject>

namespace orvel {

namespace {

constexpr auto kDestinationManagerId = "Journey-route";

} // namespace

// What the map reports to the guidance: positions (once registered as the map's consumer, while
// the app is active) and the start of a gesture.
class OrvelTbTViewRepresentable::Bridge final : public map::LocationConsumer,
                                                public map::GestureManagerDelegate {
public:
    explicit Bridge(OrvelTbTNavigationController& controller)
        : m_controller(controller) {}

    void locationUpdate(const map::Location& location) override {
        if (m_controller.appState() != GuidanceAppState::active)
            return;
        Coordinate position{location.coordinate.latitude, location.coordinate.longitude, location.speed,
                            location.horizontalAccuracy};
        m_controller.locationUpdate(position);
    }
    void gestureManagerDidBegin(map::GestureType) override { m_controller.userGestureBegan(); }
    void gestureManagerDidEnd(map::GestureType, bool) override {}
    void gestureManagerDidEndAnimating(map::GestureType) override {}

private:
    OrvelTbTNavigationController& m_controller;
};

namespace {

// The guidance controller's view of its map item.
class MapViewSurface final : public GuidanceMapSurface {
public:
    // dark refers to the item's own flag, so a marker set after an appearance change gets the
    // matching picture without this object being told.
    MapViewSurface(map::MapView& view, const bool& dark)
        : m_view(view)
        , m_dark(dark) {}
    map::Style& style() override { return m_view.style(); }
    double cameraBearing() const override { return m_view.bearing(); }
    void setCamera(const map::CameraOptions& options) override { m_view.setCamera(options); }
    void ease(const map::CameraOptions& options, std::chrono::milliseconds duration,
              map::AnimationCurve curve) override {
        m_view.ease(options, duration, curve);
    }
    void cancelAnimations() override { m_view.cancelAnimations(); }
    std::optional<Coordinate> latestLocation() const override {
        const auto latest = m_view.location().latestLocation();
        if (!latest)
            return std::nullopt;
        return Coordinate{latest->coordinate.latitude, latest->coordinate.longitude, latest->speed,
                          latest->horizontalAccuracy};
    }
    void setMapPuckVisible(bool visible) override {
        // The options are read, changed and written back, so the activity type and accuracy
        // setting from makeIfReady survive the switch.
        map::LocationOptions options = m_view.location().options();
        options.puckType = visible ? map::PuckType::Puck2D : map::PuckType::None;
        m_view.location().setOptions(options);
    }
    void removeLocationConsumer() override {
        // Empty until makeIfReady fills it. The controller calls this on arrival to stop the map's
        // position reports.
        if (consumer)
            m_view.location().removeLocationConsumer(consumer);
    }
    QUrl styleUri() const override { return m_view.styleUri(); }
    void loadStyleUri(const QUrl& uri) override { m_view.loadStyleUri(uri); }
    void setDestinationMarker(const PointAnnotation& marker) override {
        map::PointAnnotation out(map::LatLng{marker.point.latitude, marker.point.longitude}, marker.id);
        if (marker.userInfo)
            out.userInfo = QJsonObject::fromVariantMap(*marker.userInfo);
        out.iconImage = marker.iconImage;
        if (marker.image) {
            out.image = mapPinImage(marker.image->asset, m_dark);
            out.imageName = marker.image->name;
        }
        out.iconAnchor =
            marker.iconAnchor == IconAnchor::bottom ? QStringLiteral("bottom") : QStringLiteral("center");
        out.iconOffset = marker.iconOffset;
        m_view.makePointAnnotationManager(QLatin1String(kDestinationManagerId)).setAnnotations({out});
    }

    // Set after construction, because the bridge needs the controller and the controller needs
    // this surface.
    std::shared_ptr<map::LocationConsumer> consumer;

private:
    map::MapView& m_view;
    const bool& m_dark;
};

} // namespace

OrvelTbTViewRepresentable::OrvelTbTViewRepresentable(QQuickItem* parent)
    : QQuickItem(parent) {}

OrvelTbTViewRepresentable::~OrvelTbTViewRepresentable() {
    // Subscriptions go first: their callbacks hold the controller as a plain pointer and could
    // otherwise run after the reset below.
    m_cancellables.clear();
    // The map was given the bridge as a plain pointer, so it is detached while both still exist.
    if (m_mapView)
        m_mapView->setGestureDelegate(nullptr);
    m_controller.reset();
    // Deleted by hand although this item is its parent: Qt would delete the child in the base
    // destructor, when this class's members are already gone.
    delete m_mapView; // before the surface that refers to it goes
    m_mapView = nullptr;
    print(QStringLiteral("deinit TurnByTurnNavigationViewCooordinator"));
}

QObject* OrvelTbTViewRepresentable::mapViewObject() const {
    return m_mapView;
}

// Store and view state may arrive in either order. Both setters try makeIfReady, and the call that
// supplies the last missing part builds everything.
void OrvelTbTViewRepresentable::setStore(TurnByTurnNavigationStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    Q_EMIT storeChanged();
    makeIfReady();
}

void OrvelTbTViewRepresentable::setViewState(TurnByTurnNavigationViewState* viewState) {
    if (m_viewState == viewState)
        return;
    m_viewState = viewState;
    Q_EMIT viewStateChanged();
    makeIfReady();
}

void OrvelTbTViewRepresentable::setDarkAppearance(bool dark) {
    if (dark == m_dark)
        return;
    // Changed before the controller is told, so marker pictures it asks for from then on match the
    // new appearance.
    m_dark = dark;
    if (m_controller)
        m_controller->traitCollectionDidChange(dark);
    Q_EMIT darkAppearanceChanged();
}

bool OrvelTbTViewRepresentable::isTracking() const {
    return m_controller ? m_controller->isTracking() : true;
}

void OrvelTbTViewRepresentable::componentComplete() {
    QQuickItem::componentComplete();
    // Qt Quick calls this after the initial property values are assigned, so setters that ran
    // earlier have just stored theirs.
    m_complete = true;
    makeIfReady();
}

void OrvelTbTViewRepresentable::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A size change before the map exists is not lost: makeIfReady gives the map the item's size
    // at that time.
    if (m_mapView)
        m_mapView->setSize(newGeometry.size());
}

void OrvelTbTViewRepresentable::applicationStateChanged() {
    if (m_controller)
        m_controller->setAppState(ApplicationStateMonitor::shared().state());
}

void OrvelTbTViewRepresentable::makeIfReady() {
    // An existing controller ends this too, so the parts are built once and the subscriptions are
    // not doubled.
    if (!m_complete || !m_store || !m_store->mapStore || !m_viewState || m_controller)
        return;
    TurnByTurnNavigationStore* store = m_store;
    rx::Scheduler& scheduler = store->scheduler();
    OrvelLocationManager& location = OrvelLocationManager::sharedInstance();

    m_mapView = new map::MapView(this);
    m_mapView->setScheduler(scheduler);
    m_mapView->setSize(size());
    auto surface = std::make_unique<MapViewSurface>(*m_mapView, m_dark);
    // m_surface is typed to the interface, so this pointer is kept to reach consumer once the
    // bridge exists.
    MapViewSurface* rawSurface = surface.get();
    m_surface = std::move(surface);
    // The controller puts the camera over the first step at the initial zoom.
    m_controller =
        std::make_unique<OrvelTbTNavigationController>(store, *m_surface, &m_viewState->showArrivedView);
    OrvelTbTNavigationController* controller = m_controller.get();
    connect(controller, &OrvelTbTNavigationController::trackingChanged, this,
            &OrvelTbTViewRepresentable::trackingChanged);
    m_bridge = std::make_shared<Bridge>(*controller);
    rawSurface->consumer = m_bridge;

    map::Ornaments ornaments = m_mapView->ornaments();
    ornaments.compass.visible = false;
    ornaments.compass.position = map::OrnamentPosition::TopTrailing;
    ornaments.compass.margins = QPointF(10, 228); // a window has no safe-area inset
    // The instruction banner covers the top corner where the scale would be drawn.
    ornaments.scaleBar.visible = false;
    m_mapView->setOrnaments(ornaments);
    // Map and controller draw on one location manager: the map through this proxy, the controller
    // through a LocationManager built on its source below.
    m_mapView->location().overrideLocationProvider(std::make_shared<MapSdkLocationManagerProxy>(location));
    map::LocationOptions options = m_mapView->location().options();
    // While the camera follows, the guidance marker is the traveller's one sign on this map; the
    // map's own puck shows only while the traveller looks elsewhere (the controller switches it).
    options.puckType = map::PuckType::None;
    options.showsAccuracyRing = false;
    options.activityType = map::ActivityType::AutomotiveNavigation;
    m_mapView->location().setOptions(options);
    m_mapView->setGestureDelegate(m_bridge.get());

    location.startUpdateHeading();
    // The signal connected next tells of later changes, so the present state is handed over here.
    // Without it the controller would not learn the state until the first change.
    controller->setAppState(ApplicationStateMonitor::shared().state());
    connect(&ApplicationStateMonitor::shared(), &ApplicationStateMonitor::stateChanged, this,
            &OrvelTbTViewRepresentable::applicationStateChanged);
    controller->startLocationUpdates(
        std::make_unique<LocationManager>(location.coreLocationManager().source()));
    controller->loadInitialStyle(m_dark);

    // A new subscription that captures the controller must be kept in m_cancellables as well,
    // because clearing that list is what ends the callbacks before the controller goes.
    m_cancellables.push_back(
        NotificationCenter::defaultCenter()
            .publisher(QString(NotificationName::willEnterForegroundNotification))
            .receiveOn(scheduler)
            .sink([controller](const Notification&) { controller->applicationWillEnterForeground(); }));
    m_cancellables.push_back(
        store->mapStore->repositionMapForUsersLocationPublisher.receiveOn(scheduler).sink(
            [controller](const RepositionRequest& request) { controller->reposition(request.user); }));
    // The map's positions count from the first map load on.
    std::weak_ptr<Bridge> consumer = m_bridge;
    map::MapView* view = m_mapView;
    // The bridge is captured weakly, so the waiting callback does not keep it alive; if it is gone
    // when the map loads, no consumer is added.
    m_cancellables.push_back(m_mapView->onNext(map::MapEvent::MapLoaded, [view, consumer] {
        if (const auto bridge = consumer.lock())
            view->location().addLocationConsumer(bridge);
    }));
    m_cancellables.push_back(
        m_mapView->onEvery(map::MapEvent::MapLoaded, [controller] { controller->mapLoaded(); }));
    // Camera changes come every frame of a move: they keep the north flag without a log line.
    m_cancellables.push_back(
        m_mapView->onEvery(map::MapEvent::CameraChanged, [controller] { controller->cameraChanged(); }));
    m_cancellables.push_back(m_mapView->onEvery(map::MapEvent::MapIdle, [controller] {
        print(QStringLiteral("Map idle"));
        controller->cameraChanged();
    }));
    // A replaced journey is drawn once, when the store marks it.
    m_cancellables.push_back(
        store->isReroute.publisher().receiveOn(scheduler).sink([controller](bool reroute) {
            if (reroute)
                controller->applyReroute();
        }));
    // The item does not own the view state, so a guarded pointer is captured, which turns null if
    // that object is destroyed first.
    QPointer<TurnByTurnNavigationViewState> viewState = m_viewState;
    m_cancellables.push_back(
        m_viewState->showArrivedView.receiveOn(scheduler).sink([viewState](bool arrived) {
            print(QStringLiteral("showArrivedViewWarning received ") +
                  (arrived ? QStringLiteral("true") : QStringLiteral("false")));
            // Ends the arrival path: the controller sends true through showArrivedView, and here
            // it becomes showArrivedViewPresented. A false is logged but hides nothing.
            if (viewState && arrived)
                viewState->showArrivedViewPresented = true;
        }));
    // Sent last, so a listener finds the map, the controller and the subscriptions in place.
    Q_EMIT made();
}

void OrvelTbTViewRepresentable::recenter() {
    if (!m_controller || !m_surface)
        return;
    // Without a known position there is nothing to centre on, and the call does nothing.
    if (const auto latest = m_surface->latestLocation())
        m_controller->reposition(*latest);
}

} // namespace orvel

#include "moc_OrvelTbTViewRepresentable.cpp"
