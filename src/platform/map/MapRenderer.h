#pragma once

#include "Camera.h"
#include "Style.h"

#include <QImage>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QThreadPool;
class QPainter;

namespace orvel::map {

// A feature found under a screen point or box.
struct QueriedFeature {
    QString sourceId;
    QString layerId;
    Feature feature;
    QString description() const;
};

// Draws a style through a transform with QPainter, the same headless and in a window.
// Background, fill and line layers are drawn into 512-pixel tiles, cached, and (when asynchronous)
// rendered on a worker thread; a frame then only places cached tiles. Circles and symbols are drawn
// per frame from cached sprites, so they stay upright under bearing and pitch, with collision
// detection for symbols. The stack is drawn in its order: each run of consecutive tile layers is one
// cached tile group, and the per-frame layers between runs are drawn between their groups.
class MapRenderer {
public:
    MapRenderer();
    ~MapRenderer();
    MapRenderer(const MapRenderer&) = delete;
    MapRenderer& operator=(const MapRenderer&) = delete;

    void setStyle(StyleSnapshot snapshot);
    void setTransform(const Transform& transform) { m_transform = transform; }
    const Transform& transform() const { return m_transform; }
    void setPixelRatio(double ratio);
    // Asynchronous: missing tiles render on a worker and the frame shows what is cached meanwhile.
    // Synchronous: every tile is rendered before the frame is returned (static renders, tests).
    void setAsynchronous(bool asynchronous) { m_async = asynchronous; }
    // The source data the last frame stopped drawing, for the caller to free when it suits it
    // (freeing thousands of features inside a frame would delay it); untaken, the next frame
    // frees it.
    std::vector<std::shared_ptr<const void>> takeReplacedData();
    // Runs on the thread that created the renderer when a worker tile is ready.
    void setTileReadyHandler(std::function<void()> handler);
    // Requests every tile the current view needs without drawing; true when all are cached already
    // (so a frame drawn now is complete).
    bool prepareTiles();

    // An asynchronous renderer that has drawn no frame yet makes the buffer of its first frame, for
    // a view of `size` (logical pixels) at `ratio`, on a worker: the first frame then finds its
    // memory mapped and cleared. Otherwise (or for a frame of another size) nothing changes.
    void prepareFirstFrame(QSizeF size, double ratio);
    // A frame of the view, with `over` drawn on top (in logical pixels) before it is handed out.
    QImage render(const std::function<void(QPainter&)>& over = {});
    void render(QPainter& painter); // into a logical-pixel painter of the view's size
    // True when the last frame had every tile at the exact zoom (nothing more will arrive).
    bool lastFrameComplete() const { return m_complete; }

    // Features drawn in the last frame under a point (with a small tolerance) or inside a box, topmost
    // first; restricted to the given layers when any are named.
    std::vector<QueriedFeature> queryRenderedFeatures(QPointF point, const QStringList& layerIds = {}) const;
    std::vector<QueriedFeature> queryRenderedFeatures(const QRectF& box,
                                                      const QStringList& layerIds = {}) const;

    std::size_t cachedTileCount() const;
    void clearTileCache();

    struct Private;

private:
    void invalidateStaleTiles();

    std::unique_ptr<Private> d;
    Transform m_transform;
    bool m_async = false;
    bool m_complete = false;
};

} // namespace orvel::map
