// The map view's frames: the renderer's image on the scene graph, and the location puck and
// ornaments painted over it.
#include "MapView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>

#include <cmath>

namespace orvel::map {

namespace {
// Produces the image the map shows and paints what lies over the tiles. The scene graph calls
// updatePaintNode, which has composeFrame push style, size, transform and pixel ratio into the
// renderer, then render with drawOverlays as the callback that paints the puck and ornaments.
// renderStatic takes the same path with tile loading made synchronous. Composing clears
// m_frameDirty and empties m_afterFrame, whose values are then dropped on the item's own thread.
// The small functions at the top choose the scale bar's length and label, the ornament font and
// whether ink should be light or dark.
QString scaleText(double metres) {
    if (metres >= 1000)
        return QStringLiteral("%1 km").arg(metres / 1000.0, 0, 'g', 3);
    return QStringLiteral("%1 m").arg(std::lround(metres));
}

// 1, 2 or 5 times a power of ten, at most `value`.
double niceNumber(double value) {
    // Written as a negated comparison so that NaN is turned away too, along with zero, negative
    // and infinite input. The 0 returned makes the scale bar's width 0, and drawOverlays then
    // leaves it out.
    if (!(value > 0) || !std::isfinite(value))
        return 0;
    const double p = std::pow(10.0, std::floor(std::log10(value)));
    const double f = value / p;
    // For 420, p is 100 and f is 4.2, so the result is 200.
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
    // Walks from the top of the layer stack down, so the first background that passes the tests
    // decides alone.
    for (auto id = ids.crbegin(); id != ids.crend(); ++id) {
        const auto layer = style.layer(*id);
        if (!layer || layer->type != LayerType::Background || !layer->visibleAtZoom(zoom))
            continue;
        const QColor c = layer->color(QStringLiteral("background-color"), nullptr, zoom);
        // A background less than half opaque does not settle the tone, so the search goes on to
        // the next one below.
        if (!c.isValid() || c.alphaF() < 0.5)
            continue;
        return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF() < 0.5;
    }
    return false;
}
} // namespace

// A ratio above zero overrides the window's; zero or less gives the choice back to the window, as
// frameRatio reads it.
void MapView::setPixelRatio(double ratio) {
    m_pixelRatio = ratio;
    m_frameDirty = true;
    update();
}

// An item not yet laid out has zero width or height; the floor of one pixel keeps the transform
// and the image from having an empty size.
QSizeF MapView::frameSize() const {
    return {std::max(1.0, width()), std::max(1.0, height())};
}

// With neither an override nor a window, as when renderStatic runs on a view outside any window,
// one device pixel per logical pixel is used.
double MapView::frameRatio() const {
    return m_pixelRatio > 0 ? m_pixelRatio : (window() ? window()->effectiveDevicePixelRatio() : 1.0);
}

void MapView::syncRenderer() {
    m_renderer.setStyle(m_style->snapshot());
    // The size goes into the view's own transform before the renderer is given it, so tiles,
    // overlays and the view's point conversions work from the same dimensions.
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
    // The exchange leaves m_afterFrame empty, so values handed over from now on wait for the
    // following frame.
    if (!m_afterFrame.empty())
        releaseOnNextTurn(std::exchange(m_afterFrame, {}));
    return frame;
}

// Null is ignored. Values gather in m_afterFrame until composeFrame hands them on; the ninth one
// waiting sends all nine off without a frame.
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
    // The queued call holds the vector through a shared pointer, so however the callable is copied
    // there is one list, and clearing it drops these references on the item's thread. If the item
    // is destroyed first, the call does not run and the list goes with the discarded event.
    auto held = std::make_shared<std::vector<std::shared_ptr<const void>>>(std::move(values));
    QMetaObject::invokeMethod(
        this, [held] { held->clear(); }, Qt::QueuedConnection);
}

QImage MapView::renderStatic() {
    // Tiles are rendered within the call for this one frame; asynchronous mode must be restored
    // afterwards, or later frames on screen would wait for their tiles too.
    m_renderer.setAsynchronous(false);
    QImage frame = composeFrame();
    m_renderer.setAsynchronous(true);
    // The frame on screen was composed before these tiles were: the next one shows them.
    m_frameDirty = true;
    update();
    Q_EMIT renderComplete();
    return frame;
}

// Asking for a height makes Qt load the font behind the metrics; both weights are asked for
// because each has its own engine.
void MapView::loadOrnamentFonts() {
    for (const bool bold : {false, true})
        (void)QFontMetricsF(ornamentFont(bold)).height();
}

// Composes a new image on each call with a usable size, whatever m_frameDirty says. Returning null
// after deleting the node tells the scene graph that the item draws nothing.
QSGNode* MapView::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(oldNode);
    if (width() <= 0 || height() <= 0 || !window()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        // The node deletes its old texture when a new one is set; without this each frame would
        // leave a texture behind.
        node->setOwnsTexture(true);
    }
    const QImage frame = composeFrame();
    node->setTexture(window()->createTextureFromImage(frame));
    // The rectangle is in logical pixels while the image may hold more device pixels, so the node
    // scales one to the other.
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
                // Converts metres to pixels at the puck's own latitude, since the Mercator scale
                // changes with latitude. An accuracy of 30 m at 1.5 m per pixel gives a radius of
                // 20.
                const double r = latest->horizontalAccuracy /
                                 mercator::metresPerPixel(latest->coordinate.latitude, camera.zoom);
                // A radius of 4096 pixels or more is not drawn, which keeps huge ellipses away
                // from the painter when a poor fix is seen at a high zoom.
                if (std::isfinite(r) && r > 0 && r < 4096) {
                    p.setPen(QPen(QColor(26, 115, 232, 90), 1));
                    p.setBrush(QColor(26, 115, 232, 40));
                    p.drawEllipse(at, r, r);
                }
            }
            if (options.puckBearingEnabled && latest->heading) {
                p.save();
                p.translate(at);
                // Heading is relative to north and the map itself is turned by its bearing:
                // heading 90 on a map with bearing 30 turns the wedge 60 degrees clockwise from
                // up. The wedge is painted before the disc, which covers any overlap.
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
            p.drawEllipse(at, kPuckRadius, kPuckRadius);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(26, 115, 232));
            p.drawEllipse(at, 7, 7);
        }
    }

    // Places a box in its corner, with margins measured inwards from the edges. In a view 400
    // wide, a trailing box 36 wide with margin 8 starts at x = 356.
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
        // The needle turns against the bearing so its red half keeps pointing north: at bearing 90
        // it points left.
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
        // Aims at a bar of 100 pixels and rounds the distance down, so the bar ends up between 40
        // and 100 pixels. At 4.2 m per pixel, 420 becomes 200 m, about 48 pixels.
        const double metres = niceNumber(mpp * 100);
        const double w = mpp > 0 ? metres / mpp : 0;
        if (w > 0 && std::isfinite(w)) {
            // The extra 40 pixels leave room for a label longer than the bar, which matters most
            // when the bar sits at the trailing edge.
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
        // Rounded up so the box is not narrower than the text.
        const double width = std::ceil(QFontMetricsF(bold).horizontalAdvance(m_ornaments.logoText));
        const QRectF r = place(m_ornaments.logo, {width, 16});
        p.setPen(softInk);
        p.setFont(bold);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, m_ornaments.logoText);
        // Puts the plain font back for the attribution mark drawn next.
        p.setFont(font);
    }
    if (m_ornaments.attribution.visible) {
        const QRectF r = place(m_ornaments.attribution, {16, 16});
        p.setPen(QPen(softInk, 1));
        p.setBrush(plate);
        // Inset by half the pen's width so the one-pixel outline stays inside the 16 by 16 box.
        p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("i"));
    }
}

} // namespace orvel::map
