#include "shell/PointerSweep.h"

#include "platform/map/MapView.h"

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QJSValue>
#include <QMap>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <limits>
#include <vector>

namespace orvel {

namespace {

// One item as the window paints it: its box and the area its clipping ancestors leave, in window
// coordinates.
struct PaintedItem {
    QPointer<QQuickItem> item;
    QRectF box;
    QRectF clip;
    bool shadow = false;
    bool map = false;
};

QString typeName(const QQuickItem& item) {
    return QString::fromUtf8(item.metaObject()->className()).section(QLatin1Char('_'), 0, 0);
}

// The item, then its parents up to the window's content: "Rectangle 'bar' < Item < TbtView ...".
QString chain(const QQuickItem* item) {
    QStringList names;
    for (; item && names.size() < 8; item = item->parentItem()) {
        const QString name = item->objectName();
        names.append(typeName(*item) + (name.isEmpty() ? QString() : QStringLiteral(" '%1'").arg(name)));
    }
    return names.join(QStringLiteral(" < "));
}

// Whether the item is the kit's shadow or a type made from it (a control's shadow): a soft edge
// that is neither drawn matter nor a surface that must take the pointer.
bool isShadow(const QQuickItem& item) {
    for (const QMetaObject* type = item.metaObject(); type; type = type->superClass())
        if (QString::fromUtf8(type->className()).section(QLatin1Char('_'), 0, 0) == QLatin1String("CardShadow"))
            return true;
    return false;
}

// Appends `item` and what it holds in the order the window paints them: children by z (in their
// order where z is equal), those below zero before their parent.
void collect(QQuickItem& item, qreal opacity, const QRectF& clip, bool shadow,
             std::vector<PaintedItem>& out) {
    opacity *= item.opacity();
    if (!item.isVisible() || opacity <= 0)
        return;
    shadow = shadow || isShadow(item);
    const QRectF box = item.mapRectToScene(item.boundingRect());
    const QRectF inside = item.clip() ? clip.intersected(box) : clip;
    QList<QQuickItem*> children = item.childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
    auto child = children.cbegin();
    for (; child != children.cend() && (*child)->z() < 0; ++child)
        collect(**child, opacity, inside, shadow, out);
    out.push_back({&item, box, inside, shadow, qobject_cast<map::MapView*>(&item) != nullptr});
    for (; child != children.cend(); ++child)
        collect(**child, opacity, inside, shadow, out);
}

std::vector<PaintedItem> paintOrder(QQuickWindow& window) {
    std::vector<PaintedItem> painted;
    const qreal far = std::numeric_limits<int>::max() / 2;
    collect(*window.contentItem(), 1.0, QRectF(-far, -far, 2 * far, 2 * far), false, painted);
    return painted;
}

bool under(const PaintedItem& entry, QPointF at) {
    return entry.item && entry.box.contains(at) && entry.clip.contains(at) &&
           entry.item->contains(entry.item->mapFromScene(at));
}

// Whether the item paints anything at `at` (a window point under it).
bool paints(const PaintedItem& entry, QPointF at) {
    if (!under(entry, at) || !(entry.item->flags() & QQuickItem::ItemHasContents))
        return false;
    QQuickItem& item = *entry.item;
    if (item.inherits("QQuickRectangle")) {
        // A gradient is a gradient object or a preset's number; unset, it is undefined.
        const QJSValue gradient = item.property("gradient").value<QJSValue>();
        if (item.property("color").value<QColor>().alpha() > 0 ||
            !(gradient.isUndefined() || gradient.isNull()))
            return true;
        const QObject* border = item.property("border").value<QObject*>();
        const qreal width = border ? border->property("width").toReal() : 0;
        if (width <= 0 || border->property("color").value<QColor>().alpha() == 0)
            return false;
        const QPointF local = item.mapFromScene(at);
        return local.x() < width || local.y() < width || local.x() > item.width() - width ||
               local.y() > item.height() - width;
    }
    if (item.inherits("QQuickText"))
        return !item.property("text").toString().isEmpty();
    if (item.inherits("QQuickImageBase"))
        return item.property("status").toInt() == 1; // Ready: its picture is drawn
    return true;
}

// Records what reaches a map and keeps it from the map: no pin, no zoom, no pan.
class MapInputRecorder : public QObject {
public:
    bool press = false;
    bool wheel = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            press = true;
            event->accept();
            return true;
        case QEvent::Wheel:
            wheel = true;
            event->accept();
            return true;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            event->accept();
            return true;
        default:
            return false;
        }
    }
};

} // namespace

QStringList sweepPointer(QQuickWindow& window, const QString& state, int spacing) {
    std::vector<PaintedItem> painted = paintOrder(window);

    MapInputRecorder recorder;
    std::vector<QPointer<QQuickItem>> maps;
    for (const PaintedItem& entry : painted)
        if (entry.map) {
            entry.item->installEventFilter(&recorder);
            maps.emplace_back(entry.item);
        }

    // Faults of one kind under one item are said once, with the first point and their number.
    struct Fault {
        QPoint first;
        int count = 0;
    };
    QMap<QString, Fault> faults;
    const auto fault = [&](const QString& what, QPoint at) {
        Fault& f = faults[what];
        if (f.count++ == 0)
            f.first = at;
    };
    static quint64 lastWheelAt = 0;
    // Sends the press and the turn at `at` and says what was wrong there, if anything. False when
    // no map lies under the point.
    const auto probe = [&](QPoint at, QString& wrong) {
        // The topmost map under the point, and the topmost item painted over it there.
        auto map = std::find_if(painted.rbegin(), painted.rend(),
                                [&](const PaintedItem& entry) { return entry.map && under(entry, at); });
        if (map == painted.rend())
            return false;
        const PaintedItem* over = nullptr;
        bool shadowed = false;
        for (auto entry = painted.rbegin(); entry != map; ++entry) {
            if (!map->item || map->item->isAncestorOf(entry->item) || !paints(*entry, at))
                continue;
            if (!entry->shadow) {
                over = &*entry;
                break;
            }
            shadowed = true;
        }
        if (!over && shadowed)
            return true;
        const bool covered = over != nullptr;
        const QPointer<QQuickItem> drawn = over ? over->item : nullptr;

        recorder.press = false;
        recorder.wheel = false;
        QTest::mousePress(&window, Qt::RightButton, Qt::NoModifier, at);
        QPointer<QQuickItem> taker = window.mouseGrabberItem();
        QTest::mouseRelease(&window, Qt::RightButton, Qt::NoModifier, at);
        // A few units of a notch: a list under it barely moves, if at all.
        QWheelEvent turn(at, window.mapToGlobal(at), QPoint(), QPoint(0, 8), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        lastWheelAt = std::max<quint64>(lastWheelAt + 1, QDateTime::currentMSecsSinceEpoch());
        turn.setTimestamp(lastWheelAt);
        QCoreApplication::sendEvent(&window, &turn);
        // A row or list that moved under the turn moved what it holds: measure again.
        if (turn.isAccepted() && !recorder.wheel)
            painted = paintOrder(window);

        const auto said = [&](bool took) {
            return took ? QStringLiteral("took") : QStringLiteral("missed");
        };
        if (covered) {
            if (recorder.press || recorder.wheel)
                wrong = QStringLiteral("the map took the %1 through %2")
                            .arg(recorder.press && recorder.wheel ? QStringLiteral("press and the wheel")
                                 : recorder.press                 ? QStringLiteral("press")
                                                                  : QStringLiteral("wheel"),
                                 drawn ? chain(drawn) : QStringLiteral("an item since gone"));
        } else if (!recorder.press || !recorder.wheel) {
            wrong = QStringLiteral("the map %1 the press and %2 the wheel where nothing is drawn over it "
                                   "(the press went to %3)")
                        .arg(said(recorder.press), said(recorder.wheel),
                             taker ? chain(taker) : QStringLiteral("nothing"));
        }
        return true;
    };
    const int step = std::max(4, spacing);
    for (int y = step / 2; y < window.height(); y += step) {
        for (int x = step / 2; x < window.width(); x += step) {
            const QPoint at(x, y);
            QString wrong;
            if (!probe(at, wrong) || wrong.isEmpty())
                continue;
            // The screen may have changed under the sweep (a notice that times out between the
            // press and the turn, a list that filled): a fault counts only when it holds again
            // against the window as it is painted now.
            painted = paintOrder(window);
            wrong.clear();
            if (probe(at, wrong) && !wrong.isEmpty())
                fault(wrong, at);
        }
    }
    for (const QPointer<QQuickItem>& map : maps)
        if (map)
            map->removeEventFilter(&recorder);

    QStringList lines;
    for (auto f = faults.cbegin(); f != faults.cend(); ++f)
        lines.append(QStringLiteral("sweep: %1: at %2,%3 (%4 points): %5")
                         .arg(state)
                         .arg(f->first.x())
                         .arg(f->first.y())
                         .arg(f->count)
                         .arg(f.key()));
    return lines;
}

} // namespace orvel
