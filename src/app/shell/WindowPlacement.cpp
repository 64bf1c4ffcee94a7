#include "shell/WindowPlacement.h"

#include "platform/foundation/UserDefaults.h"

#include <QVariantMap>

#include <algorithm>

namespace orvel::WindowPlacement {

namespace {
QSize fitted(QSize size, const QRect& available) {
    return QSize(
        std::clamp(size.width(), std::min(minimumSize.width(), available.width()), available.width()),
        std::clamp(size.height(), std::min(minimumSize.height(), available.height()), available.height()));
}
} // namespace

QRect firstGeometry(const std::optional<QRect>& saved, const QRect& available) {
    if (available.isEmpty())
        return QRect(QPoint(0, 0), saved ? saved->size() : preferredSize);
    if (saved && saved->isValid()) {
        const QRect visible = saved->intersected(available);
        const qint64 visibleArea = qint64(visible.width()) * visible.height();
        const qint64 area = qint64(saved->width()) * saved->height();
        if (visibleArea * 2 >= area) {
            QRect placed(saved->topLeft(), fitted(saved->size(), available));
            // Cut down to the screen, it may now stick out: move it back in.
            placed.moveLeft(
                std::clamp(placed.left(), available.left(), available.right() - placed.width() + 1));
            placed.moveTop(
                std::clamp(placed.top(), available.top(), available.bottom() - placed.height() + 1));
            return placed;
        }
    }
    QRect placed(QPoint(0, 0), fitted(preferredSize, available));
    placed.moveCenter(available.center());
    return placed;
}

std::optional<QRect> load(const UserDefaults& defaults) {
    const auto stored = defaults.dictionary(QLatin1String(geometryKey));
    if (!stored)
        return std::nullopt;
    bool ok[4] = {};
    const QRect rect(stored->value(QStringLiteral("x")).toInt(&ok[0]),
                     stored->value(QStringLiteral("y")).toInt(&ok[1]),
                     stored->value(QStringLiteral("width")).toInt(&ok[2]),
                     stored->value(QStringLiteral("height")).toInt(&ok[3]));
    if (!(ok[0] && ok[1] && ok[2] && ok[3]) || rect.width() <= 0 || rect.height() <= 0)
        return std::nullopt;
    return rect;
}

void save(UserDefaults& defaults, const QRect& geometry) {
    defaults.setValue(QLatin1String(geometryKey), QVariantMap{{QStringLiteral("x"), geometry.x()},
                                                              {QStringLiteral("y"), geometry.y()},
                                                              {QStringLiteral("width"), geometry.width()},
                                                              {QStringLiteral("height"), geometry.height()}});
}

} // namespace orvel::WindowPlacement
