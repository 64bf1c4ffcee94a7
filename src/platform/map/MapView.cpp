#include "MapView.h"

#include "StylePrefetch.h"

#include "platform/reactive/MainLoopScheduler.h"

#include <QFile>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QTouchEvent>

#include <cmath>

namespace orvel::map {

namespace {
constexpr auto kDoubleTapDuration = std::chrono::milliseconds(300);
constexpr auto kKeyPanDuration = std::chrono::milliseconds(150);
constexpr double kKeyPanDistance = 100; // logical pixels per arrow key press

// Gestures that hold the map busy (no idle event) while they last.
bool holdsMapBusy(GestureType type) {
    return type == GestureType::Pan || type == GestureType::Pinch || type == GestureType::Rotate ||
           type == GestureType::Pitch || type == GestureType::LongPress;
}

QString scaleText(double metres) {
    if (metres >= 1000)
        return QStringLiteral("%1 km").arg(metres / 1000.0, 0, 'g', 3);
    return QStringLiteral("%1 m").arg(std::lround(metres));
}

// 1, 2 or 5 times a power of ten, at most `value`.
double niceNumber(double value) {
    if (!(value > 0) || !std::isfinite(value))
        return 0;
    const double p = std::pow(10.0, std::floor(std::log10(value)));
    const double f = value / p;
    return (f >= 5 ? 5 : f >= 2 ? 2 : 1) * p;
}

// The ornaments' texts: the scale's and the attribution's plain, the logo's bold.
QFont ornamentFont(bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(bold ? 11 : 10);
    font.setBold(bold);
    return font;
}

// Whether the map is dark at a zoom: its topmost visible background layer is darker than middle
// grey (by relative luminance). A style without a background counts as light.
bool isDark(const Style& style, double zoom) {
    const QStringList ids = style.allLayerIdentifiers();
    for (auto id = ids.crbegin(); id != ids.crend(); ++id) {
        const auto layer = style.layer(*id);
        if (!layer || layer->type != LayerType::Background || !layer->visibleAtZoom(zoom))
            continue;
        const QColor c = layer->color(QStringLiteral("background-color"), nullptr, zoom);
        if (!c.isValid() || c.alphaF() < 0.5)
            continue;
        return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF() < 0.5;
    }
    return false;
}
} // namespace

MapView::MapView(QQuickItem* parent)
    : QQuickItem(parent)
    , m_scheduler(&rx::MainLoopScheduler::shared())
    , m_style(std::make_unique<Style>())
    , m_animator(
          *m_scheduler, [this] { return m_transform.camera(); },
          [this](const CameraState& s) { applyCamera(s); })
    , m_gestures(*m_scheduler, *this) {
    setFlag(ItemHasContents, true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    setAcceptTouchEvents(true);
    setAntialiasing(true);
    m_style->setChangeHandler([this] {
        m_frameDirty = true;
        update();
    });
    m_renderer.setAsynchronous(true);
    m_renderer.setTileReadyHandler([this] {
        m_frameDirty = true;
        update();
        if (m_idleAwaitsTiles)
            scheduleIdle();
    });
    m_location.setChangeHandler([this] { update(); });
}

MapView::~MapView() {
    m_posted.clear();
    m_idleCheck.cancel();
    m_doubleTapAnimationEnd.cancel();
    m_animator.cancel();
}

void MapView::setScheduler(rx::Scheduler& scheduler) {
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

rx::AnyCancellable MapView::onEvery(MapEvent event, std::function<void()> handler) {
    auto token = onNext(event, std::move(handler));
    m_handlers[event].back().once = false;
    return token;
}

void MapView::fire(MapEvent event) {
    // Handlers may register or cancel handlers while they run: work on a copy, drop the one-shots first.
    auto& list = m_handlers[event];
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
        if (!m_renderer.prepareTiles()) {
            m_idleAwaitsTiles = true;
            return;
        }
        fire(MapEvent::MapIdle);
    });
}

// -------------------------------------------------------------------------------------------- Style

void MapView::post(std::function<void()> work) {
    const quint64 id = m_nextPostId++;
    std::weak_ptr<int> alive = m_alive;
    m_posted[id] = m_scheduler->schedule([this, alive, id, work = std::move(work)] {
        if (alive.expired())
            return;
        m_posted.erase(id);
        work();
    });
}

void MapView::fetch(const QUrl& url, std::function<void(Result<QByteArray, QString>)> done) {
    using R = Result<QByteArray, QString>;
    const QString scheme = url.scheme().toLower();
    std::weak_ptr<int> alive = m_alive;
    if (scheme == QLatin1String("file") || scheme == QLatin1String("qrc")) {
        const QString path =
            scheme == QLatin1String("qrc") ? QLatin1Char(':') + url.path() : url.toLocalFile();
        QFile file(path);
        R result =
            file.open(QIODevice::ReadOnly)
                ? R::success(file.readAll())
                : R::failure(QStringLiteral("Could not read %1: %2").arg(url.toString(), file.errorString()));
        // Answers always come on a later turn, as network ones do.
        post([done = std::move(done), result = std::move(result)] { done(result); });
        return;
    }
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (!m_network)
            m_network = new QNetworkAccessManager(this);
        loadAddress(*m_network, url, this, std::move(done));
        return;
    }
    post([url, done = std::move(done)] {
        done(R::failure(QStringLiteral("Unsupported URL scheme in %1").arg(url.toString())));
    });
}

void MapView::loadStyleUri(const QUrl& uri) {
    m_styleUri = uri;
    Q_EMIT styleUriChanged();
    const quint64 generation = ++m_loadGeneration;
    m_loadingStyle = true;
    auto apply = [this, generation, uri](Loaded bytes) {
        if (generation != m_loadGeneration)
            return; // a newer load replaced this one
        if (!bytes) {
            m_loadingStyle = false;
            fail(bytes.error());
            return;
        }
        auto parsed = Style::parse(bytes.value(), uri);
        if (!parsed) {
            m_loadingStyle = false;
            fail(QStringLiteral("Style %1: %2").arg(uri.toString(), parsed.error()));
            return;
        }
        for (const QString& warning : parsed.value().warnings)
            warn(QStringLiteral("Style %1: %2").arg(uri.toString(), warning));
        applyParsedStyle(std::move(parsed).value().style, true);
    };
    // The style may have been loaded ahead of this view (at start-up); one that could not be
    // loaded then is asked for again now. One in already is applied on the next turn, before the
    // window's next frame, when the view knows where the traveller is already; otherwise a turn
    // later still, so that what the view's owner set going when it asked (a first location fix)
    // comes first, as it does before a fetched answer.
    const bool ahead = StylePrefetch::takeStyle(uri, this, [this, uri, apply](Loaded bytes) {
        if (bytes && m_location.latestLocation())
            apply(std::move(bytes));
        else if (bytes)
            post([apply, bytes = std::move(bytes)]() mutable { apply(std::move(bytes)); });
        else
            fetch(uri, apply);
    });
    if (!ahead)
        fetch(uri, std::move(apply));
}

void MapView::loadStyleJson(const QByteArray& json, const QUrl& baseUrl) {
    ++m_loadGeneration;
    auto parsed = Style::parse(json, baseUrl);
    if (!parsed) {
        fail(parsed.error());
        return;
    }
    if (baseUrl != m_styleUri) {
        m_styleUri = baseUrl;
        Q_EMIT styleUriChanged();
    }
    for (const QString& warning : parsed.value().warnings)
        warn(warning);
    m_loadingStyle = true;
    applyParsedStyle(std::move(parsed).value().style, false);
}

void MapView::applyParsedStyle(std::unique_ptr<Style> style, bool answered) {
    // A new style drops every source, layer and image added at run time; annotation managers put
    // theirs back, in the order they were made.
    m_style = std::move(style);
    m_style->setChangeHandler([this] {
        m_frameDirty = true;
        update();
    });
    for (const QString& id : m_annotationOrder)
        if (auto it = m_annotationManagers.find(id); it != m_annotationManagers.end())
            it->second->install(m_style.get());
    m_renderer.clearTileCache();
    m_frameDirty = true;
    update();
    fire(MapEvent::StyleDataLoaded);

    const quint64 generation = m_loadGeneration;
    const auto sources = m_style->pendingSourceUrls();
    const auto images = m_style->pendingImageUrls();
    m_pendingLoads = static_cast<int>(sources.size() + images.size()) + 1;
    for (const auto& [id, url] : sources) {
        auto apply = [this, generation, id = id](SourceLoaded loaded) {
            if (generation != m_loadGeneration)
                return;
            if (!loaded) {
                fail(loaded.error());
            } else if (auto& decoded = loaded.value(); !decoded) {
                fail(QStringLiteral("Source \"%1\": %2").arg(id, decoded.error()));
            } else {
                for (const QString& skipped : decoded.value().skipped)
                    warn(QStringLiteral("Source \"%1\": %2").arg(id, skipped));
                (void)m_style->updateGeoJsonSource(id, std::move(decoded).value().features);
            }
            finishLoadStep();
        };
        auto load = [this, url = url, apply] {
            fetch(url, [apply](Loaded bytes) { apply(decodeSource(std::move(bytes))); });
        };
        // Data loaded ahead of this view comes decoded already; data that could not be loaded then
        // is asked for again now.
        const bool ahead = StylePrefetch::takeSource(url, this, [apply, load](SourceLoaded loaded) {
            if (loaded)
                apply(std::move(loaded));
            else
                load();
        });
        if (!ahead)
            load();
    }
    for (const auto& [name, url] : images) {
        fetch(url, [this, generation, name = name](Result<QByteArray, QString> bytes) {
            if (generation != m_loadGeneration)
                return;
            QImage image;
            if (!bytes)
                warn(bytes.error());
            else if (!image.loadFromData(bytes.value()))
                warn(QStringLiteral("Image \"%1\" could not be decoded").arg(name));
            else
                (void)m_style->addImage(name, image);
            finishLoadStep();
        });
    }
    // Data given with the style (loaded ahead) is drawn in the frame that follows this turn: when
    // it is all in, the map is loaded before that frame.
    if (answered && generation == m_loadGeneration)
        finishLoadStep();
    else
        post([this, generation] {
            if (generation == m_loadGeneration)
                finishLoadStep();
        });
}

void MapView::finishLoadStep() {
    if (--m_pendingLoads > 0)
        return;
    m_loadingStyle = false;
    fire(MapEvent::MapLoaded);
    scheduleIdle();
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
    Transform target = m_transform;
    target.apply(options);
    std::weak_ptr<int> alive = m_alive;
    m_animator.ease(target.camera(), duration, curve,
                    [this, alive, completion = std::move(completion)](AnimationPosition p) {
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
        result = R::success(box.isEmpty() && box.width() == 0 && box.height() == 0
                                ? m_renderer.queryRenderedFeatures(box.topLeft(), layerIds)
                                : m_renderer.queryRenderedFeatures(box, layerIds));
    }
    auto shared = std::make_shared<R>(std::move(result));
    post([callback = std::move(callback), shared] {
        if (callback)
            callback(std::move(*shared));
    });
}

// -------------------------------------------------------------------------------------- Annotations

PointAnnotationManager& MapView::makePointAnnotationManager(const QString& id) {
    removeAnnotationManager(id);
    auto manager = std::make_unique<PointAnnotationManager>(id, m_style.get());
    auto& ref = *manager;
    m_annotationManagers[id] = std::move(manager);
    m_annotationOrder.push_back(id);
    return ref;
}

void MapView::removeAnnotationManager(const QString& id) {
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

// ---------------------------------------------------------------------------------------- Rendering

void MapView::setPixelRatio(double ratio) {
    m_pixelRatio = ratio;
    m_frameDirty = true;
    update();
}

QSizeF MapView::frameSize() const {
    return {std::max(1.0, width()), std::max(1.0, height())};
}

double MapView::frameRatio() const {
    return m_pixelRatio > 0 ? m_pixelRatio : (window() ? window()->effectiveDevicePixelRatio() : 1.0);
}

void MapView::syncRenderer() {
    m_renderer.setStyle(m_style->snapshot());
    m_transform.setSize(frameSize());
    m_renderer.setTransform(m_transform);
    m_renderer.setPixelRatio(frameRatio());
}

QImage MapView::composeFrame() {
    syncRenderer();
    QImage frame = m_renderer.render([this](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        drawOverlays(p);
    });
    m_frameDirty = false;
    // What the frame replaced (source data it drew last time) and what callers handed over.
    for (auto& replaced : m_renderer.takeReplacedData())
        m_afterFrame.push_back(std::move(replaced));
    if (!m_afterFrame.empty())
        releaseOnNextTurn(std::exchange(m_afterFrame, {}));
    return frame;
}

void MapView::releaseAfterFrame(std::shared_ptr<const void> value) {
    if (!value)
        return;
    m_afterFrame.push_back(std::move(value));
    // A hidden or minimised map composes no frame to wait for; nor may values pile up.
    constexpr std::size_t kMostWaiting = 8;
    if (!window() || !window()->isExposed() || !isVisible() || m_afterFrame.size() > kMostWaiting)
        releaseOnNextTurn(std::exchange(m_afterFrame, {}));
}

// The frame may be composed on the render thread (while this thread waits for it); the values
// are freed on this item's thread, on a turn of its event loop after the frame.
void MapView::releaseOnNextTurn(std::vector<std::shared_ptr<const void>> values) {
    auto held = std::make_shared<std::vector<std::shared_ptr<const void>>>(std::move(values));
    QMetaObject::invokeMethod(
        this, [held] { held->clear(); }, Qt::QueuedConnection);
}

QImage MapView::renderStatic() {
    m_renderer.setAsynchronous(false);
    QImage frame = composeFrame();
    m_renderer.setAsynchronous(true);
    Q_EMIT renderComplete();
    return frame;
}

void MapView::loadOrnamentFonts() {
    for (const bool bold : {false, true})
        (void)QFontMetricsF(ornamentFont(bold)).height();
}

QSGNode* MapView::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(oldNode);
    if (width() <= 0 || height() <= 0 || !window()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
    }
    const QImage frame = composeFrame();
    node->setTexture(window()->createTextureFromImage(frame));
    node->setRect(boundingRect());
    node->setFiltering(QSGTexture::Linear);
    return node;
}

void MapView::drawOverlays(QPainter& p) {
    const QSizeF size = m_transform.size();
    const CameraState camera = m_transform.camera();

    // Location puck.
    const auto& options = m_location.options();
    if (options.puckType == PuckType::Puck2D) {
        if (const auto latest = m_location.latestLocation()) {
            const QPointF at = m_transform.coordinateToPoint(latest->coordinate);
            if (options.showsAccuracyRing && latest->horizontalAccuracy > 0) {
                const double r = latest->horizontalAccuracy /
                                 mercator::metresPerPixel(latest->coordinate.latitude, camera.zoom);
                if (std::isfinite(r) && r > 0 && r < 4096) {
                    p.setPen(QPen(QColor(26, 115, 232, 90), 1));
                    p.setBrush(QColor(26, 115, 232, 40));
                    p.drawEllipse(at, r, r);
                }
            }
            if (options.puckBearingEnabled && latest->heading) {
                p.save();
                p.translate(at);
                p.rotate(*latest->heading - camera.bearing);
                QPainterPath wedge;
                wedge.moveTo(0, -20);
                wedge.lineTo(8, -7);
                wedge.lineTo(-8, -7);
                wedge.closeSubpath();
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(26, 115, 232));
                p.drawPath(wedge);
                p.restore();
            }
            p.setPen(QPen(QColor(0, 0, 0, 40), 1));
            p.setBrush(Qt::white);
            p.drawEllipse(at, 10, 10);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(26, 115, 232));
            p.drawEllipse(at, 7, 7);
        }
    }

    auto place = [&](const OrnamentOptions& o, QSizeF box) {
        const bool left =
            o.position == OrnamentPosition::TopLeading || o.position == OrnamentPosition::BottomLeading;
        const bool top =
            o.position == OrnamentPosition::TopLeading || o.position == OrnamentPosition::TopTrailing;
        const double x = left ? o.margins.x() : size.width() - o.margins.x() - box.width();
        const double y = top ? o.margins.y() : size.height() - o.margins.y() - box.height();
        return QRectF(QPointF(x, y), box);
    };
    const QFont font = ornamentFont(false);
    p.setFont(font);
    // Ornament ink follows the map: dark on light styles, light on dark ones.
    const bool dark = isDark(*m_style, camera.zoom);
    const QColor ink = dark ? QColor(225, 225, 225) : QColor(40, 40, 40);
    const QColor softInk = dark ? QColor(225, 225, 225, 200) : QColor(40, 40, 40, 200);
    const QColor plate = dark ? QColor(30, 30, 30, 200) : QColor(255, 255, 255, 200);

    if (m_ornaments.compass.visible) {
        const QRectF r = place(m_ornaments.compass, {36, 36});
        p.setPen(QPen(QColor(0, 0, 0, 60), 1));
        p.setBrush(QColor(255, 255, 255, 230));
        p.drawEllipse(r);
        p.save();
        p.translate(r.center());
        p.rotate(-camera.bearing);
        QPainterPath north, south;
        north.moveTo(0, -13);
        north.lineTo(5, 0);
        north.lineTo(-5, 0);
        north.closeSubpath();
        south.moveTo(0, 13);
        south.lineTo(5, 0);
        south.lineTo(-5, 0);
        south.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 50, 47));
        p.drawPath(north);
        p.setBrush(QColor(120, 120, 120));
        p.drawPath(south);
        p.restore();
    }
    if (m_ornaments.scaleBar.visible) {
        const double mpp = mercator::metresPerPixel(camera.center.latitude, camera.zoom);
        const double metres = niceNumber(mpp * 100);
        const double w = mpp > 0 ? metres / mpp : 0;
        if (w > 0 && std::isfinite(w)) {
            const QRectF r = place(m_ornaments.scaleBar, {w + 40, 18});
            p.setPen(QPen(ink, 1.5));
            p.drawLine(QPointF(r.left(), r.bottom() - 2), QPointF(r.left() + w, r.bottom() - 2));
            p.drawLine(QPointF(r.left(), r.bottom() - 6), QPointF(r.left(), r.bottom() - 2));
            p.drawLine(QPointF(r.left() + w, r.bottom() - 6), QPointF(r.left() + w, r.bottom() - 2));
            p.drawText(QPointF(r.left() + 2, r.bottom() - 7), scaleText(metres));
        }
    }
    if (m_ornaments.logo.visible && !m_ornaments.logoText.isEmpty()) {
        const QFont bold = ornamentFont(true);
        const double width = std::ceil(QFontMetricsF(bold).horizontalAdvance(m_ornaments.logoText));
        const QRectF r = place(m_ornaments.logo, {width, 16});
        p.setPen(softInk);
        p.setFont(bold);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, m_ornaments.logoText);
        p.setFont(font);
    }
    if (m_ornaments.attribution.visible) {
        const QRectF r = place(m_ornaments.attribution, {16, 16});
        p.setPen(QPen(softInk, 1));
        p.setBrush(plate);
        p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("i"));
    }
}

// ----------------------------------------------------------------------------------------- Gestures

void MapView::gestureBegan(GestureType type) {
    if (holdsMapBusy(type)) {
        ++m_activeGestures;
        if (type != GestureType::LongPress)
            m_animator.cancel(); // touching the map stops its animation
    }
    if (m_gestureDelegate)
        m_gestureDelegate->gestureManagerDidBegin(type);
}

void MapView::gestureEnded(GestureType type, bool willAnimate) {
    // A gesture that goes on animating (a pan gliding on) keeps the map busy until the animation ends.
    if (holdsMapBusy(type) && !willAnimate)
        m_activeGestures = std::max(0, m_activeGestures - 1);
    if (m_gestureDelegate)
        m_gestureDelegate->gestureManagerDidEnd(type, willAnimate);
    scheduleIdle();
}

void MapView::gestureAnimationEnded(GestureType type) {
    if (holdsMapBusy(type))
        m_activeGestures = std::max(0, m_activeGestures - 1);
    if (m_gestureDelegate)
        m_gestureDelegate->gestureManagerDidEndAnimating(type);
    scheduleIdle();
}

void MapView::panBy(QPointF delta) {
    Transform next = m_transform;
    const QPointF focal = next.focalPoint();
    next.apply({.center = next.pointToCoordinate(focal - delta)});
    applyCamera(next.camera());
}

void MapView::zoomBy(double scale, QPointF anchor) {
    if (!std::isfinite(scale) || scale <= 0)
        return;
    Transform next = m_transform;
    const QPointF anchorWorld = next.screenToNormalised(anchor);
    next.apply({.zoom = next.camera().zoom + std::log2(scale)});
    // Keep the point under the anchor where it was.
    const QPointF moved = next.normalisedToScreen(anchorWorld);
    next.apply({.center = next.pointToCoordinate(next.focalPoint() + (moved - anchor))});
    applyCamera(next.camera());
}

void MapView::rotateBy(double degrees, QPointF anchor) {
    if (!std::isfinite(degrees))
        return;
    Transform next = m_transform;
    const QPointF anchorWorld = next.screenToNormalised(anchor);
    next.apply({.bearing = next.camera().bearing - degrees});
    const QPointF moved = next.normalisedToScreen(anchorWorld);
    next.apply({.center = next.pointToCoordinate(next.focalPoint() + (moved - anchor))});
    applyCamera(next.camera());
}

void MapView::pitchBy(double degrees) {
    if (!std::isfinite(degrees))
        return;
    Transform next = m_transform;
    next.apply({.pitch = next.camera().pitch + degrees});
    applyCamera(next.camera());
}

void MapView::singleTap(QPointF point) {
    m_lastTap = point;
    if (m_annotationManagers.empty())
        return;
    // Annotation managers find their own taps: the topmost manager layer with a hit wins.
    if (m_frameDirty)
        (void)composeFrame();
    const QStringList stack = m_style->allLayerIdentifiers();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        PointAnnotationManager* manager = annotationManager(*it);
        if (!manager)
            continue;
        QStringList ids;
        for (const QueriedFeature& f : m_renderer.queryRenderedFeatures(point, {manager->layerId()}))
            ids.append(f.feature.properties.value(QStringLiteral("annotation-id")).toString());
        if (!ids.isEmpty()) {
            manager->reportTap(ids);
            return;
        }
    }
}

void MapView::doubleTap(QPointF point) {
    Transform target = m_transform;
    const QPointF anchorWorld = target.screenToNormalised(point);
    target.apply({.zoom = target.camera().zoom + 1});
    const QPointF moved = target.normalisedToScreen(anchorWorld);
    target.apply({.center = target.pointToCoordinate(target.focalPoint() + (moved - point))});
    std::weak_ptr<int> alive = m_alive;
    const CameraState c = target.camera();
    ease({c.center, std::nullopt, c.zoom, std::nullopt, std::nullopt}, kDoubleTapDuration,
         AnimationCurve::EaseOut, [this, alive](AnimationPosition) {
             if (!alive.expired() && m_gestureDelegate)
                 m_gestureDelegate->gestureManagerDidEndAnimating(GestureType::DoubleTapToZoomIn);
         });
}

void MapView::longPress(LongPressState state, QPointF point) {
    if (m_onLongPress)
        m_onLongPress(state, point);
}

void MapView::mousePressEvent(QMouseEvent* event) {
    forceActiveFocus(Qt::MouseFocusReason); // for the keys
    m_gestures.press(event->position(), event->button(), event->modifiers());
    event->accept();
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
    m_gestures.move(event->position());
    event->accept();
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
    m_gestures.release(event->position());
    event->accept();
}

void MapView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The recognizer times double taps itself from presses.
    event->accept();
}

void MapView::mouseUngrabEvent() {
    m_gestures.cancel();
}

void MapView::wheelEvent(QWheelEvent* event) {
    m_gestures.wheel(event->angleDelta(), event->pixelDelta(), event->position());
    event->accept();
}

void MapView::keyPressEvent(QKeyEvent* event) {
    // Arrows move the view a step that way; + (or =) and - zoom one level about the centre.
    QPointF contentShift;
    double zoomStep = 0;
    const bool plain = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
    switch (plain ? event->key() : Qt::Key_unknown) {
    case Qt::Key_Left:
        contentShift = {kKeyPanDistance, 0};
        break;
    case Qt::Key_Right:
        contentShift = {-kKeyPanDistance, 0};
        break;
    case Qt::Key_Up:
        contentShift = {0, kKeyPanDistance};
        break;
    case Qt::Key_Down:
        contentShift = {0, -kKeyPanDistance};
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomStep = 1;
        break;
    case Qt::Key_Minus:
        zoomStep = -1;
        break;
    default:
        QQuickItem::keyPressEvent(event);
        return;
    }
    // A step starts from where a running animation is heading, so presses in quick succession
    // add up instead of each restarting from the camera part way there.
    Transform target = m_transform;
    if (const auto heading = m_animator.target())
        target.setCamera(*heading);
    if (zoomStep != 0)
        target.apply({.zoom = target.camera().zoom + zoomStep});
    else
        target.apply({.center = target.pointToCoordinate(target.focalPoint() - contentShift)});
    const CameraState c = target.camera();
    ease({.center = c.center, .zoom = c.zoom}, zoomStep != 0 ? kDoubleTapDuration : kKeyPanDuration,
         AnimationCurve::EaseOut);
    event->accept();
}

void MapView::touchEvent(QTouchEvent* event) {
    if (event->type() == QEvent::TouchCancel) {
        m_gestures.cancel();
        event->accept();
        return;
    }
    const auto& points = event->points();
    std::vector<QPointF> active;
    for (const QEventPoint& pt : points)
        if (pt.state() != QEventPoint::Released)
            active.push_back(pt.position());
    if (points.size() >= 2 || active.size() >= 2) {
        m_gestures.touchUpdate(active);
    } else if (points.size() == 1) {
        const QEventPoint& pt = points.front();
        switch (pt.state()) {
        case QEventPoint::Pressed:
            m_gestures.press(pt.position());
            break;
        case QEventPoint::Updated:
            m_gestures.move(pt.position());
            break;
        case QEventPoint::Released:
            m_gestures.release(pt.position());
            break;
        default:
            break;
        }
    }
    event->accept();
}

void MapView::touchUngrabEvent() {
    m_gestures.cancel();
}

} // namespace orvel::map

#include "moc_MapView.cpp"
