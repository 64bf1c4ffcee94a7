#pragma once

#include "CameraAnimator.h"
#include "GestureRecognizer.h"
#include "MapLocation.h"
#include "MapRenderer.h"
#include "PointAnnotationManager.h"
#include "Style.h"

#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <memory>

class QNetworkAccessManager;

namespace orvel::map {

enum class MapEvent { StyleDataLoaded, MapLoaded, CameraChanged, MapIdle, MapLoadingError };

// The gesture delegate of the map view.
class GestureManagerDelegate {
public:
    virtual ~GestureManagerDelegate() = default;
    virtual void gestureManagerDidBegin(GestureType type) = 0;
    virtual void gestureManagerDidEnd(GestureType type, bool willAnimate) = 0;
    virtual void gestureManagerDidEndAnimating(GestureType type) = 0;
};

enum class OrnamentPosition { TopLeading, TopTrailing, BottomLeading, BottomTrailing };
struct OrnamentOptions {
    bool visible = true;
    OrnamentPosition position = OrnamentPosition::TopLeading;
    QPointF margins{8, 8};
};
struct Ornaments {
    OrnamentOptions compass{true, OrnamentPosition::TopTrailing, {8, 8}};
    OrnamentOptions scaleBar{true, OrnamentPosition::TopLeading, {8, 8}};
    OrnamentOptions logo{true, OrnamentPosition::BottomLeading, {8, 8}};
    OrnamentOptions attribution{true, OrnamentPosition::BottomTrailing, {8, 8}};
    QString logoText = QStringLiteral("map"); // the words of the logo mark
};

// The map as a Qt Quick item. Setters record state and schedule a repaint; the frame is composed
// from cached tiles and sprites when the scene graph syncs. Time (animations, gesture timing,
// asynchronous answers) comes from the injected scheduler.
class MapView : public QQuickItem, private GestureTarget {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl styleUri READ styleUri WRITE loadStyleUri NOTIFY styleUriChanged)
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY cameraChanged)
    Q_PROPERTY(double bearing READ bearing WRITE setBearing NOTIFY cameraChanged)
    Q_PROPERTY(double pitch READ pitch WRITE setPitch NOTIFY cameraChanged)
    Q_PROPERTY(double latitude READ latitude WRITE setLatitude NOTIFY cameraChanged)
    Q_PROPERTY(double longitude READ longitude WRITE setLongitude NOTIFY cameraChanged)

public:
    explicit MapView(QQuickItem* parent = nullptr);
    ~MapView() override;

    void setScheduler(rx::Scheduler& scheduler);
    rx::Scheduler& scheduler() const { return *m_scheduler; }

    // Style.
    QUrl styleUri() const { return m_styleUri; }
    void loadStyleUri(const QUrl& uri);
    void loadStyleJson(const QByteArray& json, const QUrl& baseUrl = {});
    Style& style() { return *m_style; }
    bool isStyleLoading() const { return m_loadingStyle; }
    // Holds `value` (data the style no longer shows: a replaced list of thousands of places) until
    // the next frame is composed, then frees it on a later turn of the event loop, so freeing it
    // does not delay the frame that shows what replaced it. Without a shown window, or with many
    // values already waiting, it is freed on the next turn.
    void releaseAfterFrame(std::shared_ptr<const void> value);

    // Events: once, or every time. Cancelling the token removes the handler.
    rx::AnyCancellable onNext(MapEvent event, std::function<void()> handler);
    rx::AnyCancellable onEvery(MapEvent event, std::function<void()> handler);
    QString lastError() const { return m_lastError; }

    // Camera.
    CameraState cameraState() const { return m_transform.camera(); }
    void setCamera(const CameraOptions& options);
    void ease(const CameraOptions& options, std::chrono::milliseconds duration,
              AnimationCurve curve = AnimationCurve::EaseInOut, CameraAnimator::Completion completion = {});
    void cancelAnimations();
    CameraOptions cameraFor(const std::vector<LatLng>& coordinates, const EdgeInsets& padding,
                            std::optional<double> bearing = std::nullopt,
                            std::optional<double> pitch = std::nullopt) const;
    CameraOptions cameraFor(const CoordinateBounds& bounds, const EdgeInsets& padding,
                            std::optional<double> bearing = std::nullopt,
                            std::optional<double> pitch = std::nullopt) const;
    QPointF coordinateToPoint(LatLng coordinate) const { return m_transform.coordinateToPoint(coordinate); }
    LatLng pointToCoordinate(QPointF point) const { return m_transform.pointToCoordinate(point); }
    const Transform& transform() const { return m_transform; }
    // Whether the camera moves now: an animation or a gesture under way.
    bool isMoving() const { return m_animator.isAnimating() || m_activeGestures > 0; }

    double zoom() const { return cameraState().zoom; }
    double bearing() const { return cameraState().bearing; }
    double pitch() const { return cameraState().pitch; }
    double latitude() const { return cameraState().center.latitude; }
    double longitude() const { return cameraState().center.longitude; }
    void setZoom(double v) { setCamera({.zoom = v}); }
    void setBearing(double v) { setCamera({.bearing = v}); }
    void setPitch(double v) { setCamera({.pitch = v}); }
    void setLatitude(double v) { setCamera({.center = LatLng{v, longitude()}}); }
    void setLongitude(double v) { setCamera({.center = LatLng{latitude(), v}}); }

    // Feature queries: answered on a later turn of the scheduler, topmost first.
    using QueryCallback = std::function<void(Result<std::vector<QueriedFeature>, QString>)>;
    void queryRenderedFeatures(QPointF point, QueryCallback callback, const QStringList& layerIds = {});
    void queryRenderedFeatures(const QRectF& box, QueryCallback callback, const QStringList& layerIds = {});

    // Gestures.
    void setGestureDelegate(GestureManagerDelegate* delegate) { m_gestureDelegate = delegate; }
    std::optional<QPointF> lastSingleTapLocation() const { return m_lastTap; }
    GestureRecognizer& gestureRecognizer() { return m_gestures; }
    // Long presses, as the recognizer reports them.
    void setLongPressHandler(std::function<void(LongPressState, QPointF)> handler) {
        m_onLongPress = std::move(handler);
    }

    // Annotations: the view owns its managers; making one with an existing id replaces it.
    PointAnnotationManager& makePointAnnotationManager(const QString& id);
    void removeAnnotationManager(const QString& id);
    PointAnnotationManager* annotationManager(const QString& id) const;

    MapLocationManager& location() { return m_location; }
    Ornaments& ornaments() { return m_ornaments; }
    void setOrnaments(const Ornaments& ornaments);

    // A complete frame now, every tile rendered: for tests and headless tools. Emits renderComplete().
    // The frame on screen follows with the next one.
    QImage renderStatic();
    // Whether the frame last drawn had every tile of its view and nothing has changed since: what
    // the window shows of the map is whole, with nothing more on its way.
    bool isDrawnWhole() const { return !m_frameDirty && m_renderer.lastFrameComplete(); }
    // Loads the font engines of the ornaments' texts on the calling thread (each thread keeps its
    // own), so the first frame that draws them does not.
    static void loadOrnamentFonts();
    void setPixelRatio(double ratio);

Q_SIGNALS:
    void styleUriChanged();
    void styleDataLoaded();
    void mapLoaded();
    void cameraChanged();
    void mapIdle();
    void mapLoadingError(const QString& message);
    void renderComplete();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void touchEvent(QTouchEvent* event) override;
    void touchUngrabEvent() override;

private:
    // GestureTarget
    void gestureBegan(GestureType type) override;
    void gestureEnded(GestureType type, bool willAnimate) override;
    void gestureAnimationEnded(GestureType type) override;
    void panBy(QPointF delta) override;
    void zoomBy(double scale, QPointF anchor) override;
    void rotateBy(double degrees, QPointF anchor) override;
    void pitchBy(double degrees) override;
    void singleTap(QPointF point) override;
    void doubleTap(QPointF point) override;
    void longPress(LongPressState state, QPointF point) override;

    void applyCamera(const CameraState& state);
    void fire(MapEvent event);
    // A style that could not be applied: the map has nothing to show and says so on its
    // loading-error event.
    void fail(const QString& message);
    // A part of an applied style that could not be added (a layer, an image, a feature): logged
    // and kept as the last error; the rest of the map draws.
    void warn(const QString& message);
    void scheduleIdle();
    // `answered`: called on the turn a loaded style was answered, a later one than its load's
    // call, so the load may finish on it; otherwise it finishes on a later turn.
    void applyParsedStyle(std::unique_ptr<Style> style, bool answered);
    // Runs work on a later turn of the scheduler, dropped if the view goes first.
    void post(std::function<void()> work);
    void fetch(const QUrl& url, std::function<void(Result<QByteArray, QString>)> done);
    void finishLoadStep();
    QImage composeFrame();
    void drawOverlays(QPainter& painter);
    void syncRenderer();
    QSizeF frameSize() const;  // the view's size for a frame, at least one pixel each way
    double frameRatio() const; // device pixels per logical pixel of a frame

    struct Handler {
        quint64 id;
        bool once;
        std::function<void()> fn;
    };

    rx::Scheduler* m_scheduler;
    std::unique_ptr<Style> m_style;
    Transform m_transform;
    MapRenderer m_renderer;
    CameraAnimator m_animator;
    GestureRecognizer m_gestures;
    MapLocationManager m_location;
    Ornaments m_ornaments;
    std::map<QString, std::unique_ptr<PointAnnotationManager>> m_annotationManagers;
    std::vector<QString> m_annotationOrder;
    GestureManagerDelegate* m_gestureDelegate = nullptr;
    std::function<void(LongPressState, QPointF)> m_onLongPress;
    std::optional<QPointF> m_lastTap;

    std::map<MapEvent, std::vector<Handler>> m_handlers;
    quint64 m_nextHandlerId = 1;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);

    QUrl m_styleUri;
    quint64 m_loadGeneration = 0;
    int m_pendingLoads = 0;
    bool m_loadingStyle = false;
    QString m_lastError;
    QNetworkAccessManager* m_network = nullptr;

    int m_activeGestures = 0;
    rx::AnyCancellable m_idleCheck;
    bool m_idleAwaitsTiles = false;
    rx::AnyCancellable m_doubleTapAnimationEnd;
    double m_pixelRatio = 0; // 0: the window's
    std::map<quint64, rx::AnyCancellable> m_posted;
    quint64 m_nextPostId = 1;
    bool m_frameDirty = true;
    std::vector<std::shared_ptr<const void>> m_afterFrame; // freed after the next frame
    void releaseOnNextTurn(std::vector<std::shared_ptr<const void>> values);
};

} // namespace orvel::map
