#include "guidance/OrvelTbTViewRepresentable.h"

#include "app/common/OrvelLocationManager.h"
#include "app/map/MapStore.h"
#include "app/map/MapViewRepresentable.h"
#include "guidance/GuidanceMapSurface.h"
#include "guidance/OrvelTbTNavigationController.h"
#include "guidance/TurnByTurnNavigationStore.h"
#include "guidance/TurnByTurnNavigationViewState.h"
#include "platform/map/MapView.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Scheduler.h"
#include "platform/reactive/WeakOwner.h"

namespace orvel {

namespace {

// The guidance controller's view of the live map item.
class MapViewSurface final : public GuidanceMapSurface {
public:
    explicit MapViewSurface(map::MapView& view)
        : m_view(view) {}
    map::Style& style() override { return m_view.style(); }
    double cameraBearing() const override { return m_view.bearing(); }
    void setCamera(const map::CameraOptions& options) override { m_view.setCamera(options); }
    void ease(const map::CameraOptions& options, std::chrono::milliseconds duration,
              map::AnimationCurve curve) override {
        m_view.ease(options, duration, curve);
    }
    void cancelAnimations() override { m_view.cancelAnimations(); }
    std::optional<Coordinate> latestLocation() const override { return latest; }
    void removeLocationConsumer() override { consuming = false; }

    std::optional<Coordinate> latest;
    bool consuming = true;

private:
    map::MapView& m_view;
};

} // namespace

OrvelTbTViewRepresentable::OrvelTbTViewRepresentable(QQuickItem* parent)
    : QQuickItem(parent) {}

OrvelTbTViewRepresentable::~OrvelTbTViewRepresentable() {
    m_cancellables.clear();
    m_controller.reset();
}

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

bool OrvelTbTViewRepresentable::isTracking() const {
    return m_controller ? m_controller->isTracking() : true;
}

void OrvelTbTViewRepresentable::componentComplete() {
    QQuickItem::componentComplete();
    m_complete = true;
    makeIfReady();
}

void OrvelTbTViewRepresentable::setMapHost(MapViewRepresentable* host) {
    if (m_mapHost == host)
        return;
    m_mapHost = host;
    if (host)
        connect(host, &MapViewRepresentable::made, this, &OrvelTbTViewRepresentable::makeIfReady);
    Q_EMIT mapHostChanged();
    makeIfReady();
}

void OrvelTbTViewRepresentable::makeIfReady() {
    if (!m_complete || !m_store || !m_viewState || m_controller || !m_mapHost || !m_mapHost->mapView())
        return;
    TurnByTurnNavigationStore* store = m_store;
    map::MapView* view = m_mapHost->mapView();
    auto surface = std::make_unique<MapViewSurface>(*view);
    MapViewSurface* raw = surface.get();
    m_surface = std::move(surface);
    m_controller =
        std::make_unique<OrvelTbTNavigationController>(store, *m_surface, &m_viewState->showArrivedView);

    OrvelTbTNavigationController* controller = m_controller.get();
    m_cancellables.push_back(
        view->onEvery(map::MapEvent::MapLoaded, [controller] { controller->mapLoaded(); }));
    m_cancellables.push_back(
        view->onEvery(map::MapEvent::CameraChanged, [controller] { controller->cameraChanged(); }));
    m_cancellables.push_back(
        view->onEvery(map::MapEvent::MapIdle, [controller] { controller->cameraChanged(); }));
    m_cancellables.push_back(OrvelLocationManager::sharedInstance().usersLocation().sink(
        [controller, raw](const std::optional<Coordinate>& position) {
            if (!position)
                return;
            raw->latest = position;
            if (raw->consuming)
                controller->locationUpdate(*position);
        }));
    // A replaced journey is drawn once, when the store marks it.
    m_cancellables.push_back(
        store->isReroute.publisher().receiveOn(store->scheduler()).sink([controller](bool reroute) {
            if (reroute)
                controller->applyReroute();
        }));
    QPointer<TurnByTurnNavigationViewState> viewState = m_viewState;
    m_cancellables.push_back(
        m_viewState->showArrivedView.receiveOn(store->scheduler()).sink([viewState](bool arrived) {
            if (viewState && arrived)
                viewState->showArrivedViewPresented = true;
        }));
    m_cancellables.push_back(
        store->mapStore->repositionMapForUsersLocationPublisher.sink([this](const auto&) { recenter(); }));
}

void OrvelTbTViewRepresentable::recenter() {
    if (!m_controller || !m_surface)
        return;
    const auto latest = m_surface->latestLocation();
    if (latest)
        m_controller->reposition(*latest);
    Q_EMIT trackingChanged();
}

void OrvelTbTViewRepresentable::userGestureBegan() {
    if (!m_controller)
        return;
    m_controller->userGestureBegan();
    Q_EMIT trackingChanged();
}

} // namespace orvel
