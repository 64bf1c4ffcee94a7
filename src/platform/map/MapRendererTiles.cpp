#include "MapRendererPrivate.h"

#include "PaintedImage.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <list>
#include <map>
#include <set>
#include <vector>

namespace orvel::map {

namespace {
constexpr int kMaxTilesPerFrame = 96;

bool isTileLayer(LayerType t) {
    return t == LayerType::Background || t == LayerType::Fill || t == LayerType::Line;
}

// The layer stack split into runs: consecutive tile layers form one cached tile group, and the
// per-frame layers between groups are drawn in between, so the drawn order is the stack's order.
std::vector<LayerRun> layerRuns(const StyleSnapshot& style) {
    std::vector<LayerRun> runs;
    int groups = 0;
    for (int i = 0; i < static_cast<int>(style.layers.size()); ++i) {
        const Layer& layer = *style.layers[static_cast<std::size_t>(i)];
        // Hidden layers do not split runs; showing one changes the style's revision and so the runs.
        if (!layer.visible)
            continue;
        const bool tiled = isTileLayer(layer.type);
        if (runs.empty() || runs.back().tiled != tiled) {
            runs.push_back({tiled, tiled ? groups++ : -1, i, i + 1});
        } else {
            runs.back().end = i + 1;
        }
    }
    return runs;
}

// Draws the tile layers of [begin, end) over `area`, the normalised region being drawn; features
// outside it (plus line margins) are skipped. The painter draws in device pixels, `pixelRatio` to
// a logical one, so line widths are scaled by it. Returns whether anything was drawn.
bool drawTileLayers(QPainter& p, const StyleSnapshot& style, int begin, int end, double zoom,
                    const QTransform& toPixels, const QRectF& area, double pixelRatio) {
    const double worldSize = mercator::worldSize(zoom);
    bool drewAny = false;
    for (int li = begin; li < end; ++li) {
        const Layer& layer = *style.layers[static_cast<std::size_t>(li)];
        if (!isTileLayer(layer.type) || !layer.visibleAtZoom(zoom))
            continue;
        if (layer.type == LayerType::Background) {
            p.fillRect(toPixels.mapRect(area),
                       withOpacity(layer.color(QStringLiteral("background-color"), nullptr, zoom),
                                   layer.number(QStringLiteral("background-opacity"), nullptr, zoom)));
            drewAny = true;
            continue;
        }
        const auto sourceIt = style.sources.find(layer.source);
        if (sourceIt == style.sources.end() || !sourceIt->second->data)
            continue;
        const SourceData& data = *sourceIt->second->data;
        const double margin = 64.0 / worldSize;
        const QRectF cull = area.adjusted(-margin, -margin, margin, margin);
        for (const Feature& f : data.features) {
            const GeometryType t = f.geometry.type;
            const bool polygon = t == GeometryType::Polygon || t == GeometryType::MultiPolygon;
            const bool line = t == GeometryType::LineString || t == GeometryType::MultiLineString;
            if ((layer.type == LayerType::Fill && !polygon) ||
                (layer.type == LayerType::Line && !line && !polygon))
                continue;
            const QRectF& b = f.geometry.bounds;
            if (b.right() < cull.left() || b.left() > cull.right() || b.bottom() < cull.top() ||
                b.top() > cull.bottom())
                continue;
            if (!layer.passesFilter(f, zoom))
                continue;
            QPainterPath path;
            path.setFillRule(Qt::OddEvenFill);
            for (const auto& part : f.geometry.parts) {
                if (part.empty())
                    continue;
                path.moveTo(toPixels.map(part[0]));
                for (std::size_t i = 1; i < part.size(); ++i)
                    path.lineTo(toPixels.map(part[i]));
                if (polygon)
                    path.closeSubpath();
            }
            if (layer.type == LayerType::Fill) {
                const double opacity = layer.number(QStringLiteral("fill-opacity"), &f, zoom);
                const QColor fill = withOpacity(layer.color(QStringLiteral("fill-color"), &f, zoom), opacity);
                QColor outline = layer.color(QStringLiteral("fill-outline-color"), &f, zoom);
                p.setPen(outline.isValid() ? QPen(withOpacity(outline, opacity), pixelRatio)
                                           : QPen(Qt::NoPen));
                p.setBrush(fill);
                p.drawPath(path);
                drewAny = true;
            } else {
                const double width = layer.number(QStringLiteral("line-width"), &f, zoom);
                if (width <= 0)
                    continue;
                QPen pen(withOpacity(layer.color(QStringLiteral("line-color"), &f, zoom),
                                     layer.number(QStringLiteral("line-opacity"), &f, zoom)),
                         width * pixelRatio);
                const QString cap = layer.string(QStringLiteral("line-cap"), &f, zoom);
                pen.setCapStyle(cap == QLatin1String("round")    ? Qt::RoundCap
                                : cap == QLatin1String("square") ? Qt::SquareCap
                                                                 : Qt::FlatCap);
                const QString join = layer.string(QStringLiteral("line-join"), &f, zoom);
                pen.setJoinStyle(join == QLatin1String("round")   ? Qt::RoundJoin
                                 : join == QLatin1String("bevel") ? Qt::BevelJoin
                                                                  : Qt::MiterJoin);
                const std::vector<double> dashes = layer.numbers(QStringLiteral("line-dasharray"), &f, zoom);
                if (dashes.size() >= 2 && dashes.size() % 2 == 0 &&
                    std::all_of(dashes.begin(), dashes.end(), [](double v) { return v >= 0; }) &&
                    std::any_of(dashes.begin(), dashes.end(), [](double v) { return v > 0; })) {
                    // Dash lengths are in line widths, as QPen's pattern is.
                    QList<qreal> pattern(dashes.begin(), dashes.end());
                    for (qreal& v : pattern)
                        v = std::max<qreal>(v, 0.01);
                    pen.setDashPattern(pattern);
                }
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawPath(path);
                drewAny = true;
            }
        }
    }
    return drewAny;
}

// A tile of the layers [begin, end); a null image when nothing of them falls in it.
QImage renderTile(const StyleSnapshot& style, TileKey key, int begin, int end, double pixelRatio) {
    const double zoom = static_cast<double>(key.zoom) / 1024.0;
    const double worldSize = mercator::worldSize(zoom);
    const int side = static_cast<int>(std::lround(kTileSize * pixelRatio));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QTransform toPixels;
    toPixels.scale(pixelRatio, pixelRatio);
    toPixels.translate(-key.x * kTileSize, -key.y * kTileSize);
    toPixels.scale(worldSize, worldSize);
    const QRectF area(key.x * kTileSize / worldSize, key.y * kTileSize / worldSize, kTileSize / worldSize,
                      kTileSize / worldSize);
    const bool drewAny = paintImage(image, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        return drawTileLayers(p, style, begin, end, zoom, toPixels, area, pixelRatio);
    });
    return drewAny ? image : QImage();
}

// What each tile group of `runs` is drawn from: its layers, their sources' data and the images.
std::vector<std::vector<const void*>> tileGroupInputs(const StyleSnapshot& style,
                                                      const std::vector<LayerRun>& runs) {
    std::vector<std::vector<const void*>> inputs;
    for (const LayerRun& run : runs) {
        if (!run.tiled)
            continue;
        std::vector<const void*> parts;
        for (int li = run.begin; li < run.end; ++li) {
            const auto& layer = style.layers[static_cast<std::size_t>(li)];
            parts.push_back(layer.get());
            if (layer->type == LayerType::Background)
                continue;
            // A source not added yet, or whose data is still to come from its address, is a null
            // part.
            if (const auto source = style.sources.find(layer->source); source != style.sources.end()) {
                parts.push_back(source->second.get());
                parts.push_back(source->second->dataUrl.isEmpty() ? source->second->data.get() : nullptr);
            } else {
                parts.push_back(nullptr);
            }
        }
        for (const auto& [name, image] : style.images)
            parts.push_back(image.get());
        inputs.push_back(std::move(parts));
    }
    return inputs;
}

} // namespace

std::size_t MapRenderer::cachedTileCount() const {
    return d->tiles.size();
}

void MapRenderer::clearTileCache() {
    d->tiles.clear();
    d->lru.clear();
    d->pending.clear();
    d->stale.clear();
    d->groupInputs.clear();
    d->groupStamps.clear();
    d->tileRevision = 0; // the next frame sets the groups up again
}

void MapRenderer::invalidateStaleTiles() {
    const StyleSnapshot& style = *d->style;
    if (d->tileRatio != d->pixelRatio) {
        clearTileCache();
        d->tileRatio = d->pixelRatio;
    }
    if (d->tileRevision == style.revision)
        return;
    d->tileRevision = style.revision;
    d->runs = layerRuns(style);

    // Symbol shapings stay with their layer and data; new images shape every layer again.
    if (d->shapedImages != style.images) {
        d->shapedImages = style.images;
        ++d->imagesGeneration;
    }
    std::set<const Layer*> drawnLayers;
    for (const auto& layer : style.layers)
        drawnLayers.insert(layer.get());
    std::erase_if(d->shapes, [&](const auto& entry) { return drawnLayers.count(entry.first) == 0; });
    auto inputs = tileGroupInputs(style, d->runs);
    // A group drawn from the same layers, data and images keeps its tiles; any other group's tiles
    // become stale: drawn until their new ones arrive, then dropped.
    std::vector<quint64> stamps(inputs.size());
    for (std::size_t g = 0; g < inputs.size(); ++g)
        stamps[g] =
            g < d->groupInputs.size() && d->groupInputs[g] == inputs[g] ? d->groupStamps[g] : ++d->nextStamp;
    const auto current = [&](int group) {
        return group >= 0 && static_cast<std::size_t>(group) < stamps.size() &&
               static_cast<std::size_t>(group) < d->groupStamps.size() &&
               d->groupStamps[static_cast<std::size_t>(group)] == stamps[static_cast<std::size_t>(group)];
    };
    // A tile drawn while some of its group's data was still to come (the base map's streets
    // loading from their address) stands in for nothing: its names would show over bare ground.
    const auto drawnWhole = [&](int group) {
        const auto g = static_cast<std::size_t>(group);
        return g < d->groupInputs.size() && std::find(d->groupInputs[g].begin(), d->groupInputs[g].end(),
                                                      nullptr) == d->groupInputs[g].end();
    };
    for (auto it = d->tiles.begin(); it != d->tiles.end();) {
        if (current(it->first.group)) {
            ++it;
            continue;
        }
        if (static_cast<std::size_t>(it->first.group) < stamps.size() && drawnWhole(it->first.group))
            d->stale[it->first] = std::move(it->second);
        d->lru.remove(it->first);
        it = d->tiles.erase(it);
    }
    for (auto it = d->pending.begin(); it != d->pending.end();)
        it = current(it->group) ? std::next(it) : d->pending.erase(it);
    for (auto it = d->stale.begin(); it != d->stale.end();)
        it = static_cast<std::size_t>(it->first.group) < stamps.size() ? std::next(it) : d->stale.erase(it);
    d->groupInputs = std::move(inputs);
    d->groupStamps = std::move(stamps);
}

// The tiles the view needs at its zoom, in every tile group, nearest the focal point first.
std::vector<TileKey> neededTiles(const MapRenderer::Private* d, const Transform& t) {
    const StyleSnapshot& style = *d->style;
    const double zoom = t.camera().zoom;
    const qint64 zk = zoomKey(zoom);
    const double worldSize = mercator::worldSize(static_cast<double>(zk) / 1024.0);
    const int tilesPerSide = static_cast<int>(std::min(std::ceil(worldSize / kTileSize), 1e9));
    const QRectF visible = t.visibleWorldBounds().intersected(QRectF(0, 0, 1, 1));
    std::vector<TileKey> coords;
    if (visible.isEmpty())
        return coords;
    auto tileIndex = [&](double v) {
        return static_cast<int>(
            std::clamp(std::floor(v * worldSize / kTileSize), 0.0, static_cast<double>(tilesPerSide - 1)));
    };
    const int x0 = tileIndex(visible.left()), x1 = tileIndex(visible.right());
    const int y0 = tileIndex(visible.top()), y1 = tileIndex(visible.bottom());
    // Nearest tiles first, so a pitched view's far tiles are the ones dropped past the limit.
    const QPointF centre = t.screenToNormalised(t.focalPoint());
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            coords.push_back({0, zk, x, y});
    auto distance = [&](const TileKey& k) {
        const double cx = (k.x + 0.5) * kTileSize / worldSize, cy = (k.y + 0.5) * kTileSize / worldSize;
        return std::hypot(cx - centre.x(), cy - centre.y());
    };
    std::stable_sort(coords.begin(), coords.end(),
                     [&](const TileKey& a, const TileKey& b) { return distance(a) < distance(b); });
    if (coords.size() > static_cast<std::size_t>(kMaxTilesPerFrame))
        coords.resize(kMaxTilesPerFrame);

    std::vector<TileKey> needed;
    for (const LayerRun& run : d->runs) {
        if (!run.tiled)
            continue;
        // A group of background layers only is drawn straight into the frame, without tiles.
        bool anyShapes = false;
        for (int li = run.begin; li < run.end; ++li) {
            const Layer& l = *style.layers[static_cast<std::size_t>(li)];
            anyShapes = anyShapes || (l.type != LayerType::Background && l.visibleAtZoom(zoom));
        }
        if (!anyShapes)
            continue;
        for (TileKey key : coords) {
            key.group = run.group;
            needed.push_back(key);
        }
    }
    return needed;
}

// Renders missing tiles now (synchronous) or on the worker; true when every needed tile is cached.
bool requestTiles(MapRenderer::Private* d, const std::vector<TileKey>& needed, bool async) {
    const StyleSnapshot& style = *d->style;
    auto runOf = [d](int group) {
        for (const LayerRun& run : d->runs)
            if (run.tiled && run.group == group)
                return run;
        return LayerRun{};
    };
    if (!async) {
        // Every missing tile now, shared among this thread and the helpers; the tiles are
        // independent of each other, and go into the cache in the order they were asked for.
        std::vector<std::pair<TileKey, LayerRun>> missing;
        for (const TileKey& key : needed)
            if (!d->tiles.count(key))
                missing.emplace_back(key, runOf(key.group));
        std::vector<QImage> images(missing.size());
        std::atomic<std::size_t> next = 0;
        const double ratio = d->pixelRatio;
        auto work = [&] {
            for (std::size_t i = next++; i < missing.size(); i = next++)
                images[i] = renderTile(style, missing[i].first, missing[i].second.begin,
                                       missing[i].second.end, ratio);
        };
        if (missing.size() > 1) {
            if (!d->helpers) {
                d->helpers = new QThreadPool;
                d->helpers->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 3));
            }
            // Each helper holds the semaphore it signals, which may outlive this frame's wait.
            auto done = std::make_shared<QSemaphore>();
            const int started = std::min(static_cast<int>(missing.size()) - 1, d->helpers->maxThreadCount());
            for (int i = 0; i < started; ++i)
                d->helpers->start([&work, done] {
                    work();
                    done->release();
                });
            work();
            done->acquire(started);
        } else {
            work();
        }
        for (std::size_t i = 0; i < missing.size(); ++i)
            d->insertTile(missing[i].first, std::move(images[i]));
        return true;
    }
    {
        QMutexLocker lock(&d->wanted->mutex);
        d->wanted->keys = std::set<TileKey>(needed.begin(), needed.end());
    }
    bool complete = true;
    for (const TileKey& key : needed) {
        if (d->tiles.count(key))
            continue;
        const LayerRun run = runOf(key.group);
        complete = false;
        if (!d->pending.insert(key).second)
            continue;
        auto snapshot = d->style;
        const double ratio = d->pixelRatio;
        QPointer<QObject> context(&d->context);
        MapRenderer::Private* priv = d;
        const quint64 stamp = d->groupStamps[static_cast<std::size_t>(key.group)];
        d->pool->start([snapshot, key, run, ratio, context, priv, stamp, wanted = d->wanted] {
            bool stillWanted = false;
            {
                QMutexLocker lock(&wanted->mutex);
                stillWanted = wanted->keys.count(key) > 0;
            }
            QImage image = stillWanted ? renderTile(*snapshot, key, run.begin, run.end, ratio) : QImage();
            // The context lives in (and dies with) the renderer, so a late tile finds nothing to call.
            QMetaObject::invokeMethod(
                context.data(),
                [priv, key, stamp, ratio, stillWanted, wanted, image = std::move(image)]() mutable {
                    if (!stillWanted) {
                        priv->pending.erase(key);
                        // A view that came back to this tile meanwhile found it pending and did
                        // not ask again: it needs another frame, or it would rest without it.
                        bool wantedNow = false;
                        {
                            QMutexLocker lock(&wanted->mutex);
                            wantedNow = wanted->keys.count(key) > 0;
                        }
                        if (wantedNow && priv->onTileReady)
                            priv->onTileReady();
                        return;
                    }
                    // A tile of a group changed meanwhile is dropped; the key may be asked again.
                    const auto group = static_cast<std::size_t>(key.group);
                    if (priv->tileRatio != ratio || group >= priv->groupStamps.size() ||
                        priv->groupStamps[group] != stamp)
                        return;
                    priv->pending.erase(key);
                    priv->insertTile(key, std::move(image));
                    if (priv->onTileReady)
                        priv->onTileReady();
                },
                Qt::QueuedConnection);
        });
    }
    return complete;
}

void keepStaleTilesOf(MapRenderer::Private* d, const std::vector<TileKey>& needed) {
    const std::set<TileKey> view(needed.begin(), needed.end());
    std::erase_if(d->stale, [&](const auto& entry) { return view.count(entry.first) == 0; });
}

bool MapRenderer::prepareTiles() {
    invalidateStaleTiles();
    const std::vector<TileKey> needed = neededTiles(d.get(), m_transform);
    d->ensureCapacity(needed.size());
    keepStaleTilesOf(d.get(), needed);
    m_complete = requestTiles(d.get(), needed, m_async);
    return m_complete;
}

} // namespace orvel::map
