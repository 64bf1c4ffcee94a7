#include "MapRendererPrivate.h"
#include "PaintedImage.h"

#include <QFontDatabase>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace orvel::map {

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

namespace {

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

} // namespace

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

} // namespace orvel::map
