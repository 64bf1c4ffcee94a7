/*
 * Shows the map as a Qt Quick item and ties the camera, style, tile renderer, animator, gestures
 * and annotation managers together. Direct camera changes and the animator's steps meet in
 * applyCamera, which stores the camera, marks the frame dirty, asks for a repaint, fires
 * CameraChanged and schedules an idle check. That check fires MapIdle once motion and style
 * loading are over and the renderer has its tiles; until then, arriving tiles repeat it. Callbacks
 * that can run after the view is gone hold a weak pointer to m_alive and test it before touching
 * members.
 */
#include "MapView.h"

#include "platform/reactive/MainLoopScheduler.h"

#include <algorithm>
#include <cmath>

namespace orvel::map {

MapView::MapView(QQuickItem* parent)
    : QQuickItem(parent)
    , m_scheduler(&rx::MainLoopScheduler::shared())
    , m_style(std::make_unique<Style>())
    , m_animator(
          *m_scheduler, [this] { return m_transform.camera(); },
          [this](const CameraState& s) { applyCamera(s); })
    , m_gestures(*m_scheduler, *this) {
    // Qt Quick asks an item for something to paint only when this flag is set.
    setFlag(ItemHasContents, true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    setAcceptTouchEvents(true);
    setAntialiasing(true);
    m_style->setChangeHandler([this] {
        m_frameDirty = true;
        update();
    });
    // Missing tiles are drawn on worker threads, so a frame may be shown before they are ready;
    // the handler below asks for another as they come in.
    m_renderer.setAsynchronous(true);
    m_renderer.setTileReadyHandler([this] {
        m_frameDirty = true;
        update();
        if (m_idleAwaitsTiles)
            scheduleIdle();
    });
    // Only a repaint is asked for: m_frameDirty stays as it is, so a location change alone does
    // not mark the frame for composing again.
    m_location.setChangeHandler([this] { update(); });
}

MapView::~MapView() {
    // Pending callbacks capture this, so they are cancelled before the members they use are
    // destroyed.
    m_posted.clear();
    m_idleCheck.cancel();
    m_doubleTapAnimationEnd.cancel();
    m_animator.cancel();
}

void MapView::setScheduler(rx::Scheduler& scheduler) {
    // A running animation is stopped while the animator still has the scheduler it was started on.
    m_animator.cancel();
    m_scheduler = &scheduler;
    m_animator.setScheduler(scheduler);
    m_gestures.setScheduler(scheduler);
}

// ------------------------------------------------------------------------------------------- Events

rx::AnyCancellable MapView::onNext(MapEvent event, std::function<void()> handler) {
    const quint64 id = m_nextHandlerId++;
    m_handlers[event].push_back({id, true, std::move(handler)});
    std::weak_ptr<int> alive = m_alive;
    return rx::AnyCancellable([this, alive, event, id] {
        if (alive.expired())
            return;
        auto& list = m_handlers[event];
        list.erase(std::remove_if(list.begin(), list.end(), [id](const Handler& h) { return h.id == id; }),
                   list.end());
    });
}

// Registers through onNext and then clears the one-shot mark; this relies on onNext having put the
// new handler last in the list.
rx::AnyCancellable MapView::onEvery(MapEvent event, std::function<void()> handler) {
    auto token = onNext(event, std::move(handler));
    m_handlers[event].back().once = false;
    return token;
}

void MapView::fire(MapEvent event) {
    // Handlers may register or cancel handlers while they run: work on a copy, drop the one-shots first.
    auto& list = m_handlers[event];
    // A handler cancelled by an earlier one in the same round still runs, as the copy holds it. A
    // one-shot that fires its own event again is not called twice, as it has already left the
    // list.
    const std::vector<Handler> current = list;
    list.erase(std::remove_if(list.begin(), list.end(), [](const Handler& h) { return h.once; }), list.end());
    std::weak_ptr<int> alive = m_alive;
    for (const Handler& h : current) {
        if (alive.expired())
            return;
        if (h.fn)
            h.fn();
    }
    switch (event) {
    case MapEvent::StyleDataLoaded:
        Q_EMIT styleDataLoaded();
        break;
    case MapEvent::MapLoaded:
        Q_EMIT mapLoaded();
        break;
    case MapEvent::CameraChanged:
        Q_EMIT cameraChanged();
        break;
    case MapEvent::MapIdle:
        Q_EMIT mapIdle();
        break;
    case MapEvent::MapLoadingError:
        Q_EMIT mapLoadingError(m_lastError);
        break;
    }
}

// Unlike warn, which only records and logs the message, this also tells listeners. The message is
// stored first because fire passes m_lastError to the signal.
void MapView::fail(const QString& message) {
    warn(message);
    fire(MapEvent::MapLoadingError);
}

void MapView::warn(const QString& message) {
    m_lastError = message;
    qWarning("map: %s", qPrintable(message));
}

void MapView::scheduleIdle() {
    std::weak_ptr<int> alive = m_alive;
    m_idleCheck = m_scheduler->schedule([this, alive] {
        if (alive.expired())
            return;
        m_idleAwaitsTiles = false;
        if (m_animator.isAnimating() || m_activeGestures > 0 || m_loadingStyle)
            return; // what ends those schedules the next check
        // Idle means the view is drawn completely: wait for tiles still rendering on the worker.
        syncRenderer();
        // With 12 tiles needed and 3 missing, this queues the 3 and returns false. The flag then
        // makes each arrival schedule another check, and MapIdle fires only from one that finds
        // all 12 cached.
        if (!m_renderer.prepareTiles()) {
            m_idleAwaitsTiles = true;
            return;
        }
        fire(MapEvent::MapIdle);
    });
}

// ------------------------------------------------------------------------------------------- Camera

void MapView::applyCamera(const CameraState& state) {
    m_transform.setCamera(state);
    m_frameDirty = true;
    update();
    fire(MapEvent::CameraChanged);
    scheduleIdle();
}

void MapView::setCamera(const CameraOptions& options) {
    m_animator.cancel();
    m_gestures.stopMotion(); // a glide or wheel zoom must not drag the new camera away
    Transform next = m_transform;
    next.apply(options);
    applyCamera(next.camera());
}

void MapView::ease(const CameraOptions& options, std::chrono::milliseconds duration, AnimationCurve curve,
                   CameraAnimator::Completion completion) {
    m_gestures.stopMotion();
    // The options are applied to a copy, so the view's own camera moves only through the
    // animator's steps.
    Transform target = m_transform;
    target.apply(options);
    std::weak_ptr<int> alive = m_alive;
    m_animator.ease(target.camera(), duration, curve,
                    [this, alive, completion = std::move(completion)](AnimationPosition p) {
                        // The completion runs first and may destroy the view, hence the test
                        // before scheduling the idle check.
                        if (completion)
                            completion(p);
                        if (!alive.expired())
                            scheduleIdle();
                    });
}

void MapView::cancelAnimations() {
    m_animator.cancel();
}

CameraOptions MapView::cameraFor(const std::vector<LatLng>& coordinates, const EdgeInsets& padding,
                                 std::optional<double> bearing, std::optional<double> pitch) const {
    return m_transform.cameraFor(coordinates, padding, bearing, pitch);
}

CameraOptions MapView::cameraFor(const CoordinateBounds& bounds, const EdgeInsets& padding,
                                 std::optional<double> bearing, std::optional<double> pitch) const {
    return m_transform.cameraFor(bounds, padding, bearing, pitch);
}

void MapView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A move without a resize leaves the frame's content as it was, so nothing is redrawn for it.
    if (newGeometry.size() != oldGeometry.size()) {
        m_transform.setSize(newGeometry.size());
        m_frameDirty = true;
        update();
        if (window())
            m_renderer.prepareFirstFrame(frameSize(), frameRatio());
    }
}

// ------------------------------------------------------------------------------------------ Queries

void MapView::queryRenderedFeatures(QPointF point, QueryCallback callback, const QStringList& layerIds) {
    queryRenderedFeatures(QRectF(point, QSizeF(0, 0)), std::move(callback), layerIds);
}

void MapView::queryRenderedFeatures(const QRectF& box, QueryCallback callback, const QStringList& layerIds) {
    using R = Result<std::vector<QueriedFeature>, QString>;
    R result = R::success({});
    if (!std::isfinite(box.x()) || !std::isfinite(box.y()) || !std::isfinite(box.width()) ||
        !std::isfinite(box.height())) {
        result = R::failure(QStringLiteral("The query point is not finite"));
    } else {
        if (m_frameDirty)
            (void)composeFrame(); // symbols are placed per frame: make the frame current first
        // Only a box of 0 by 0 counts as a point. QRectF also calls a 0 by 20 box empty, but that
        // one goes to the box query.
        result = R::success(box.isEmpty() && box.width() == 0 && box.height() == 0
                                ? m_renderer.queryRenderedFeatures(box.topLeft(), layerIds)
                                : m_renderer.queryRenderedFeatures(box, layerIds));
    }
    // Sharing the result lets the posted closure be copied without copying the features; the
    // callback then takes them by move, so the closure can deliver them only once.
    auto shared = std::make_shared<R>(std::move(result));
    post([callback = std::move(callback), shared] {
        if (callback)
            callback(std::move(*shared));
    });
}

// -------------------------------------------------------------------------------------- Annotations

PointAnnotationManager& MapView::makePointAnnotationManager(const QString& id) {
    // An id has one manager at most: making it again removes the old one with its layer and
    // source. The view owns the manager, so the returned reference ends when the id is removed or
    // made again.
    removeAnnotationManager(id);
    auto manager = std::make_unique<PointAnnotationManager>(id, m_style.get());
    auto& ref = *manager;
    m_annotationManagers[id] = std::move(manager);
    m_annotationOrder.push_back(id);
    return ref;
}

void MapView::removeAnnotationManager(const QString& id) {
    // An id without a manager stops here, so a style layer or source that merely shares the name
    // is left alone.
    if (m_annotationManagers.erase(id) == 0)
        return;
    m_annotationOrder.erase(std::remove(m_annotationOrder.begin(), m_annotationOrder.end(), id),
                            m_annotationOrder.end());
    (void)m_style->removeLayer(id);
    (void)m_style->removeSource(id);
}

PointAnnotationManager* MapView::annotationManager(const QString& id) const {
    const auto it = m_annotationManagers.find(id);
    return it == m_annotationManagers.end() ? nullptr : it->second.get();
}

void MapView::setOrnaments(const Ornaments& ornaments) {
    m_ornaments = ornaments;
    m_frameDirty = true;
    update();
}

} // namespace orvel::map

#include "moc_MapView.cpp"
