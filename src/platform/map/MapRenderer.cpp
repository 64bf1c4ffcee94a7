#include "MapRenderer.h"

#include "LayerProperty.h"
#include "MapRendererPrivate.h"
#include "SymbolPlacement.h"

#include "PaintedImage.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <numbers>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace orvel::map {

// ------------------------------------------------------------------------------------- MapRenderer

MapRenderer::MapRenderer()
    : d(std::make_unique<Private>()) {
    d->pool = new QThreadPool;
    d->pool->setMaxThreadCount(1);
}

MapRenderer::~MapRenderer() {
    d->pool->clear();
    d->pool->waitForDone();
    delete d->pool;
    delete d->helpers; // idle: a synchronous frame waits for its helpers
}

std::vector<std::shared_ptr<const void>> MapRenderer::takeReplacedData() {
    return std::exchange(d->replacedData, {});
}

void MapRenderer::setStyle(StyleSnapshot snapshot) {
    d->style = std::make_shared<const StyleSnapshot>(std::move(snapshot));
}

namespace {

double usableRatio(double ratio) {
    return std::isfinite(ratio) && ratio > 0 ? std::clamp(ratio, 0.25, 4.0) : 1.0;
}

QSize framePixels(QSizeF size, double ratio) {
    return {static_cast<int>(std::lround(size.width() * ratio)),
            static_cast<int>(std::lround(size.height() * ratio))};
}

// Makes and clears a frame buffer on a worker: the first touch of fresh memory costs several
// milliseconds, which a frame would otherwise wait for.
void makeBufferAhead(std::future<QImage>& next, QSize pixels) {
    try {
        next = std::async(std::launch::async, [pixels] {
            QImage buffer(pixels, QImage::Format_ARGB32_Premultiplied);
            buffer.fill(Qt::transparent);
            return buffer;
        });
    } catch (const std::system_error&) {
        // No thread to spare: the frame makes its buffer itself.
    }
}

} // namespace

void MapRenderer::setPixelRatio(double ratio) {
    d->pixelRatio = usableRatio(ratio);
}

void MapRenderer::prepareFirstFrame(QSizeF size, double ratio) {
    const bool noFrameYet =
        std::all_of(d->frames.begin(), d->frames.end(), [](const QImage& buffer) { return buffer.isNull(); });
    if (m_async && noFrameYet && !d->nextFrame.valid())
        makeBufferAhead(d->nextFrame, framePixels(size, usableRatio(ratio)));
}

QImage MapRenderer::render(const std::function<void(QPainter&)>& over) {
    const QSize pixels = framePixels(m_transform.size(), d->pixelRatio);
    auto free = std::find_if(d->frames.begin(), d->frames.end(), [&](const QImage& buffer) {
        return buffer.size() == pixels && buffer.isDetached();
    });
    if (free == d->frames.end()) {
        // Replace a buffer still held elsewhere or of another size; the holder keeps its copy.
        free = std::find_if(d->frames.begin(), d->frames.end(),
                            [](const QImage& buffer) { return buffer.isNull() || buffer.isDetached(); });
        if (free == d->frames.end())
            free = d->frames.begin();
        QImage made = d->nextFrame.valid() ? d->nextFrame.get() : QImage();
        *free = made.size() == pixels ? std::move(made) : QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        // A view on screen (asynchronous) draws its next frame while this one is shown.
        const bool firstBuffer = std::any_of(d->frames.begin(), d->frames.end(),
                                             [](const QImage& buffer) { return buffer.isNull(); });
        if (m_async && firstBuffer)
            makeBufferAhead(d->nextFrame, pixels);
    }
    QImage& frame = *free;
    frame.setDevicePixelRatio(d->pixelRatio);
    frame.fill(Qt::transparent);
    {
        QPainter p(&frame);
        render(p);
    }
    if (over) {
        QPainter p(&frame);
        over(p);
    }
    return frame;
}

void MapRenderer::setTileReadyHandler(std::function<void()> handler) {
    d->onTileReady = std::move(handler);
}

void MapRenderer::render(QPainter& p) {
    d->replacedData.clear(); // what the last frame replaced and no caller took
    invalidateStaleTiles();
    const StyleSnapshot& style = *d->style;
    const Transform& t = m_transform;
    const double zoom = t.camera().zoom;
    const QTransform worldToScreen = t.worldToScreen();
    const QRectF visible = t.visibleWorldBounds().intersected(QRectF(0, 0, 1, 1));

    // Under everything: the background colours of the bottom run, so areas beyond the world are not
    // left empty.
    if (!d->runs.empty() && d->runs.front().tiled)
        for (int li = d->runs.front().begin; li < d->runs.front().end; ++li) {
            const Layer& layer = *style.layers[static_cast<std::size_t>(li)];
            if (layer.type == LayerType::Background && layer.visibleAtZoom(zoom))
                p.fillRect(QRectF(QPointF(0, 0), t.size()),
                           withOpacity(layer.color(QStringLiteral("background-color"), nullptr, zoom),
                                       layer.number(QStringLiteral("background-opacity"), nullptr, zoom)));
        }

    // 1. Tiles: every group's tiles of this view are cached or requested before anything is drawn.
    const std::vector<TileKey> needed = neededTiles(d.get(), t);
    d->ensureCapacity(needed.size());
    keepStaleTilesOf(d.get(), needed);
    m_complete = requestTiles(d.get(), needed, m_async);
    const qint64 zk = zoomKey(zoom);

    auto tileTransform = [&](const TileKey& key) {
        const double z = static_cast<double>(key.zoom) / 1024.0;
        const double ws = mercator::worldSize(z);
        QTransform m;
        m.scale(1.0 / ws, 1.0 / ws);
        m.translate(key.x * kTileSize, key.y * kTileSize);
        m.scale(1.0 / d->pixelRatio, 1.0 / d->pixelRatio);
        return m * worldToScreen;
    };
    auto drawTile = [&](const TileKey& key, const QImage& image) {
        if (image.isNull())
            return;
        p.save();
        const QTransform frameWorld = p.worldTransform();
        const QTransform frameToDevice = p.deviceTransform();
        p.setTransform(tileTransform(key), true);
        const QTransform device = p.deviceTransform();
        if (device.type() <= QTransform::TxTranslate) {
            // A tile that lands unscaled goes to the nearest whole device pixel, where the smooth
            // path puts it as well; moved there first, it is a plain blit, several times cheaper.
            p.setTransform(QTransform::fromTranslate(qRound(device.dx()) - device.dx(),
                                                     qRound(device.dy()) - device.dy()) *
                           p.worldTransform());
            p.drawImage(QPointF(0, 0), image);
        } else if (device.type() == QTransform::TxScale) {
            // A tile drawn a little larger or smaller (the zoom between two cached ones) fills the
            // device pixels between its edges rounded to whole pixels. Edges at a fraction of a
            // pixel would cover the pixel at a border partly from each side, and what lies under
            // the tiles would show through there as a seam. Each edge is reckoned from the tile
            // grid alone, so neighbours round the edge they share alike.
            const double ws = mercator::worldSize(static_cast<double>(key.zoom) / 1024.0);
            const QTransform gridToDevice = worldToScreen * frameToDevice;
            const auto corner = [&](int x, int y) {
                const QPointF at =
                    gridToDevice.map(QPointF(x * double(kTileSize) / ws, y * double(kTileSize) / ws));
                return QPoint(qRound(at.x()), qRound(at.y()));
            };
            const QRect target(corner(key.x, key.y), corner(key.x + 1, key.y + 1) - QPoint(1, 1));
            p.setWorldTransform(frameToDevice.inverted() * frameWorld); // device pixels
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(target), image);
        } else {
            // Turned or tilted, the tiles' edges are not along the pixels: a pixel on a border, or
            // where three or four tiles meet, would be covered partly by each and show what lies
            // under them. Drawn without antialiasing and stretched half a pixel past its edges,
            // each tile covers every pixel it touches; its neighbour draws the same colours over
            // that strip.
            const double ratio = d->pixelRatio;
            const double ws = mercator::worldSize(static_cast<double>(key.zoom) / 1024.0);
            const double side = kTileSize * ratio;
            constexpr double bleed = 0.5;
            p.setWorldTransform(QTransform::fromScale(1.0 / (ratio * ws), 1.0 / (ratio * ws)) *
                                worldToScreen * frameWorld);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.drawImage(
                QRectF(key.x * side - bleed, key.y * side - bleed, side + 2 * bleed, side + 2 * bleed), image,
                QRectF(image.rect()));
        }
        p.restore();
    };
    auto drawGroup = [&](int group) {
        bool missing = false;
        for (const TileKey& key : needed)
            if (key.group == group && !d->tiles.count(key))
                missing = true;
        if (missing) {
            // Meanwhile, cached tiles of this group at other zooms cover the gaps, the closest zoom last.
            std::vector<std::pair<TileKey, const QImage*>> fallback;
            for (const auto& [key, image] : d->tiles)
                if (key.group == group && key.zoom != zk)
                    fallback.emplace_back(key, &image);
            std::stable_sort(fallback.begin(), fallback.end(), [zk](const auto& a, const auto& b) {
                return std::llabs(a.first.zoom - zk) > std::llabs(b.first.zoom - zk);
            });
            for (const auto& [key, image] : fallback) {
                const double ws = mercator::worldSize(static_cast<double>(key.zoom) / 1024.0);
                const QRectF area(key.x * kTileSize / ws, key.y * kTileSize / ws, kTileSize / ws,
                                  kTileSize / ws);
                if (area.intersects(visible))
                    drawTile(key, *image);
            }
            // Over those, this zoom's tiles as they were before the group last changed.
            for (const TileKey& key : needed) {
                if (key.group != group || d->tiles.count(key))
                    continue;
                if (auto it = d->stale.find(key); it != d->stale.end())
                    drawTile(key, it->second);
            }
        }
        for (const TileKey& key : needed) {
            if (key.group != group)
                continue;
            auto it = d->tiles.find(key);
            if (it == d->tiles.end())
                continue;
            d->touch(key);
            drawTile(key, it->second);
        }
    };
    p.setRenderHint(QPainter::Antialiasing);

    // 2. Per-frame layers: circles, symbols and location indicators, drawn in screen space.
    d->drawn.clear();
    d->drawnTransform = t;
    const QRectF viewRect(QPointF(0, 0), t.size());
    const double margin = 128.0 / mercator::worldSize(zoom);
    const QRectF cull = visible.adjusted(-margin, -margin, margin, margin);

    struct Candidate {
        FeatureRef ref;
        const Feature* f = nullptr;
        Private::KeptCluster* cluster = nullptr; // clusters: what the layer keeps of it
    };
    // The layer's cache for its source as it is now; null when the source has no data.
    auto cacheOf = [&](int li) -> Private::ShapeCache* {
        const auto& layerPtr = style.layers[static_cast<std::size_t>(li)];
        const auto sourceIt = style.sources.find(layerPtr->source);
        if (sourceIt == style.sources.end() || !sourceIt->second->data)
            return nullptr;
        const auto& data = sourceIt->second->data;
        Private::ShapeCache& cache = d->shapes[layerPtr.get()];
        if (cache.layer != layerPtr || cache.data != data || cache.revision != d->imagesGeneration ||
            cache.zoom != zoom || cache.pixelRatio != d->pixelRatio) {
            // A replaced source's data (thousands of features, a cluster index) may end here:
            // the caller frees it after the frame.
            if (cache.data && cache.data != data)
                d->replacedData.push_back(std::move(cache.data));
            cache = Private::ShapeCache{};
            cache.layer = layerPtr;
            cache.data = data;
            cache.revision = d->imagesGeneration;
            cache.zoom = zoom;
            cache.pixelRatio = d->pixelRatio;
            cache.passes.assign(data->features.size(), -1);
        }
        return &cache;
    };
    auto collect = [&](const Layer& layer, Private::ShapeCache& cache, std::vector<Candidate>& out) {
        const auto& data = cache.data;
        auto consider = [&](std::size_t index) {
            const Feature& f = data->features[index];
            signed char& passes = cache.passes[index];
            if (passes < 0)
                passes = layer.passesFilter(f, zoom) ? 1 : 0;
            if (passes)
                out.push_back({FeatureRef{data, static_cast<qint64>(index)}, &f, nullptr});
        };
        if (data->clusters) {
            for (std::uint32_t item : data->clusters->items(cull, zoom)) {
                if (!data->clusters->isCluster(item)) {
                    consider(item);
                    continue;
                }
                const std::uint32_t id = data->clusters->clusterId(item);
                auto [it, added] = cache.clusters.try_emplace(id);
                Private::KeptCluster& kept = it->second;
                if (added) {
                    if (auto feature = data->clusters->clusterFeature(id)) {
                        kept.feature = std::move(*feature);
                        kept.passes = layer.passesFilter(kept.feature, zoom);
                    }
                }
                if (kept.passes)
                    out.push_back({FeatureRef{data, -static_cast<qint64>(id) - 1}, &kept.feature, &kept});
            }
            for (std::uint32_t index : data->unclusteredShapes)
                if (data->features[index].geometry.bounds.intersects(cull) ||
                    data->features[index].geometry.bounds.isEmpty())
                    consider(index);
        } else {
            for (std::size_t i = 0; i < data->features.size(); ++i) {
                const QRectF& b = data->features[i].geometry.bounds;
                if (b.right() < cull.left() || b.left() > cull.right() || b.bottom() < cull.top() ||
                    b.top() > cull.bottom())
                    continue;
                consider(i);
            }
        }
    };

    // Symbol placement runs from the top layer down, so upper layers win collisions; drawing then
    // runs bottom-up.
    struct PlacedSymbol {
        QRectF iconBox, textBox;
        const StyleImage* icon = nullptr;
        Private::Shaped* text = nullptr; // whose text is drawn in `textBox`
        // Text along a line: its characters, where each goes and the (padded) boxes they take.
        std::shared_ptr<GlyphRun> glyphs;
        std::vector<LineGlyph> glyphAt;
        std::vector<QRectF> glyphBoxes;
        double iconOpacity = 1;
        double textOpacity = 1;
        FeatureRef ref;
        bool hasText() const { return text || glyphs; }
        void dropText() {
            text = nullptr;
            glyphs.reset();
            glyphAt.clear();
            glyphBoxes.clear();
        }
    };
    // Line labels are placed in the view's frame without its translation when the view is affine
    // (no pitch), and in the whole view's frame, every frame, when it is not.
    const bool affine = worldToScreen.type() < QTransform::TxProject;
    const QTransform lineFrame = affine ? QTransform(worldToScreen.m11(), worldToScreen.m12(),
                                                     worldToScreen.m21(), worldToScreen.m22(), 0, 0)
                                        : worldToScreen;
    const QPointF lineShift = affine ? QPointF(worldToScreen.dx(), worldToScreen.dy()) : QPointF();
    const std::array<double, 4> lineFrameKey{lineFrame.m11(), lineFrame.m12(), lineFrame.m21(),
                                             lineFrame.m22()};
    // Where this frame has no tile of some group yet (nothing at this zoom, new or earlier): texts
    // there wait for it, so street names never show over ground whose streets and route are not
    // drawn. Icons stay: markers must not blink while tiles load.
    std::vector<QRectF> undrawn;
    if (!m_complete) {
        for (const TileKey& key : needed) {
            if (d->tiles.count(key) || d->stale.count(key))
                continue;
            const double ws = mercator::worldSize(static_cast<double>(key.zoom) / 1024.0);
            undrawn.emplace_back(key.x * kTileSize / ws, key.y * kTileSize / ws, kTileSize / ws,
                                 kTileSize / ws);
        }
    }
    const auto tilesDrawnAt = [&](QPointF world) {
        return std::none_of(undrawn.begin(), undrawn.end(),
                            [&](const QRectF& r) { return r.contains(world); });
    };
    const int layerCount = static_cast<int>(style.layers.size());
    std::vector<std::vector<PlacedSymbol>> placed(static_cast<std::size_t>(layerCount));
    CollisionGrid grid(t.size());
    const QRectF placeable = viewRect.adjusted(-64, -64, 64, 64);
    for (int li = layerCount - 1; li >= 0; --li) {
        const Layer& layer = *style.layers[static_cast<std::size_t>(li)];
        if (layer.type != LayerType::Symbol || !layer.visibleAtZoom(zoom))
            continue;
        // Properties that do not depend on the feature are read once for the whole layer.
        const LayerProperty<QString> iconImage(layer, QStringLiteral("icon-image"), zoom, readString);
        const LayerProperty<QString> textField(layer, QStringLiteral("text-field"), zoom, readString);
        const LayerProperty<double> iconSizeOf(layer, QStringLiteral("icon-size"), zoom, readNumber);
        const LayerProperty<QPointF> iconAnchorOf(layer, QStringLiteral("icon-anchor"), zoom, readAnchor);
        const LayerProperty<QPointF> iconOffsetOf(layer, QStringLiteral("icon-offset"), zoom, readOffset);
        const LayerProperty<double> textSizeOf(layer, QStringLiteral("text-size"), zoom, readNumber);
        const LayerProperty<QPointF> textOffsetOf(layer, QStringLiteral("text-offset"), zoom, readOffset);
        const LayerProperty<QPointF> textAnchorOf(layer, QStringLiteral("text-anchor"), zoom, readAnchor);
        const LayerProperty<QString> textFont(layer, QStringLiteral("text-font"), zoom, readString);
        const LayerProperty<QColor> textColor(layer, QStringLiteral("text-color"), zoom, readColor);
        const LayerProperty<QColor> textHalo(layer, QStringLiteral("text-halo-color"), zoom, readColor);
        const LayerProperty<double> textHaloWidth(layer, QStringLiteral("text-halo-width"), zoom, readNumber);
        const LayerProperty<double> textHaloBlur(layer, QStringLiteral("text-halo-blur"), zoom, readNumber);
        const LayerProperty<QString> placementOf(layer, QStringLiteral("symbol-placement"), zoom, readString);
        const LayerProperty<double> spacingOf(layer, QStringLiteral("symbol-spacing"), zoom, readNumber);
        const LayerProperty<double> maxAngleOf(layer, QStringLiteral("text-max-angle"), zoom, readNumber);
        const LayerProperty<bool> keepUprightOf(layer, QStringLiteral("text-keep-upright"), zoom,
                                                readBoolean);
        const LayerProperty<double> textPaddingOf(layer, QStringLiteral("text-padding"), zoom, readNumber);
        const LayerProperty<double> iconOpacityOf(layer, QStringLiteral("icon-opacity"), zoom, readNumber);
        const LayerProperty<double> textOpacityOf(layer, QStringLiteral("text-opacity"), zoom, readNumber);
        const LayerProperty<bool> iconAllowOverlap(layer, QStringLiteral("icon-allow-overlap"), zoom,
                                                   readBoolean);
        const LayerProperty<bool> textAllowOverlap(layer, QStringLiteral("text-allow-overlap"), zoom,
                                                   readBoolean);
        const LayerProperty<bool> iconOptional(layer, QStringLiteral("icon-optional"), zoom, readBoolean);
        const LayerProperty<bool> textOptional(layer, QStringLiteral("text-optional"), zoom, readBoolean);
        const LayerProperty<bool> iconIgnorePlacement(layer, QStringLiteral("icon-ignore-placement"), zoom,
                                                      readBoolean);
        const LayerProperty<bool> textIgnorePlacement(layer, QStringLiteral("text-ignore-placement"), zoom,
                                                      readBoolean);
        // The image named by a layer-wide icon-image is looked up once too.
        std::shared_ptr<const StyleImage> layerIcon;
        if (!iconImage.perFeature() && !iconImage.value().isEmpty()) {
            auto it = style.images.find(iconImage.value());
            if (it != style.images.end())
                layerIcon = it->second;
        }
        // Most labels of a layer share one look: its key's prefix and its font's metrics are made
        // once for them.
        struct SharedLook {
            TextLook look;
            QString keyPrefix;
            QFontMetricsF metrics;
        };
        std::optional<SharedLook> lastLook;
        // What a feature's symbol looks like (its icon and text sprite) depends on the feature, the
        // zoom and the style but not on where the view is: it is kept between frames until one of
        // those changes, so panning only places and draws.
        auto shape = [&](const Feature& f) {
            Private::Shaped out;
            out.ready = true;
            if (iconImage.perFeature()) {
                const QString iconName = iconImage(f);
                if (!iconName.isEmpty()) {
                    auto it = style.images.find(iconName);
                    if (it != style.images.end())
                        out.icon = it->second;
                }
            } else if (layerIcon) {
                out.icon = layerIcon;
            }
            const QString text = textField(f);
            out.skip = !out.icon && text.isEmpty();
            if (out.skip)
                return out;
            out.iconSize = std::max(0.0, iconSizeOf(f));
            out.textSize = std::clamp(textSizeOf(f), 0.0, 256.0);
            out.iconAnchor = iconAnchorOf(f);
            out.iconOffset = iconOffsetOf(f);
            out.textAnchor = textAnchorOf(f);
            out.textOffset = textOffsetOf(f);
            out.iconOpacity = iconOpacityOf(f);
            out.textOpacity = textOpacityOf(f);
            out.iconAllowOverlap = iconAllowOverlap(f);
            out.textAllowOverlap = textAllowOverlap(f);
            out.iconOptional = iconOptional(f);
            out.textOptional = textOptional(f);
            out.iconIgnorePlacement = iconIgnorePlacement(f);
            out.textIgnorePlacement = textIgnorePlacement(f);
            out.line = {spacingOf(f), maxAngleOf(f), keepUprightOf(f)};
            out.textPadding = std::clamp(textPaddingOf(f), 0.0, 64.0);
            if (!text.isEmpty() && out.textSize > 0) {
                const TextLook look{textFont(f),
                                    out.textSize,
                                    withOpacity(textColor(f), 1.0),
                                    textHalo(f),
                                    std::clamp(textHaloWidth(f), 0.0, 16.0),
                                    std::clamp(textHaloBlur(f), 0.0, 16.0)};
                const double ratio = d->pixelRatio;
                if (!lastLook || lastLook->look != look)
                    lastLook.emplace(look, look.keyPrefix(ratio),
                                     QFontMetricsF(fontFor(look.font, look.size)));
                const QString key = lastLook->keyPrefix + text;
                const GeometryType g = f.geometry.type;
                const bool alongLine = placementOf(f) == QLatin1String("line") && g != GeometryType::Point &&
                                       g != GeometryType::MultiPoint;
                if (!alongLine) {
                    // The sprite's size is its cached sprite's or what it will be once drawn.
                    out.textKey = key;
                    QSize pixels;
                    if (auto it = d->sprites.constFind(out.textKey); it != d->sprites.cend()) {
                        out.text = it.value();
                        pixels = out.text.size();
                    } else {
                        pixels = textSpritePixels(lastLook->metrics, text, look, ratio);
                        out.textString = text;
                        out.textLook = look;
                    }
                    if (pixels.isEmpty())
                        out.textKey.clear(); // nothing to draw
                    else
                        out.textBox = QSizeF(pixels) / ratio;
                } else {
                    if (d->glyphRuns.size() > 4096 && !d->glyphRuns.contains(key))
                        d->glyphRuns.clear();
                    auto& kept = d->glyphRuns[key];
                    if (!kept) {
                        // Each character gets its own sprite (shared by every label in this look) so
                        // the text can follow the line's turns.
                        auto run = std::make_shared<GlyphRun>();
                        run->text = text;
                        run->look = look;
                        run->keyPrefix = lastLook->keyPrefix;
                        const QFontMetricsF& metrics = lastLook->metrics;
                        run->height = metrics.height();
                        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
                        for (qsizetype from = 0, to = graphemes.toNextBoundary(); to > from;
                             from = to, to = graphemes.toNextBoundary()) {
                            const QString glyph = text.mid(from, to - from);
                            run->advances.push_back(metrics.horizontalAdvance(glyph));
                            run->glyphs.push_back(glyph.trimmed().isEmpty() ? QString() : glyph);
                        }
                        kept = std::move(run);
                    }
                    out.glyphs = kept;
                }
            }
            return out;
        };
        Private::ShapeCache* cache = cacheOf(li);
        if (!cache)
            continue;
        if (!affine || cache->lineFrame != lineFrameKey) {
            cache->lineFrame = lineFrameKey;
            ++cache->lineGeneration;
        }
        std::vector<Candidate> candidates;
        collect(layer, *cache, candidates);
        for (Candidate& c : candidates) {
            const Feature& f = *c.f;
            Private::Shaped& kept =
                c.cluster ? c.cluster->shaped : cache->items[static_cast<std::uint32_t>(c.ref.item)];
            if (!kept.ready)
                kept = shape(f);
            const Private::Shaped* shaped = &kept;
            const StyleImage* icon = shaped->icon.get();
            const bool hasTextSprite = !shaped->textKey.isEmpty();
            if (shaped->skip)
                continue;
            const double iconSize = shaped->iconSize;
            const double textSize = shaped->textSize;
            const QSizeF iconBoxSize = icon ? QSizeF(icon->image.width() / icon->pixelRatio * iconSize,
                                                     icon->image.height() / icon->pixelRatio * iconSize)
                                            : QSizeF();
            const QSizeF textBoxSize = shaped->textBox;
            auto withIcon = [&](PlacedSymbol& s, QPointF at) {
                if (!icon)
                    return;
                s.iconBox =
                    QRectF(anchorTopLeft(shaped->iconAnchor, at + shaped->iconOffset * iconSize, iconBoxSize),
                           iconBoxSize);
                s.icon = icon;
                s.iconOpacity = shaped->iconOpacity;
            };
            // Collision: a symbol goes only where its parts are free, and then takes their room.
            auto place = [&](PlacedSymbol s) {
                auto textCollides = [&] {
                    if (!s.glyphs)
                        return grid.collides(s.textBox);
                    return std::any_of(s.glyphBoxes.begin(), s.glyphBoxes.end(),
                                       [&](const QRectF& box) { return grid.collides(box); });
                };
                bool iconOk = !s.icon || shaped->iconAllowOverlap || !grid.collides(s.iconBox);
                bool textOk = !s.hasText() || shaped->textAllowOverlap || !textCollides();
                // A part that cannot be placed hides the whole symbol unless that part is optional.
                if (!iconOk && s.icon && shaped->iconOptional && textOk) {
                    s.icon = nullptr;
                    iconOk = true;
                }
                if (!textOk && s.hasText() && shaped->textOptional && iconOk) {
                    s.dropText();
                    textOk = true;
                }
                if (!iconOk || !textOk)
                    return;
                if (s.icon && !shaped->iconIgnorePlacement)
                    grid.insert(s.iconBox);
                if (s.hasText() && !shaped->textIgnorePlacement) {
                    if (s.glyphs)
                        for (const QRectF& box : s.glyphBoxes)
                            grid.insert(box);
                    else
                        grid.insert(s.textBox);
                }
                placed[static_cast<std::size_t>(li)].push_back(std::move(s));
            };
            if (shaped->glyphs) {
                // Along the line: the label repeats every spacing, each placement with its glyphs
                // turned to the line and its icon (if any) level at the label's middle.
                // Where a label goes along its line depends on the line's shape on screen, not on where
                // the view is: the places are kept in the view's frame less its translation and moved
                // with it, so a pan frame only tests them against the view and each other.
                if (kept.lineGeneration != cache->lineGeneration) {
                    kept.lineLabels =
                        lineLabelsOf(f, *shaped->glyphs, shaped->line, shaped->textPadding, lineFrame);
                    kept.lineGeneration = cache->lineGeneration;
                }
                for (const KeptLineLabel& label : kept.lineLabels) {
                    if (!label.extent.translated(lineShift).intersects(viewRect))
                        continue;
                    if (!undrawn.empty() && !tilesDrawnAt(t.screenToNormalised(label.anchor + lineShift)))
                        continue;
                    PlacedSymbol s;
                    s.ref = c.ref;
                    s.glyphBoxes.reserve(label.boxes.size());
                    for (const QRectF& box : label.boxes)
                        s.glyphBoxes.push_back(box.translated(lineShift));
                    s.glyphAt.reserve(label.glyphs.size());
                    for (const LineGlyph& glyph : label.glyphs)
                        s.glyphAt.push_back({glyph.centre + lineShift, glyph.angle});
                    s.glyphs = shaped->glyphs;
                    s.textOpacity = shaped->textOpacity;
                    withIcon(s, label.anchor + lineShift);
                    place(std::move(s));
                }
                continue;
            }
            forEachSymbolAnchor(f.geometry, [&](QPointF anchor) {
                const QPointF at = worldToScreen.map(anchor);
                if (!placeable.contains(at))
                    return;
                PlacedSymbol s;
                s.ref = c.ref;
                withIcon(s, at);
                if (hasTextSprite && (undrawn.empty() || tilesDrawnAt(anchor))) {
                    s.textBox = QRectF(
                        anchorTopLeft(shaped->textAnchor, at + shaped->textOffset * textSize, textBoxSize),
                        textBoxSize);
                    s.text = &kept;
                    s.textOpacity = shaped->textOpacity;
                }
                if (s.icon || s.hasText())
                    place(std::move(s));
            });
        }
    }

    // 3. The stack bottom to top: tile groups from the cache, per-frame layers between them.
    for (const LayerRun& run : d->runs) {
        if (run.tiled) {
            if (std::any_of(needed.begin(), needed.end(),
                            [&](const TileKey& k) { return k.group == run.group; })) {
                drawGroup(run.group);
            } else if (&run != &d->runs.front()) {
                // Background layers alone, above other layers: straight into the frame.
                for (int li = run.begin; li < run.end; ++li) {
                    const Layer& layer = *style.layers[static_cast<std::size_t>(li)];
                    if (layer.type == LayerType::Background && layer.visibleAtZoom(zoom))
                        p.fillRect(
                            QRectF(QPointF(0, 0), t.size()),
                            withOpacity(layer.color(QStringLiteral("background-color"), nullptr, zoom),
                                        layer.number(QStringLiteral("background-opacity"), nullptr, zoom)));
                }
            }
            continue;
        }
        for (int li = run.begin; li < run.end; ++li) {
            const Layer& layer = *style.layers[static_cast<std::size_t>(li)];
            if (!layer.visibleAtZoom(zoom))
                continue;
            if (layer.type == LayerType::Symbol) {
                // Opacity changes only when it differs, which for most layers is never.
                double opacity = p.opacity();
                auto setOpacity = [&](double value) {
                    if (value != opacity)
                        p.setOpacity(opacity = value);
                };
                for (PlacedSymbol& s : placed[static_cast<std::size_t>(li)]) {
                    QRectF hit;
                    if (s.icon) {
                        setOpacity(std::clamp(s.iconOpacity, 0.0, 1.0));
                        // An icon at its own size is a plain blit; only a resized one is scaled.
                        if (s.iconBox.size() == s.icon->image.deviceIndependentSize())
                            p.drawImage(s.iconBox.topLeft(), s.icon->image);
                        else
                            p.drawImage(s.iconBox, s.icon->image);
                        hit = s.iconBox;
                    }
                    if (s.text) {
                        setOpacity(std::clamp(s.textOpacity, 0.0, 1.0));
                        p.drawImage(s.textBox.topLeft(), d->textOf(*s.text));
                        hit = hit.isNull() ? s.textBox : hit.united(s.textBox);
                    }
                    std::vector<QRectF> parts;
                    if (s.glyphs) {
                        setOpacity(std::clamp(s.textOpacity, 0.0, 1.0));
                        const QTransform base = p.worldTransform();
                        p.setRenderHint(QPainter::SmoothPixmapTransform);
                        p.setRenderHint(QPainter::Antialiasing, false);
                        // A label on one straight stretch is drawn in one go, turned once (or not at
                        // all when level); one that bends is drawn glyph by glyph.
                        const std::vector<LineGlyph>& at = s.glyphAt;
                        const bool straight = std::all_of(at.begin(), at.end(), [&](const LineGlyph& g) {
                            return std::abs(g.angle - at.front().angle) < 0.01;
                        });
                        if (straight && !at.empty()) {
                            const double radians = at.front().angle * std::numbers::pi / 180;
                            const QPointF along(std::cos(radians), std::sin(radians));
                            const QPointF centre =
                                (at.front().centre - along * (s.glyphs->advances.front() / 2) +
                                 at.back().centre + along * (s.glyphs->advances.back() / 2)) /
                                2;
                            const QImage& whole = d->wholeOf(*s.glyphs);
                            const QSizeF size = whole.deviceIndependentSize();
                            const QPointF topLeft(-size.width() / 2, -size.height() / 2);
                            if (at.front().angle == 0) {
                                p.drawImage(centre + topLeft, whole);
                            } else {
                                QTransform m;
                                m.translate(centre.x(), centre.y());
                                m.rotate(at.front().angle);
                                p.setWorldTransform(m * base);
                                p.drawImage(topLeft, whole);
                            }
                        }
                        const std::vector<QImage>* sprites = straight ? nullptr : &d->glyphsOf(*s.glyphs);
                        for (std::size_t i = 0; i < at.size() && !straight; ++i) {
                            const QImage& sprite = (*sprites)[i];
                            if (sprite.isNull())
                                continue;
                            const QSizeF size = sprite.deviceIndependentSize();
                            QTransform m;
                            m.translate(s.glyphAt[i].centre.x(), s.glyphAt[i].centre.y());
                            m.rotate(s.glyphAt[i].angle);
                            p.setWorldTransform(m * base);
                            p.drawImage(QPointF(-size.width() / 2, -size.height() / 2), sprite);
                        }
                        p.setWorldTransform(base);
                        p.setRenderHint(QPainter::Antialiasing);
                        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
                        for (const QRectF& box : s.glyphBoxes)
                            hit = hit.isNull() ? box : hit.united(box);
                        parts = std::move(s.glyphBoxes);
                        if (s.icon)
                            parts.push_back(s.iconBox);
                    }
                    d->drawn.push_back({li, hit, -1, std::move(s.ref), std::move(parts)});
                }
                setOpacity(1);
            } else if (layer.type == LayerType::Circle) {
                const LayerProperty<double> radiusOf(layer, QStringLiteral("circle-radius"), zoom,
                                                     readNumber);
                const LayerProperty<double> strokeOf(layer, QStringLiteral("circle-stroke-width"), zoom,
                                                     readNumber);
                const LayerProperty<QColor> fillOf(layer, QStringLiteral("circle-color"), zoom, readColor);
                const LayerProperty<double> fillOpacity(layer, QStringLiteral("circle-opacity"), zoom,
                                                        readNumber);
                const LayerProperty<QColor> strokeColorOf(layer, QStringLiteral("circle-stroke-color"), zoom,
                                                          readColor);
                const LayerProperty<double> strokeOpacity(layer, QStringLiteral("circle-stroke-opacity"),
                                                          zoom, readNumber);
                // Consecutive circles mostly look alike: the sprite of the last look is kept at hand.
                struct Look {
                    double radius, stroke;
                    QRgb fill, strokeColor;
                    bool operator==(const Look&) const = default;
                };
                std::optional<Look> lastLook;
                QImage sprite;
                std::vector<Candidate> candidates;
                if (Private::ShapeCache* cache = cacheOf(li))
                    collect(layer, *cache, candidates);
                for (const Candidate& c : candidates) {
                    const Feature& f = *c.f;
                    const double radius = std::clamp(radiusOf(f), 0.0, 512.0);
                    const double stroke = std::clamp(strokeOf(f), 0.0, 64.0);
                    const QColor fill = withOpacity(fillOf(f), fillOpacity(f));
                    const QColor strokeColor = withOpacity(strokeColorOf(f), strokeOpacity(f));
                    if (radius + stroke <= 0)
                        continue;
                    const Look look{radius, stroke, fill.rgba(), strokeColor.rgba()};
                    if (look != lastLook) {
                        lastLook = look;
                        const double ratio = d->pixelRatio;
                        const QString key = QStringLiteral("c|%1|%2|%3|%4|%5")
                                                .arg(radius)
                                                .arg(stroke)
                                                .arg(fill.rgba())
                                                .arg(strokeColor.rgba())
                                                .arg(ratio);
                        sprite = d->sprite(key, [&] {
                            const double outer = radius + stroke;
                            const int side = static_cast<int>(std::ceil((2 * outer + 2) * ratio));
                            QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
                            img.setDevicePixelRatio(ratio);
                            img.fill(Qt::transparent);
                            paintImage(img, [&](QPainter& cp) {
                                cp.setRenderHint(QPainter::Antialiasing);
                                const QPointF centre(outer + 1, outer + 1);
                                if (stroke > 0) {
                                    cp.setPen(Qt::NoPen);
                                    cp.setBrush(strokeColor);
                                    cp.drawEllipse(centre, outer, outer);
                                    cp.setCompositionMode(QPainter::CompositionMode_Source);
                                }
                                cp.setPen(Qt::NoPen);
                                cp.setBrush(fill);
                                cp.drawEllipse(centre, radius, radius);
                            });
                            return img;
                        });
                    }
                    forEachSymbolAnchor(f.geometry, [&](QPointF anchor) {
                        const QPointF at = worldToScreen.map(anchor);
                        const double outer = radius + stroke;
                        if (!viewRect.adjusted(-outer, -outer, outer, outer).contains(at))
                            return;
                        p.drawImage(QPointF(at.x() - outer - 1, at.y() - outer - 1), sprite);
                        d->drawn.push_back(
                            {li, QRectF(at.x() - outer, at.y() - outer, 2 * outer, 2 * outer), outer, c.ref});
                    });
                }
            } else if (layer.type == LayerType::LocationIndicator) {
                const std::vector<double> location = layer.numbers(QStringLiteral("location"), nullptr, zoom);
                if (location.size() < 2)
                    continue;
                const QPointF at = t.coordinateToPoint({location[0], location[1]});
                const double bearing = layer.number(QStringLiteral("bearing"), nullptr, zoom);
                const QString imageName = layer.string(QStringLiteral("bearing-image"), nullptr, zoom);
                const double scale =
                    std::max(0.0, layer.number(QStringLiteral("bearing-image-size"), nullptr, zoom));
                p.save();
                p.translate(at);
                p.rotate(bearing - t.camera().bearing);
                auto image = style.images.find(imageName);
                if (image != style.images.end()) {
                    const QImage& img = image->second->image;
                    const QSizeF size(img.width() / image->second->pixelRatio * scale,
                                      img.height() / image->second->pixelRatio * scale);
                    p.drawImage(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), img);
                } else {
                    // Without an image: a white-rimmed blue dot with a heading wedge.
                    QPainterPath wedge;
                    wedge.moveTo(0, -18);
                    wedge.lineTo(7, -6);
                    wedge.lineTo(-7, -6);
                    wedge.closeSubpath();
                    p.setPen(Qt::NoPen);
                    p.setBrush(QColor(0x1a, 0x73, 0xe8));
                    p.drawPath(wedge);
                    p.setBrush(Qt::white);
                    p.drawEllipse(QPointF(0, 0), 9, 9);
                    p.setBrush(QColor(0x1a, 0x73, 0xe8));
                    p.drawEllipse(QPointF(0, 0), 6.5, 6.5);
                }
                p.restore();
            }
        }
    }
}

} // namespace orvel::map
