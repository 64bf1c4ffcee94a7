/*
 * Picks the rectangle a window opens with and stores the last one in the user defaults, one entry
 * per scale. What save writes, load reads back and checks, and its optional result has the form
 * firstGeometry takes as `saved`. That method keeps a saved rectangle that is visible enough,
 * resized and shifted to suit, or else builds a centred default.
 */
#include "shell/WindowPlacement.h"

#include "platform/foundation/UserDefaults.h"

#include <QVariantMap>

#include <algorithm>

namespace orvel::WindowPlacement {

namespace {
// The lower bound is capped too, because std::clamp is undefined when its low end exceeds its high
// end: with 600 available, the minimum height 640 becomes 600.
QSize fitted(QSize size, const QRect& available) {
    return QSize(
        std::clamp(size.width(), std::min(minimumSize.width(), available.width()), available.width()),
        std::clamp(size.height(), std::min(minimumSize.height(), available.height()), available.height()));
}
} // namespace

QString keyForScale(qreal scale) {
    if (qFuzzyCompare(scale, 1.0))
        return QLatin1String(geometryKey);
    return QLatin1String(geometryKey) + QStringLiteral("@%1x").arg(scale);
}

QRect firstGeometry(const std::optional<QRect>& saved, const QRect& available, const QMargins& frame) {
    if (available.isEmpty())
        return QRect(QPoint(0, 0), saved ? saved->size() : preferredSize);
    // Worked out for the frame, which must lie on the screen; the window is the frame's inside.
    const QRect area = available - frame;
    if (saved && saved->isValid()) {
        const QRect visible = saved->intersected(available);
        // Widened before multiplying so that large sizes cannot overflow int. A 400 x 800
        // rectangle covers 320000, so 160000 visible is just enough.
        const qint64 visibleArea = qint64(visible.width()) * visible.height();
        const qint64 size = qint64(saved->width()) * saved->height();
        if (visibleArea * 2 >= size) {
            QRect placed(saved->topLeft(), fitted(saved->size(), area));
            // Cut down to the screen, or framed, it may now stick out: move it back in.
            placed.moveLeft(std::clamp(placed.left(), area.left(), area.right() - placed.width() + 1));
            placed.moveTop(std::clamp(placed.top(), area.top(), area.bottom() - placed.height() + 1));
            return placed;
        }
    }
    QRect placed(QPoint(0, 0), fitted(preferredSize, area));
    QRect framed = placed + frame;
    // Centring happens with the frame on: a 30-high title bar on 1920 x 1080 puts the frame's top
    // at 75 and the window's at 105.
    framed.moveCenter(available.center());
    return framed - frame;
}

std::optional<QRect> load(const UserDefaults& defaults, qreal scale) {
    const auto stored = defaults.dictionary(keyForScale(scale));
    if (!stored)
        return std::nullopt;
    bool ok[4] = {};
    const QRect rect(stored->value(QStringLiteral("x")).toInt(&ok[0]),
                     stored->value(QStringLiteral("y")).toInt(&ok[1]),
                     stored->value(QStringLiteral("width")).toInt(&ok[2]),
                     stored->value(QStringLiteral("height")).toInt(&ok[3]));
    // One absent or non-numeric entry rejects the whole rectangle; negative x and y are accepted.
    if (!(ok[0] && ok[1] && ok[2] && ok[3]) || rect.width() <= 0 || rect.height() <= 0)
        return std::nullopt;
    return rect;
}

void save(UserDefaults& defaults, const QRect& geometry, qreal scale) {
    defaults.setValue(keyForScale(scale), QVariantMap{{QStringLiteral("x"), geometry.x()},
                                                              {QStringLiteral("y"), geometry.y()},
                                                              {QStringLiteral("width"), geometry.width()},
                                                              {QStringLiteral("height"), geometry.height()}});
}

} // namespace orvel::WindowPlacement
