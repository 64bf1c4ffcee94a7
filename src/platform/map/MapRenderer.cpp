#include "MapRenderer.h"

#include "LineLabels.h"
#include "PaintedImage.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSemaphore>
#include <QTextBoundaryFinder>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <future>
#include <list>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace orvel::map {

namespace {
constexpr int kTileSize = 512;
constexpr std::size_t kMaxCachedTiles = 48;
constexpr int kMaxTilesPerFrame = 96;
constexpr qsizetype kMaxSpriteBytes = 8 * 1024 * 1024;
constexpr double kHitTolerance = 3.0; // logical pixels around small targets

bool isTileLayer(LayerType t) {
    return t == LayerType::Background || t == LayerType::Fill || t == LayerType::Line;
}

qint64 zoomKey(double zoom) {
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

QColor withOpacity(QColor c, double opacity) {
    c.setAlphaF(static_cast<float>(std::clamp(c.alphaF() * opacity, 0.0, 1.0)));
    return c;
}

// Anchor: where the point sits on the box, as fractions of its width and height.
QPointF anchorFraction(const QString& anchor) {
    double fx = 0.5, fy = 0.5;
    if (anchor.contains(QLatin1String("left")))
        fx = 0;
    else if (anchor.contains(QLatin1String("right")))
        fx = 1;
    if (anchor.startsWith(QLatin1String("top")))
        fy = 0;
    else if (anchor.startsWith(QLatin1String("bottom")))
        fy = 1;
    return {fx, fy};
}

// The box's top-left for a point at `at` with the anchor fractions `fraction`.
QPointF anchorTopLeft(QPointF fraction, QPointF at, QSizeF size) {
    return {at.x() - fraction.x() * size.width(), at.y() - fraction.y() * size.height()};
}

// Calls f with each point a symbol is placed at: points as they are, a line's middle by length, a
// polygon's centre.
template <class F>
void forEachSymbolAnchor(const Geometry& g, F&& f) {
    switch (g.type) {
    case GeometryType::Point:
    case GeometryType::MultiPoint:
        for (const auto& part : g.parts)
            for (const QPointF& p : part)
                f(p);
        break;
    case GeometryType::LineString:
    case GeometryType::MultiLineString:
        for (const auto& line : g.parts) {
            double total = 0;
            for (std::size_t i = 1; i < line.size(); ++i)
                total += std::hypot(line[i].x() - line[i - 1].x(), line[i].y() - line[i - 1].y());
            double walked = 0;
            for (std::size_t i = 1; i < line.size(); ++i) {
                const double seg = std::hypot(line[i].x() - line[i - 1].x(), line[i].y() - line[i - 1].y());
                if (walked + seg >= total / 2 && seg > 0) {
                    const double t = (total / 2 - walked) / seg;
                    f(line[i - 1] + (line[i] - line[i - 1]) * t);
                    break;
                }
                walked += seg;
            }
        }
        break;
    case GeometryType::Polygon:
    case GeometryType::MultiPolygon:
        f(g.bounds.center());
        break;
    }
}

// One property of a layer, read for many features at one zoom: when its expression does not depend
// on the feature it is evaluated once, here, and every read answers that value.
template <class T>
class LayerProperty {
public:
    using Read = T (*)(const Layer&, const QString&, const Feature*, double);
    LayerProperty(const Layer& layer, const QString& name, double zoom, Read read)
        : m_layer(layer)
        , m_name(name)
        , m_zoom(zoom)
        , m_read(read) {
        const auto it = layer.properties.find(name);
        m_perFeature = it != layer.properties.end() && it->second.isFeatureDependent();
        if (!m_perFeature)
            m_value = read(layer, name, nullptr, zoom);
    }
    bool perFeature() const { return m_perFeature; }
    const T& value() const { return m_value; }
    T operator()(const Feature& f) const {
        return m_perFeature ? m_read(m_layer, m_name, &f, m_zoom) : m_value;
    }

private:
    const Layer& m_layer;
    QString m_name;
    double m_zoom;
    Read m_read;
    bool m_perFeature = false;
    T m_value{};
};

QString readString(const Layer& l, const QString& name, const Feature* f, double zoom) {
    return l.string(name, f, zoom);
}
double readNumber(const Layer& l, const QString& name, const Feature* f, double zoom) {
    return l.number(name, f, zoom);
}
bool readBoolean(const Layer& l, const QString& name, const Feature* f, double zoom) {
    return l.boolean(name, f, zoom);
}
QColor readColor(const Layer& l, const QString& name, const Feature* f, double zoom) {
    return l.color(name, f, zoom);
}
QPointF readAnchor(const Layer& l, const QString& name, const Feature* f, double zoom) {
    return anchorFraction(l.string(name, f, zoom));
}
// An offset of two numbers; anything else is no offset.
QPointF readOffset(const Layer& l, const QString& name, const Feature* f, double zoom) {
    const std::vector<double> v = l.numbers(name, f, zoom);
    return v.size() >= 2 ? QPointF(v[0], v[1]) : QPointF();
}

double distanceToSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    double t = len2 > 0 ? QPointF::dotProduct(p - a, ab) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF c = a + ab * t;
    return std::hypot(p.x() - c.x(), p.y() - c.y());
}

// Crossing-number test with a half-open edge rule, over every ring (holes subtract).
bool insideRings(QPointF p, const std::vector<std::vector<QPointF>>& rings) {
    bool inside = false;
    for (const auto& ring : rings) {
        const std::size_t n = ring.size();
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            const QPointF& a = ring[i];
            const QPointF& b = ring[j];
            if ((a.y() > p.y()) != (b.y() > p.y())) {
                const double x = (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x();
                if (p.x() < x)
                    inside = !inside;
            }
        }
    }
    return inside;
}

QFont fontFor(const QString& name, double size) {
    // "Family Bold" -> family and weight; unknown families fall back to an installed one.
    static const std::pair<const char*, QFont::Weight> weights[] = {
        {"Black", QFont::Black},       {"ExtraBold", QFont::ExtraBold}, {"Semibold", QFont::DemiBold},
        {"SemiBold", QFont::DemiBold}, {"Bold", QFont::Bold},           {"Medium", QFont::Medium},
        {"Regular", QFont::Normal},    {"Light", QFont::Light},
    };
    QString family = name.trimmed();
    QFont::Weight weight = QFont::Normal;
    bool italic = false;
    if (family.endsWith(QLatin1String(" Italic"))) {
        italic = true;
        family.chop(7);
    }
    for (const auto& [word, w] : weights) {
        const QString suffix = QLatin1Char(' ') + QLatin1String(word);
        if (family.endsWith(suffix)) {
            weight = w;
            family.chop(suffix.size());
            break;
        }
    }
    static QMutex mutex;
    static QHash<QString, QString> resolved;
    {
        QMutexLocker lock(&mutex);
        auto it = resolved.find(family);
        if (it == resolved.end()) {
            QString use = family;
            if (!QFontDatabase::hasFamily(use))
                use = QFontDatabase::hasFamily(QStringLiteral("Inter")) ? QStringLiteral("Inter")
                                                                        : QStringLiteral("DejaVu Sans");
            it = resolved.insert(family, use);
        }
        family = it.value();
    }
    QFont font(family);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(std::clamp(size, 1.0, 256.0)))));
    font.setWeight(weight);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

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

// The margin a text sprite keeps around its line box for the halo.
double haloPad(const TextLook& look) {
    return std::ceil(look.haloWidth + look.haloBlur) + 1;
}

// x / 255 rounded, for x up to 255 * 255.
constexpr int div255(int x) {
    return (x + 128 + ((x + 128) >> 8)) >> 8;
}

// Paints `color` over `img` wherever `coverage` (the text's own coverage: the alpha of a black fill
// of it, per device pixel) grown by `width` device pixels reaches: the area a round-joined stroke of twice
// that width along the text's outline adds around it, found from the pixels instead of by stroking the
// outline, which costs several times more than the whole rest of a label.
void paintGrownCoverage(QImage& img, const QImage& coverage, double width, QColor color) {
    struct Offset {
        int dx, dy;
        double reach; // how far beyond this neighbour's edge the grown area still reaches
    };
    std::vector<Offset> offsets;
    const int radius = static_cast<int>(std::ceil(width)) + 1;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (const double reach = width - std::hypot(dx, dy); reach > -1.0)
                offsets.push_back({dx, dy, reach});
    const QRgb premultiplied = color.rgba64().premultiplied().toArgb32();
    const int w = img.width(), h = img.height();
    for (int y = 0; y < h; ++y) {
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // A neighbour covered by `c` reaches `reach` further: the partly covered pixels at the
            // text's edge carry its sub-pixel position out to the grown edge.
            double grown = 0;
            for (const Offset& o : offsets) {
                const int sx = x + o.dx, sy = y + o.dy;
                if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                    continue;
                const int c = qAlpha(reinterpret_cast<const QRgb*>(coverage.constScanLine(sy))[sx]);
                if (c == 0)
                    continue;
                grown = std::max(grown, std::min(1.0, c / 255.0 + o.reach));
                if (grown >= 1.0)
                    break;
            }
            if (grown <= 0)
                continue;
            const auto a = static_cast<int>(std::lround(grown * 255));
            const QRgb src = qRgba(div255(qRed(premultiplied) * a), div255(qGreen(premultiplied) * a),
                                   div255(qBlue(premultiplied) * a), div255(qAlpha(premultiplied) * a));
            const int keep = 255 - qAlpha(src);
            const QRgb dst = out[x];
            out[x] = qRgba(qRed(src) + div255(qRed(dst) * keep), qGreen(src) + div255(qGreen(dst) * keep),
                           qBlue(src) + div255(qBlue(dst) * keep), qAlpha(src) + div255(qAlpha(dst) * keep));
        }
    }
}

// The device pixels of the sprite of `text` in `metrics`' font: its line box plus the halo margin on
// every side. Known without drawing, so labels are placed before (or without) their pixels.
QSize textSpritePixels(const QFontMetricsF& metrics, const QString& text, const TextLook& look,
                       double ratio) {
    const double pad = haloPad(look);
    const QSizeF logical(std::ceil(metrics.horizontalAdvance(text) + 2 * pad),
                         std::ceil(metrics.height() + 2 * pad));
    return QSize(static_cast<int>(logical.width() * ratio), static_cast<int>(logical.height() * ratio));
}

// Text on a transparent sprite of `textSpritePixels`, the baseline at the margin plus the font's
// ascent. A blurred halo fades out over its blur width.
QImage textSprite(const QString& text, const TextLook& look, double ratio) {
    const QFont font = fontFor(look.font, look.size);
    const QFontMetricsF metrics(font);
    const double pad = haloPad(look);
    QImage img(textSpritePixels(metrics, text, look, ratio), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(ratio);
    img.fill(Qt::transparent);
    QPainterPath path;
    path.addText(QPointF(pad, pad + metrics.ascent()), font, text);
    if (look.halo.alpha() > 0 && look.haloWidth + look.haloBlur > 0) {
        // Filled as 32-bit pixels: the same coverage as an 8-bit image, drawn several times faster.
        QImage coverage(img.size(), QImage::Format_ARGB32_Premultiplied);
        coverage.setDevicePixelRatio(ratio);
        coverage.fill(0);
        {
            QPainter cp(&coverage);
            cp.setRenderHint(QPainter::Antialiasing);
            cp.fillPath(path, Qt::black);
        }
        // The blur as rings of falling opacity outside the solid halo, widest first.
        const int rings =
            look.haloBlur > 0 ? std::clamp(static_cast<int>(std::ceil(look.haloBlur)), 1, 8) : 0;
        for (int ring = rings; ring >= 1; --ring) {
            QColor faded = look.halo;
            faded.setAlphaF(static_cast<float>(look.halo.alphaF() / (rings + 1)));
            paintGrownCoverage(img, coverage, (look.haloWidth + look.haloBlur * ring / rings) * ratio, faded);
        }
        if (look.haloWidth > 0)
            paintGrownCoverage(img, coverage, look.haloWidth * ratio, look.halo);
    }
    paintImage(img, [&](QPainter& tp) {
        tp.setRenderHint(QPainter::Antialiasing);
        tp.setRenderHint(QPainter::TextAntialiasing);
        tp.fillPath(path, look.color);
    });
    return img;
}
} // namespace

// ------------------------------------------------------------------------------------------ Private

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
                                        const QTransform& frame) {
    std::vector<KeptLineLabel> out;
    const bool rings =
        f.geometry.type == GeometryType::Polygon || f.geometry.type == GeometryType::MultiPolygon;
    std::vector<QPointF> line;
    for (const auto& part : f.geometry.parts) {
        line.clear();
        line.reserve(part.size() + 1);
        for (const QPointF& q : part)
            line.push_back(frame.map(q));
        if (rings && !line.empty())
            line.push_back(line.front());
        for (LineLabelPlacement& at : placeAlongLine(line, run.advances, options)) {
            KeptLineLabel label;
            label.boxes.reserve(at.glyphs.size());
            for (std::size_t i = 0; i < at.glyphs.size(); ++i) {
                const QRectF box = glyphBox(at.glyphs[i], run.advances[i], run.height)
                                       .adjusted(-padding, -padding, padding, padding);
                label.boxes.push_back(box);
                label.extent = label.extent.united(box);
            }
            label.glyphs = std::move(at.glyphs);
            label.anchor = at.anchor;
            out.push_back(std::move(label));
        }
    }
    return out;
}

struct MapRenderer::Private {
    std::shared_ptr<const StyleSnapshot> style = std::make_shared<StyleSnapshot>();
    double pixelRatio = 1;
    // The last frames handed out. The scene graph lets a frame go once the next one replaces it, so
    // one of the two is free again by the time a frame is drawn: drawing into it spares mapping and
    // faulting in fresh pages for every frame.
    std::array<QImage, 2> frames;
    // The second buffer, made and cleared on a worker while the first frame is shown: the first
    // touch of fresh memory costs several milliseconds, which the next frame would otherwise wait for.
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
    // a frame never loses its streets and route (while its labels stay) when a line moves.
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

namespace {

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
                p.setPen(outline.isValid() ? QPen(withOpacity(outline, opacity), pixelRatio) : QPen(Qt::NoPen));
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

// A uniform grid of placed boxes for collision tests.
class CollisionGrid {
public:
    explicit CollisionGrid(QSizeF size)
        : m_cols(std::max(1, static_cast<int>(size.width() / kCell) + 1))
        , m_rows(std::max(1, static_cast<int>(size.height() / kCell) + 1))
        , m_cells(static_cast<std::size_t>(m_cols * m_rows)) {}
    bool collides(const QRectF& r) const {
        bool hit = false;
        visit(r, [&](const std::vector<QRectF>& cell) {
            for (const QRectF& other : cell)
                if (other.intersects(r))
                    hit = true;
        });
        return hit;
    }
    void insert(const QRectF& r) {
        visit(r,
              [&](const std::vector<QRectF>& cell) { const_cast<std::vector<QRectF>&>(cell).push_back(r); });
    }

private:
    static constexpr double kCell = 64;
    template <class F>
    void visit(const QRectF& r, F&& f) const {
        auto clampIndex = [](double v, int n) {
            if (!std::isfinite(v))
                return 0;
            return static_cast<int>(std::clamp(std::floor(v / kCell), 0.0, static_cast<double>(n - 1)));
        };
        const int c0 = clampIndex(r.left(), m_cols), c1 = clampIndex(r.right(), m_cols);
        const int r0 = clampIndex(r.top(), m_rows), r1 = clampIndex(r.bottom(), m_rows);
        for (int y = r0; y <= r1; ++y)
            for (int x = c0; x <= c1; ++x)
                f(m_cells[static_cast<std::size_t>(y * m_cols + x)]);
    }
    int m_cols, m_rows;
    std::vector<std::vector<QRectF>> m_cells;
};

} // namespace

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

void MapRenderer::setPixelRatio(double ratio) {
    d->pixelRatio = std::isfinite(ratio) && ratio > 0 ? std::clamp(ratio, 0.25, 4.0) : 1.0;
}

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

QImage MapRenderer::render(const std::function<void(QPainter&)>& over) {
    const QSizeF size = m_transform.size();
    const QSize pixels(static_cast<int>(std::lround(size.width() * d->pixelRatio)),
                       static_cast<int>(std::lround(size.height() * d->pixelRatio)));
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
        if (m_async && firstBuffer) {
            try {
                d->nextFrame = std::async(std::launch::async, [pixels] {
                    QImage buffer(pixels, QImage::Format_ARGB32_Premultiplied);
                    buffer.fill(Qt::transparent);
                    return buffer;
                });
            } catch (const std::system_error&) {
                // No thread to spare: the next frame makes its buffer itself.
            }
        }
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

namespace {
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
            if (const auto source = style.sources.find(layer->source); source != style.sources.end()) {
                parts.push_back(source->second.get());
                parts.push_back(source->second->data.get());
            }
        }
        for (const auto& [name, image] : style.images)
            parts.push_back(image.get());
        inputs.push_back(std::move(parts));
    }
    return inputs;
}
} // namespace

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
    for (auto it = d->tiles.begin(); it != d->tiles.end();) {
        if (current(it->first.group)) {
            ++it;
            continue;
        }
        if (static_cast<std::size_t>(it->first.group) < stamps.size())
            d->stale[it->first] = std::move(it->second);
        d->lru.remove(it->first);
        it = d->tiles.erase(it);
    }
    for (auto it = d->pending.begin(); it != d->pending.end();)
        it = current(it->group) ? std::next(it) : d->pending.erase(it);
    for (auto it = d->stale.begin(); it != d->stale.end();)
        it = static_cast<std::size_t>(it->first.group) < stamps.size() ? std::next(it) : d->stale.erase(it);
    // Stale tiles are a stopgap: never more of them than the cache holds.
    if (d->stale.size() > d->capacity)
        d->stale.clear();
    d->groupInputs = std::move(inputs);
    d->groupStamps = std::move(stamps);
}

namespace {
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
                [priv, key, stamp, ratio, stillWanted, image = std::move(image)]() mutable {
                    if (!stillWanted) {
                        priv->pending.erase(key); // asked for again if a later view needs it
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

} // namespace

bool MapRenderer::prepareTiles() {
    invalidateStaleTiles();
    const std::vector<TileKey> needed = neededTiles(d.get(), m_transform);
    d->ensureCapacity(needed.size());
    m_complete = requestTiles(d.get(), needed, m_async);
    return m_complete;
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
        p.setTransform(tileTransform(key), true);
        const QTransform device = p.deviceTransform();
        if (device.type() <= QTransform::TxTranslate) {
            // A tile that lands unscaled goes to the nearest whole device pixel, where the smooth
            // path puts it as well; moved there first, it is a plain blit, several times cheaper.
            p.setTransform(QTransform::fromTranslate(qRound(device.dx()) - device.dx(),
                                                     qRound(device.dy()) - device.dy()) *
                           p.worldTransform());
        } else {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
        }
        p.drawImage(QPointF(0, 0), image);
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

std::vector<QueriedFeature> MapRenderer::queryRenderedFeatures(QPointF point,
                                                               const QStringList& layerIds) const {
    return queryRenderedFeatures(QRectF(point, QSizeF(0, 0)), layerIds);
}

std::vector<QueriedFeature> MapRenderer::queryRenderedFeatures(const QRectF& boxIn,
                                                               const QStringList& layerIds) const {
    std::vector<QueriedFeature> out;
    const StyleSnapshot& style = *d->style;
    const QRectF box = boxIn.normalized();
    const bool isPoint = box.width() == 0 && box.height() == 0;
    const QPointF point = box.center();
    const Transform& t = d->drawnTransform;
    const double zoom = t.camera().zoom;
    const QTransform worldToScreen = t.worldToScreen();
    auto wanted = [&](const Layer& l) { return layerIds.isEmpty() || layerIds.contains(l.id); };
    auto push = [&](const Layer& layer, Feature feature) {
        out.push_back({layer.source, layer.id, std::move(feature)});
    };

    // Screen-space region in normalised units, for culling static features.
    QRectF probe = box.adjusted(-kHitTolerance, -kHitTolerance, kHitTolerance, kHitTolerance);
    QPolygonF corners;
    for (const QPointF& c : {probe.topLeft(), probe.topRight(), probe.bottomRight(), probe.bottomLeft()})
        corners << t.screenToNormalised(c);
    const QRectF probeWorld = corners.boundingRect();

    for (int li = static_cast<int>(style.layers.size()) - 1; li >= 0; --li) {
        const Layer& layer = *style.layers[static_cast<std::size_t>(li)];
        if (!wanted(layer) || !layer.visibleAtZoom(zoom))
            continue;
        if (layer.type == LayerType::Symbol || layer.type == LayerType::Circle) {
            // Items of the last frame, topmost (latest drawn) first.
            for (auto it = d->drawn.rbegin(); it != d->drawn.rend(); ++it) {
                if (it->layerIndex != li)
                    continue;
                bool hit;
                const QRectF probeBox = isPoint ? QRectF(point, QSizeF(0.01, 0.01)) : box;
                if (!it->parts.empty()) {
                    hit = std::any_of(it->parts.begin(), it->parts.end(),
                                      [&](const QRectF& part) { return part.intersects(probeBox); });
                } else if (it->radius >= 0 && isPoint) {
                    const QPointF c = it->box.center();
                    hit =
                        std::hypot(point.x() - c.x(), point.y() - c.y()) <= it->radius + kHitTolerance * 0.5;
                } else {
                    hit = it->box.adjusted(-1, -1, 1, 1)
                              .intersects(isPoint ? QRectF(point, QSizeF(0.01, 0.01)) : box);
                }
                if (hit)
                    push(layer, it->ref.resolve());
            }
            continue;
        }
        if (layer.type != LayerType::Fill && layer.type != LayerType::Line)
            continue;
        const auto sourceIt = style.sources.find(layer.source);
        if (sourceIt == style.sources.end() || !sourceIt->second->data)
            continue;
        const SourceData& data = *sourceIt->second->data;
        const double slack = 64.0 / mercator::worldSize(zoom);
        for (auto fi = data.features.size(); fi-- > 0;) {
            const Feature& f = data.features[fi];
            const GeometryType gt = f.geometry.type;
            const bool polygon = gt == GeometryType::Polygon || gt == GeometryType::MultiPolygon;
            const bool line = gt == GeometryType::LineString || gt == GeometryType::MultiLineString;
            if ((layer.type == LayerType::Fill && !polygon) ||
                (layer.type == LayerType::Line && !line && !polygon))
                continue;
            if (!f.geometry.bounds.adjusted(-slack, -slack, slack, slack).intersects(probeWorld))
                continue;
            if (!layer.passesFilter(f, zoom))
                continue;
            std::vector<std::vector<QPointF>> screen;
            screen.reserve(f.geometry.parts.size());
            for (const auto& part : f.geometry.parts) {
                std::vector<QPointF> s;
                s.reserve(part.size());
                for (const QPointF& q : part)
                    s.push_back(worldToScreen.map(q));
                screen.push_back(std::move(s));
            }
            bool hit = false;
            if (layer.type == LayerType::Fill) {
                hit = insideRings(point, screen);
                if (!hit && !isPoint)
                    for (const auto& ring : screen)
                        for (const QPointF& q : ring)
                            hit = hit || box.contains(q);
            } else {
                const double half = layer.number(QStringLiteral("line-width"), &f, zoom) / 2 +
                                    (isPoint ? kHitTolerance * 0.5 : 0);
                for (const auto& ln : screen) {
                    for (std::size_t i = 1; i < ln.size() && !hit; ++i) {
                        if (isPoint)
                            hit = distanceToSegment(point, ln[i - 1], ln[i]) <= half;
                        else
                            hit = box.contains(ln[i - 1]) || box.contains(ln[i]) ||
                                  QRectF(ln[i - 1], ln[i])
                                      .normalized()
                                      .adjusted(-half, -half, half, half)
                                      .intersects(box);
                    }
                }
            }
            if (hit)
                push(layer, f);
        }
    }
    return out;
}

QString QueriedFeature::description() const {
    QString id = feature.identifier.isString()   ? feature.identifier.toString()
                 : feature.identifier.isDouble() ? QString::number(feature.identifier.toDouble(), 'g', 17)
                                                 : QStringLiteral("none");
    return QStringLiteral("QueriedFeature(source: %1, layer: %2, id: %3, properties: %4, geometry: %5)")
        .arg(sourceId, layerId, id,
             QString::fromUtf8(QJsonDocument(feature.properties).toJson(QJsonDocument::Compact)),
             QString::fromUtf8(QJsonDocument(feature.geometry.toGeoJson()).toJson(QJsonDocument::Compact)));
}

} // namespace orvel::map
