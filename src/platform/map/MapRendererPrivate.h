#pragma once

// What the renderer's sources share: tile keys and layer runs, label texts and their sprites, and
// the renderer's private state (tile cache, workers, sprites, shaped symbols, the last frame).

#include "LineLabels.h"
#include "MapRenderer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>

#include <array>
#include <functional>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace orvel::map {

inline constexpr int kTileSize = 512;
inline constexpr std::size_t kMaxCachedTiles = 48;
inline constexpr qsizetype kMaxSpriteBytes = 8 * 1024 * 1024;

inline qint64 zoomKey(double zoom) {
    return std::llround(zoom * 1024.0);
}

// A cached tile: one run of tile layers (`group`, counted from the bottom of the stack) at one zoom.
struct TileKey {
    int group;
    qint64 zoom;
    int x, y;
    friend bool operator<(const TileKey& a, const TileKey& b) {
        return std::tie(a.group, a.zoom, a.x, a.y) < std::tie(b.group, b.zoom, b.x, b.y);
    }
    friend bool operator==(const TileKey& a, const TileKey& b) = default;
};

// The layer stack split into runs: consecutive tile layers form one cached tile group, and the
// per-frame layers between groups are drawn in between, so the drawn order is the stack's order.
struct LayerRun {
    bool tiled = false;
    int group = -1;         // tiled runs: the group number
    int begin = 0, end = 0; // layer indices [begin, end)
};

inline QColor withOpacity(QColor c, double opacity) {
    c.setAlphaF(static_cast<float>(std::clamp(c.alphaF() * opacity, 0.0, 1.0)));
    return c;
}

// The font of a style's font name ("Family Bold") at a pixel size; unknown families fall back to an
// installed one.
QFont fontFor(const QString& name, double size);

// How a label's text is drawn, which with the text itself names its sprite.
struct TextLook {
    QString font;
    double size = 0;
    QColor color, halo;
    double haloWidth = 0, haloBlur = 0;
    bool operator==(const TextLook&) const = default;
    // The start of the keys of this look's sprites at `ratio`, which end with their text. Made once
    // per look, not per label: the text goes last and the font's length first, so no text or font
    // can pose as another look's.
    QString keyPrefix(double ratio) const {
        QString key = QStringLiteral("t|") + QString::number(font.size()) + u'|' + font + u'|';
        for (const double number : {size, haloWidth, haloBlur, ratio})
            key += QString::number(number) + u'|';
        for (const QRgb rgba : {color.rgba(), halo.rgba()})
            key += QString::number(rgba) + u'|';
        return key;
    }
};

// The device pixels of the sprite of `text` in `metrics`' font: its line box plus the halo margin on
// every side. Known without drawing, so labels are placed before (or without) their pixels.
QSize textSpritePixels(const QFontMetricsF& metrics, const QString& text, const TextLook& look, double ratio);

// Text on a transparent sprite of `textSpritePixels`, the baseline at the margin plus the font's
// ascent. A blurred halo fades out over its blur width.
QImage textSprite(const QString& text, const TextLook& look, double ratio);

struct FeatureRef {
    std::shared_ptr<const SourceData> data;
    qint64 item = -1; // feature index, or -(cluster id + 1)
    Feature resolve() const {
        if (item >= 0)
            return data->features[static_cast<std::size_t>(item)];
        if (data->clusters)
            if (auto f = data->clusters->clusterFeature(static_cast<std::uint32_t>(-(item + 1))))
                return *f;
        return {};
    }
};

struct DrawnItem {
    int layerIndex = 0;
    QRectF box;         // screen box for symbols, circles' square for circles
    double radius = -1; // circles: hit radius around box centre
    FeatureRef ref;
    std::vector<QRectF> parts; // labels along lines: the glyphs' boxes, which hits must fall in
};

// A label's text cut into its characters (grapheme clusters) for laying along a line: one sprite
// and advance each, and the line box height they share. Placing needs only the advances; the
// sprites are made when a frame first draws the label (`MapRenderer::Private::wholeOf`, `glyphsOf`).
struct GlyphRun {
    QString text;
    TextLook look;
    QString keyPrefix;           // of the look's sprites
    std::vector<QString> glyphs; // the characters, empty for blanks
    std::vector<double> advances;
    double height = 0;
    QImage whole;                // the whole text, for labels that lie on one straight stretch
    std::vector<QImage> sprites; // one per character, null for blanks
    bool wholeMade = false, spritesMade = false;
};

// A label's place along its line in a frame that turns and scales as the view does but does not
// move with it: its glyphs, the (padded) boxes they take and their extent, and the label's middle.
struct KeptLineLabel {
    std::vector<LineGlyph> glyphs;
    std::vector<QRectF> boxes;
    QRectF extent;
    QPointF anchor;
};

// Every place along the feature's lines (rings closed) a label of `run` fits, in `frame`.
std::vector<KeptLineLabel> lineLabelsOf(const Feature& f, const GlyphRun& run,
                                        const LineLabelOptions& options, double padding,
                                        const QTransform& frame);

struct MapRenderer::Private {
    std::shared_ptr<const StyleSnapshot> style = std::make_shared<StyleSnapshot>();
    double pixelRatio = 1;
    // The last frames handed out. The scene graph lets a frame go once the next one replaces it, so
    // one of the two is free again by the time a frame is drawn: drawing into it spares mapping and
    // faulting in fresh pages for every frame.
    std::array<QImage, 2> frames;
    // The next buffer, made and cleared on a worker: the first one once the view knows its size,
    // the second while the first frame is shown.
    std::future<QImage> nextFrame;

    // Tile cache, shared with worker completions on the owner's thread only.
    std::map<TileKey, QImage> tiles;
    std::list<TileKey> lru; // most recent at the back
    std::set<TileKey> pending;
    quint64 tileRevision = 0;
    double tileRatio = 1;
    // Per tile group: what its tiles are drawn from (layers, their sources and the style's images)
    // and a stamp that changes when that does, so a style change redraws only the groups it touched.
    std::vector<std::vector<const void*>> groupInputs;
    std::vector<quint64> groupStamps;
    quint64 nextStamp = 0;
    // Tiles of a group drawn before its last change: shown where the new tile is not ready yet, so
    // a frame never loses its streets and route (while its labels stay) when a line moves. Only
    // those of the tiles the view needs are kept (`keepStaleTilesOf`).
    std::map<TileKey, QImage> stale;
    // The images symbols were shaped with; `imagesGeneration` counts their changes.
    std::map<QString, std::shared_ptr<const StyleImage>> shapedImages;
    quint64 imagesGeneration = 0;

    QThreadPool* pool = nullptr; // renders tiles while frames show what is cached
    // The tiles the last asynchronous frame needed, read by the worker before it draws one: a
    // camera easing through zooms asks for tiles of every zoom it passes, and those it has passed
    // by the time the worker comes to them are skipped instead of holding up the ones it stops at.
    struct WantedTiles {
        QMutex mutex;
        std::set<TileKey> keys;
    };
    std::shared_ptr<WantedTiles> wanted = std::make_shared<WantedTiles>();
    QThreadPool* helpers = nullptr; // renders a synchronous frame's tiles beside the caller
    QObject context;                // receives worker results on the owner's thread

    std::vector<LayerRun> runs; // of the style at tileRevision
    std::size_t capacity = kMaxCachedTiles;
    std::function<void()> onTileReady;

    // The cache holds at least two views' worth of tiles of every group.
    void ensureCapacity(std::size_t neededPerFrame) {
        capacity = std::max(kMaxCachedTiles, 2 * neededPerFrame);
    }

    QHash<QString, QImage> sprites; // text and circle sprites
    qsizetype spriteBytes = 0;
    // Texts cut for lines, by text and look: kept across zooms, as most labels keep their size.
    QHash<QString, std::shared_ptr<GlyphRun>> glyphRuns;

    // A symbol layer's shaping of each feature of its source (icon and text sprite) at one zoom with
    // one set of style images, filled as features come into view.
    struct Shaped {
        bool ready = false;
        bool skip = false; // neither an icon nor a text
        std::shared_ptr<const StyleImage> icon;
        // A text off lines: its sprite's key and size, known when shaped; the sprite itself is made
        // when a frame first draws it (`textOf`), so a label hidden by others or waiting for its
        // ground costs no pixels.
        QString textKey; // empty without a text
        QString textString;
        TextLook textLook;
        QSizeF textBox;
        QImage text;
        std::shared_ptr<GlyphRun> glyphs; // text laid along lines instead
        double iconSize = 1;
        double textSize = 0;
        // The layout and paint values placement reads, evaluated with the shaping.
        QPointF iconAnchor, iconOffset, textAnchor, textOffset;
        double iconOpacity = 1, textOpacity = 1;
        bool iconAllowOverlap = false, textAllowOverlap = false;
        bool iconOptional = false, textOptional = false;
        bool iconIgnorePlacement = false, textIgnorePlacement = false;
        LineLabelOptions line;
        double textPadding = 0;
        // Labels along lines: their places, made in the frame of `lineGeneration`.
        std::vector<KeptLineLabel> lineLabels;
        quint64 lineGeneration = 0;
    };
    // A cluster of the layer's source as the frame uses it: its feature, whether it passes the
    // layer's filter and its shaping, made once per zoom instead of every frame.
    struct KeptCluster {
        Feature feature;
        bool passes = false;
        Shaped shaped;
    };
    // What a layer keeps of its source between frames at one zoom with one set of style images.
    // Panning changes none of it, so a pan frame only reads it; nor does a change to another layer.
    struct ShapeCache {
        std::shared_ptr<const Layer> layer;
        std::shared_ptr<const SourceData> data;
        quint64 revision = 0; // the images generation it was shaped with
        double zoom = 0;
        double pixelRatio = 0;
        // Symbols: by feature index, made as features come into view; a large source of which few
        // features are drawn (a clustered one) costs only those.
        std::unordered_map<std::uint32_t, Shaped> items;
        std::vector<signed char> passes; // by feature index: the layer's filter, -1 until read
        std::unordered_map<std::uint32_t, KeptCluster> clusters; // by cluster id
        // The frame line labels were placed in; a new one makes them all be placed again.
        std::array<double, 4> lineFrame{};
        quint64 lineGeneration = 1;
    };
    std::map<const Layer*, ShapeCache> shapes; // entries of layers no longer drawn go with the style
    std::vector<std::shared_ptr<const void>> replacedData; // source data a cache let go of
    std::vector<DrawnItem> drawn;                          // last frame, bottom to top
    Transform drawnTransform;

    void touch(const TileKey& key) {
        lru.remove(key);
        lru.push_back(key);
    }
    void insertTile(const TileKey& key, QImage image) {
        stale.erase(key);
        tiles[key] = std::move(image);
        touch(key);
        while (tiles.size() > capacity && !lru.empty()) {
            tiles.erase(lru.front());
            lru.pop_front();
        }
    }
    // The sprites of labels, made on their first draw and kept in `sprites`.
    const QImage& textOf(Shaped& shaped) {
        if (shaped.text.isNull())
            shaped.text = sprite(shaped.textKey,
                                 [&] { return textSprite(shaped.textString, shaped.textLook, pixelRatio); });
        return shaped.text;
    }
    const QImage& wholeOf(GlyphRun& run) {
        if (!run.wholeMade) {
            run.whole =
                sprite(run.keyPrefix + run.text, [&] { return textSprite(run.text, run.look, pixelRatio); });
            run.wholeMade = true;
        }
        return run.whole;
    }
    const std::vector<QImage>& glyphsOf(GlyphRun& run) {
        if (!run.spritesMade) {
            run.sprites.clear();
            run.sprites.reserve(run.glyphs.size());
            for (const QString& glyph : run.glyphs)
                run.sprites.push_back(glyph.isEmpty() ? QImage() : sprite(run.keyPrefix + glyph, [&] {
                    return textSprite(glyph, run.look, pixelRatio);
                }));
            run.spritesMade = true;
        }
        return run.sprites;
    }
    const QImage& sprite(const QString& key, const std::function<QImage()>& make) {
        auto it = sprites.find(key);
        if (it == sprites.end()) {
            QImage made = make();
            // Bounded by the pixels held, not by count: a few large labels weigh as much as many
            // small ones. Starting afresh costs one frame of text drawing.
            if (spriteBytes + made.sizeInBytes() > kMaxSpriteBytes) {
                sprites.clear();
                spriteBytes = 0;
            }
            spriteBytes += made.sizeInBytes();
            it = sprites.insert(key, std::move(made));
        }
        return it.value();
    }
};

// The tiles the view needs at its zoom, in every tile group, nearest the focal point first.
std::vector<TileKey> neededTiles(const MapRenderer::Private* d, const Transform& t);
// Keeps the stale tiles of the view's tiles alone: a stale tile stands in only for a tile the view
// needs, so the others serve nothing. Bounded so, they never crowd out each other: a group changed
// a moment ago (a replaced route) keeps its stand-ins however often another group (the travelled
// trace, at every position) changed at other zooms and places before.
void keepStaleTilesOf(MapRenderer::Private* d, const std::vector<TileKey>& needed);
// Renders missing tiles now (synchronous) or on the worker; true when every needed tile is cached.
bool requestTiles(MapRenderer::Private* d, const std::vector<TileKey>& needed, bool async);

} // namespace orvel::map
