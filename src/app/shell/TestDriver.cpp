#include "shell/TestDriver.h"

#include "app/backend/NetworkManager.h"
#include "app/backend/ReachabilityService.h"
#include "app/backend/UserStore.h"
#include "app/cards/CardPresentationStore.h"
#include "app/cards/CardPresentationViewState.h"
#include "app/common/DebugLog.h"
#include "app/common/WebPages.h"
#include "app/guidance/GuidedTripPlanner.h"
#include "app/guidance/TurnByTurnNavigationStore.h"
#include "app/kit/Theme.h"
#include "app/map/MapStore.h"
#include "app/map/MapViewRepresentable.h"
#include "app/planner/JourneyDetailItem.h"
#include "platform/foundation/Clock.h"
#include "platform/map/MapView.h"
#include "shell/AppContainer.h"
#include "shell/AppHostingController.h"
#include "shell/PointerSweep.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeySequence>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace orvel {

QImage grabAsSeen(QQuickWindow& window) {
    QImage image = window.grabWindow();
    const QInputMethod* inputMethod = QGuiApplication::inputMethod();
    if (image.isNull() || !inputMethod || !inputMethod->isVisible() || window.width() <= 0)
        return image;
    const QRectF keys = inputMethod->keyboardRectangle();
    // A grab is in device pixels, and not every renderer says at which ratio (the software one
    // gives 1 at any scale): the ratio is read off its size.
    const qreal windowRatio = qreal(image.width()) / window.width();
    image.setDevicePixelRatio(1);
    QPainter painter(&image);
    for (QWindow* other : QGuiApplication::topLevelWindows()) {
        auto* keyboard = qobject_cast<QQuickWindow*>(other);
        if (!keyboard || keyboard == &window || !keyboard->isVisible() || keyboard->width() <= 0 ||
            !keyboard->flags().testFlag(Qt::WindowDoesNotAcceptFocus))
            continue;
        const QImage drawn = keyboard->grabWindow();
        const qreal ratio = qreal(drawn.width()) / keyboard->width();
        const QRectF source = keys.translated(-QPointF(keyboard->mapToGlobal(QPoint(0, 0))));
        const QRectF target = keys.translated(-QPointF(window.mapToGlobal(QPoint(0, 0))));
        painter.drawImage(QRectF(target.topLeft() * windowRatio, target.size() * windowRatio), drawn,
                          QRectF(source.topLeft() * ratio, source.size() * ratio));
    }
    return image;
}

namespace {

const QStringList kKinds = {
    QStringLiteral("screen"),     QStringLiteral("alert"),      QStringLiteral("tap"),
    QStringLiteral("visible"),    QStringLiteral("hidden"),     QStringLiteral("key"),
    QStringLiteral("click"),      QStringLiteral("longpress"),  QStringLiteral("tapmarker"),
    QStringLiteral("appearance"), QStringLiteral("settle"),     QStringLiteral("shot"),
    QStringLiteral("quit"),       QStringLiteral("type"),       QStringLiteral("webpage"),
    QStringLiteral("webloaded"),  QStringLiteral("signin"),     QStringLiteral("drag"),
    QStringLiteral("wheel"),      QStringLiteral("wait"),       QStringLiteral("guide"),
    QStringLiteral("keys"),       QStringLiteral("webaddress"), QStringLiteral("texts"),
    QStringLiteral("reveal"),     QStringLiteral("routes"),     QStringLiteral("value"),
    QStringLiteral("text"),       QStringLiteral("notext"),     QStringLiteral("gate"),
    QStringLiteral("dragitem"),   QStringLiteral("taptext"),    QStringLiteral("minimise"),
    QStringLiteral("shown"),      QStringLiteral("prop"),       QStringLiteral("geometry"),
    QStringLiteral("close"),      QStringLiteral("marker"),     QStringLiteral("onmap"),
    QStringLiteral("offline"),    QStringLiteral("sweep"),      QStringLiteral("activate"),
    QStringLiteral("focusin"),    QStringLiteral("tapfirst"),   QStringLiteral("ring"),
    QStringLiteral("noring"),     QStringLiteral("tabto"),      QStringLiteral("endpins")};

// Presses at `from`, moves vertically by `by` in small steps and releases: a finger's drag.
void dragVertically(QWindow& window, QPoint from, int by) {
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 10; ++i)
        QTest::mouseMove(&window, from + QPoint(0, by * i / 10), 10);
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, by), 10);
}

// How long one step may wait, in milliseconds: 20 s, or ORVEL_TEST_STEP_SECONDS when a slow build
// (the sanitizers' several-fold slowdown) needs longer. A trip's step waits six times as long.
int stepAllowanceMs() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("ORVEL_TEST_STEP_SECONDS", &ok);
    return ok && seconds > 0 && seconds <= 3600 ? seconds * 1000 : 20000;
}

// Whether `item` takes a left press at `scene`: a mouse area has an `enabled` of its own, apart
// from the item's, and one switched off lets the press through to what lies under it; a text
// takes a press only on a link it shows.
bool takesLeftButton(QQuickItem& item, QPointF scene) {
    if (!(item.acceptedMouseButtons() & Qt::LeftButton) || !item.property("enabled").toBool())
        return false;
    if (!item.inherits("QQuickText"))
        return true;
    const QPointF at = item.mapFromScene(scene);
    QString link;
    QMetaObject::invokeMethod(&item, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, at.x()),
                              Q_ARG(qreal, at.y()));
    return !link.isEmpty();
}

// Scrolls the nearest list holding `item` until the item stands at its top, or as far as it goes.
void scrollToListTop(QQuickItem& item) {
    for (QQuickItem* scroller = item.parentItem(); scroller; scroller = scroller->parentItem()) {
        auto* content = scroller->inherits("QQuickFlickable")
                            ? scroller->property("contentItem").value<QQuickItem*>()
                            : nullptr;
        if (!content)
            continue;
        const qreal top = item.mapRectToItem(content, QRectF(0, 0, item.width(), item.height())).top();
        const qreal last =
            std::max<qreal>(0, scroller->property("contentHeight").toReal() - scroller->height());
        scroller->setProperty("contentY", std::clamp<qreal>(top, 0, last));
        return;
    }
}

// The item a left press at `scene` reaches first within `item`, walking the visual tree as the
// window delivers a press: from the top of the stacking order down, passing over hidden and
// disabled items with all they hold and whatever lies outside a clipping item, and stopping at
// the first item under the point that takes the left button (a mouse area, a flickable, a
// control) or at `target` itself. Null when nothing there takes it.
QQuickItem* pressedItem(QQuickItem& item, QPointF scene, const QQuickItem& target) {
    const bool inside = item.contains(item.mapFromScene(scene));
    if (item.clip() && !inside)
        return nullptr;
    QList<QQuickItem*> children = item.childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
    for (auto child = children.crbegin(); child != children.crend(); ++child) {
        if (!(*child)->isVisible() || !(*child)->isEnabled())
            continue;
        if (QQuickItem* found = pressedItem(**child, scene, target))
            return found;
    }
    if (inside && (&item == &target || takesLeftButton(item, scene)))
        return &item;
    return nullptr;
}

// `item` when it is a text field, else the first visible text field of some size that it holds.
QQuickItem* textFieldIn(QQuickItem& item) {
    std::vector<QQuickItem*> pending{&item};
    while (!pending.empty()) {
        QQuickItem* candidate = pending.back();
        pending.pop_back();
        if (!candidate->isVisible() || candidate->width() <= 0 || candidate->height() <= 0)
            continue;
        if (candidate->inherits("QQuickTextInput") || candidate->inherits("QQuickTextEdit"))
            return candidate;
        const auto children = candidate->childItems();
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return nullptr;
}

QString describe(const QQuickItem& item) {
    const QString name = item.objectName();
    return QString::fromUtf8(item.metaObject()->className()).section(QLatin1Char('_'), 0, 0) +
           (name.isEmpty() ? QString() : QStringLiteral(" '%1'").arg(name));
}

// The kit's focus rings that show now below `item`: visible, not faded out and of some size.
void collectShownRings(QQuickItem& item, std::vector<QQuickItem*>& rings) {
    if (!item.isVisible() || item.opacity() <= 0)
        return;
    if (QLatin1String(item.metaObject()->className()).startsWith(QLatin1String("FocusRing_QMLTYPE")) &&
        item.width() > 0 && item.height() > 0)
        rings.push_back(&item);
    for (QQuickItem* child : item.childItems())
        collectShownRings(*child, rings);
}

// Why the keyboard's focus does not show on `focused` as it must (one ring, laid round it, or the
// caret of a text field with no ring), or nothing when it does.
QString focusShowingFault(QQuickWindow& window, QQuickItem* focused) {
    std::vector<QQuickItem*> rings;
    collectShownRings(*window.contentItem(), rings);
    if (!focused)
        return QStringLiteral("nothing has the keyboard");
    const bool textField = focused->inherits("QQuickTextInput") || focused->inherits("QQuickTextEdit");
    if (textField && rings.empty())
        return focused->property("cursorVisible").toBool()
                   ? QString()
                   : QStringLiteral("%1 shows no caret").arg(describe(*focused));
    if (rings.size() != 1) {
        QStringList around;
        for (QQuickItem* ring : rings)
            around << describe(*ring->parentItem());
        return QStringLiteral("%1 focus rings show (%2) with the keyboard on %3")
            .arg(rings.size())
            .arg(around.join(QStringLiteral(", ")), describe(*focused));
    }
    const QRectF ring =
        rings.front()->mapRectToScene(QRectF(0, 0, rings.front()->width(), rings.front()->height()));
    const QPointF centre = focused->mapToScene(QPointF(focused->width() / 2, focused->height() / 2));
    if (!ring.adjusted(-1, -1, 1, 1).contains(centre))
        return QStringLiteral("the ring by %1 lies away from %2")
            .arg(describe(*rings.front()->parentItem()), describe(*focused));
    // All of it shows: neither the window's edge nor a list or view that clips what it holds
    // cuts a side of it away.
    const QRectF shown = ring.adjusted(0.5, 0.5, -0.5, -0.5);
    if (!QRectF(QPointF(0, 0), window.size()).contains(shown))
        return QStringLiteral("the ring by %1 is cut by the window's edge")
            .arg(describe(*rings.front()->parentItem()));
    const auto edges = [](const QRectF& r) {
        return QStringLiteral("%1,%2,%3,%4").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
    };
    for (QQuickItem* clipping = rings.front()->parentItem(); clipping; clipping = clipping->parentItem()) {
        const QRectF clip = clipping->mapRectToScene(QRectF(0, 0, clipping->width(), clipping->height()));
        if (clipping->clip() && !clip.contains(shown))
            return QStringLiteral("the ring by %1 (%2) is cut by %3 (%4)")
                .arg(describe(*rings.front()->parentItem()), edges(ring), describe(*clipping), edges(clip));
    }
    return {};
}

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}
} // namespace

TestDriver::TestDriver(QQuickWindow& window, AppContainer& container, AppHostingController& hosting)
    : m_window(window)
    , m_container(container)
    , m_hosting(hosting) {
    m_guard.setSingleShot(true);
    m_guard.setInterval(stepAllowanceMs());
    connect(&m_guard, &QTimer::timeout, this, [this] {
        fail(m_waiting.isEmpty() ? QStringLiteral("timed out") : QStringLiteral("timed out: ") + m_waiting);
    });
    connect(&m_window, &QQuickWindow::frameSwapped, this, [this] { ++m_frames; });
    m_poll.setInterval(50);
    connect(&m_poll, &QTimer::timeout, this, &TestDriver::next);
    m_lastScreen = m_container.currentScreenName();
    say(QStringLiteral("screen: ") + m_lastScreen);
    connect(&m_container, &AppContainer::currentScreenChanged, this, [this] {
        if (m_container.currentScreenName() == m_lastScreen)
            return;
        m_lastScreen = m_container.currentScreenName();
        say(QStringLiteral("screen: ") + m_lastScreen);
    });
    connect(&m_hosting, &AppHostingController::alertChanged, this, [this] {
        if (m_hosting.alertVisible())
            say(QStringLiteral("alert: ") + m_hosting.alertTitle());
    });
}

bool TestDriver::start(const QString& script) {
    for (const QString& step : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString kind = step.section(QLatin1Char(':'), 0, 0).trimmed();
        if (!kKinds.contains(kind)) {
            print(QStringLiteral("Unknown step '%1'").arg(step));
            return false;
        }
        m_steps.append(step.trimmed());
    }
    // Steps start with the first frame, so a first screenshot shows the first screen.
    auto started = std::make_shared<bool>(false);
    connect(&m_window, &QQuickWindow::frameSwapped, this, [this, started] {
        if (std::exchange(*started, true))
            return;
        QTimer::singleShot(0, this, [this] {
            m_guard.start();
            m_poll.start();
            next();
        });
    });
    m_window.requestUpdate();
    return true;
}

bool TestDriver::sweep(const QString& state) {
    const QStringList faults = sweepPointer(m_window, state, 24);
    for (const QString& line : faults)
        say(line);
    if (!faults.isEmpty()) {
        fail(
            QStringLiteral("the map takes the pointer over a drawn surface, or misses it over the open map"));
        return false;
    }
    say(QStringLiteral("sweep: %1: clean").arg(state));
    return true;
}

void TestDriver::fail(const QString& message) {
    print(QStringLiteral("step '%1' failed: %2").arg(m_steps.value(0), message));
    // Nothing more is tried while the application winds down.
    m_poll.stop();
    m_guard.stop();
    QCoreApplication::exit(3);
}

QQuickItem* TestDriver::findVisible(const std::function<bool(const QQuickItem&)>& matches) const {
    // Walks the visual tree: items made by loaders and popups are not QObject children of the
    // window's content. Popups hang off the window's overlay, under the content item too.
    std::vector<QQuickItem*> pending{m_window.contentItem()};
    while (!pending.empty()) {
        QQuickItem* item = pending.back();
        pending.pop_back();
        if (!item->isVisible() || item->opacity() <= 0)
            continue;
        // A loader that made nothing shows nothing, however large it is laid out.
        if (item->inherits("QQuickLoader") && !item->property("item").value<QObject*>())
            continue;
        if (item->width() > 0 && item->height() > 0 && matches(*item))
            return item;
        const auto children = item->childItems();
        pending.insert(pending.end(), children.begin(), children.end());
    }
    return nullptr;
}

QQuickItem* TestDriver::findVisibleItem(const QString& objectName) const {
    return findVisible([&](const QQuickItem& item) {
        return item.objectName() == objectName ||
               item.property("accessibilityIdentifier").toString() == objectName;
    });
}

QQuickItem* TestDriver::findVisibleText(const QString& text) const {
    return findVisible([&](const QQuickItem& item) { return item.property("text").toString() == text; });
}

bool TestDriver::takesPress(QQuickItem& item) const {
    const QPointF centre = item.mapToScene(QPointF(item.width() / 2, item.height() / 2));
    QQuickItem* pressed = pressedItem(item, centre, item);
    return pressed && takesLeftButton(*pressed, centre);
}

std::optional<QPoint> TestDriver::pressPoint(QQuickItem& item) {
    const QPointF centre = item.mapToScene(QPointF(item.width() / 2, item.height() / 2));
    const QPoint at = centre.toPoint();
    if (!item.isEnabled()) {
        m_waiting = QStringLiteral("%1 is disabled").arg(describe(item));
        return std::nullopt;
    }
    if (!QRect(QPoint(0, 0), m_window.size()).contains(at)) {
        m_waiting = QStringLiteral("the centre of %1 (%2, %3) lies outside the window (%4 x %5)")
                        .arg(describe(item))
                        .arg(at.x())
                        .arg(at.y())
                        .arg(m_window.width())
                        .arg(m_window.height());
        return std::nullopt;
    }
    // A press goes to what lies on top: a sheet still sliding away takes it from the screen under
    // it. The target, or what it holds, must be the first to take it.
    QQuickItem* pressed = pressedItem(*m_window.contentItem(), centre, item);
    if (pressed != &item && !(pressed && item.isAncestorOf(pressed))) {
        m_waiting = pressed ? QStringLiteral("%1 is covered by %2").arg(describe(item), describe(*pressed))
                            : QStringLiteral("%1 is clipped away").arg(describe(item));
        return std::nullopt;
    }
    // Still since the last frame: a click lands where the item is seen, not where it passes.
    if (!stillSinceLastFrame(at)) {
        m_waiting = QStringLiteral("%1 is still moving").arg(describe(item));
        return std::nullopt;
    }
    return at;
}

bool TestDriver::stillSinceLastFrame(QPoint at) {
    if (at != m_seenAt || m_frames == m_seenInFrame) {
        if (at != m_seenAt) {
            m_seenAt = at;
            m_seenInFrame = m_frames;
        }
        return false;
    }
    m_seenAt = {};
    m_seenInFrame = 0;
    return true;
}

bool TestDriver::click(QQuickItem& item) {
    const auto at = pressPoint(item);
    if (!at)
        return false;
    // Through the window system, as a real click arrives.
    QTest::mouseClick(&m_window, Qt::LeftButton, Qt::NoModifier, *at);
    return true;
}

void TestDriver::typeText(const QString& text) {
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, &m_window, Qt::Key(ch.toUpper().unicode()), QString(ch),
                            Qt::NoModifier);
}

std::optional<QPointF> TestDriver::markerPoint(const QString& kind, const QString& idPrefix) const {
    auto* host = qobject_cast<MapViewRepresentable*>(findVisibleItem(QStringLiteral("mapRepresentable")));
    if (!host || !host->store() || !host->mapView() || host->mapView()->isStyleLoading() ||
        host->mapView()->style().allLayerIdentifiers().isEmpty())
        return std::nullopt;
    const map::MapView& view = *host->mapView();
    std::vector<Coordinate> places;
    if (kind == QLatin1String("stop")) {
        for (const auto& stop :
             host->store()->pointAnnotations.get().value_or(MapStore::PointOfInterestList{}))
            if (stop->pointID.startsWith(idPrefix))
                places.push_back(stop->pointAnnotation.point);
    } else if (kind == QLatin1String("carpark")) {
        for (const auto& place :
             host->store()->pOIAreaOffstreetParkingAnnotations.get().value_or(MapStore::ParkingList{}))
            places.push_back(place->pointAnnotation.point);
    } else if (kind == QLatin1String("street")) {
        for (const auto& place : host->store()->pOIParkingAnnotations.get().value_or(MapStore::ParkingList{}))
            if (place->type == POIParkingType::on_street)
                places.push_back(place->pointAnnotation.point);
    }
    // The open part of the map: right of a card column, above the free space's lower edge, below
    // the filter bar, clear of the overlay buttons at the right.
    const double left = host->cardColumnWidth() + 20;
    const double top = 90;
    const double bottom = host->cardColumnWidth() > 0 ? view.height() - 20 : host->availableTopSpace() - 20;
    const double right = view.width() - 70;
    for (const Coordinate& place : places) {
        const QPointF at = view.coordinateToPoint({place.latitude, place.longitude});
        if (at.x() > left && at.x() < right && at.y() > top && at.y() < bottom)
            return view.mapToScene(at);
    }
    return std::nullopt;
}

bool TestDriver::markerStill(QPoint at) {
    auto* host = qobject_cast<MapViewRepresentable*>(findVisibleItem(QStringLiteral("mapRepresentable")));
    const map::MapView* view = host ? host->mapView() : nullptr;
    // A framing (the nearest car parks, a selection) may start a moment after the places came:
    // the place must stand still a while, with no camera animation or gesture under way.
    if (!view || view->isMoving() || at != m_markerStill.at) {
        m_markerStill.at = at;
        m_markerStill.since.start();
        m_markerStill.frames = m_frames;
        m_waiting = QStringLiteral("the map is still moving");
        return false;
    }
    if (m_markerStill.since.elapsed() < 400 || m_frames < m_markerStill.frames + 2) {
        m_waiting = QStringLiteral("the map is still moving");
        return false;
    }
    m_markerStill = MarkerStill{};
    return true;
}

TestDriver::MarkerTapState TestDriver::markerTapState(const QString& kind) {
    auto* host = qobject_cast<MapViewRepresentable*>(findVisibleItem(QStringLiteral("mapRepresentable")));
    MapStore* store = host ? host->store() : nullptr;
    const auto selected = [&]() -> std::shared_ptr<const void> {
        if (!store)
            return nullptr;
        if (kind == QLatin1String("stop"))
            return store->selectedAnnotation.get();
        return store->selectedParkingAnnotation.get();
    };
    if (m_markerTap.taps == 0) {
        m_markerTap.before = selected();
        return MarkerTapState::tap;
    }
    // The tap took once the map selected another place (its card opens on a later turn).
    const std::shared_ptr<const void> now = selected();
    if ((now && now != m_markerTap.before) || m_markerTap.taps >= 3) {
        m_markerTap = MarkerTap{};
        return MarkerTapState::done;
    }
    // A tap that selected nothing (it landed as the map began to move, or before the place was
    // drawn) is made again where the place now stands.
    if (m_markerTap.sinceTap.elapsed() < 1500) {
        m_waiting = QStringLiteral("the tapped %1 to be selected (%2 taps)").arg(kind).arg(m_markerTap.taps);
        return MarkerTapState::waiting;
    }
    return MarkerTapState::tap;
}

bool TestDriver::signIn(const QString& number) {
    UserStore& users = UserStore::sharedInstance();
    if (!m_signIn.started) {
        m_signIn = SignIn{};
        m_signIn.started = true;
        m_signIn.errors = users.presentErrorAlertPublisher().sink([this](const AnyError& error) {
            if (!m_signIn.refused)
                m_signIn.refused = error.description();
        });
    }
    if (m_signIn.refused) {
        const QString reason = *m_signIn.refused;
        m_signIn = SignIn{};
        fail(QStringLiteral("the sign-in of %1 was refused: %2").arg(number, reason));
        return false;
    }
    if (users.isSignedIn() && users.hasRequiredUserDetails()) {
        m_signIn = SignIn{};
        return true;
    }
    // One request at a time; one that ended without changing anything is tried again after a
    // pause, not at every poll.
    if (users.isVerifyingPhoneNumber() || users.isSigningIn() || users.isUpdatingProfile())
        return false;
    if (m_signIn.requests > 0 && m_signIn.lastRequest.elapsed() < 2000)
        return false;
    ++m_signIn.requests;
    m_signIn.lastRequest.start();
    if (users.isSignedIn()) {
        m_waiting = QStringLiteral("the account's name and e-mail (%1 tries)").arg(m_signIn.requests);
        users.updateUserProfile(QStringLiteral("Ada Tester"), QStringLiteral("ada@example.org"));
    } else if (!m_signIn.codeAsked || !users.hasVerifiedPhoneNumber()) {
        // A code for this number, whatever an earlier sign-in left behind.
        m_signIn.codeAsked = true;
        m_waiting = QStringLiteral("a code for %1 (%2 tries)").arg(number).arg(m_signIn.requests);
        users.verifyPhoneNumber(number);
    } else {
        m_waiting = QStringLiteral("the sign-in of %1 (%2 tries)").arg(number).arg(m_signIn.requests);
        users.signInWithCredentials(QStringLiteral("123456"));
    }
    return false;
}

void TestDriver::next() {
    // Keep frames coming, so animations advance where no display asks for frames.
    m_window.update();
    while (!m_steps.isEmpty()) {
        const QString step = m_steps.constFirst();
        const QString kind = step.section(QLatin1Char(':'), 0, 0);
        const QString argument = step.section(QLatin1Char(':'), 1);
        if (kind == QLatin1String("screen")) {
            if (!argument.split(QLatin1Char('|')).contains(m_container.currentScreenName()))
                return;
        } else if (kind == QLatin1String("alert")) {
            if (!m_hosting.alertVisible() || !findVisibleItem(QStringLiteral("alertButton0")))
                return;
        } else if (kind == QLatin1String("tap")) {
            QQuickItem* item = findVisibleItem(argument);
            if (!item || !click(*item))
                return;
        } else if (kind == QLatin1String("tapfirst")) {
            // The rows are looked at afresh on every poll: one that stops taking presses while the
            // step waits for it to stand still (a departure that leaves) gives way to the next.
            QQuickItem* item = nullptr;
            for (int i = 0; !item; ++i) {
                QQuickItem* row = findVisibleItem(argument + QString::number(i));
                if (!row)
                    break;
                if (takesPress(*row))
                    item = row;
            }
            if (!item) {
                m_waiting = QStringLiteral("no visible %1N takes a press").arg(argument);
                return;
            }
            // A row below the part of its card that shows (the rows above it have left) is
            // scrolled to the top of its list, as a traveller scrolls to reach it.
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            if (!QRectF(QPointF(0, 0), m_window.size()).contains(centre))
                scrollToListTop(*item);
            if (!click(*item))
                return;
        } else if (kind == QLatin1String("value")) {
            // value:OBJECTNAME:PROPERTY:TEXT waits until that visible item's property reads TEXT.
            QQuickItem* item = findVisibleItem(argument.section(QLatin1Char(':'), 0, 0));
            if (!item || item->property(qPrintable(argument.section(QLatin1Char(':'), 1, 1))).toString() !=
                             argument.section(QLatin1Char(':'), 2))
                return;
        } else if (kind == QLatin1String("focusin")) {
            QQuickItem* item = findVisibleItem(argument);
            QQuickItem* focused = m_window.activeFocusItem();
            if (!item || !focused || !(focused == item || item->isAncestorOf(focused)))
                return;
        } else if (kind == QLatin1String("tabto")) {
            // One Tab a poll, so the focus and its ring settle between presses.
            QQuickItem* item = findVisibleItem(argument);
            QQuickItem* focused = m_window.activeFocusItem();
            if (!item || !focused || !(focused == item || item->isAncestorOf(focused))) {
                if (++m_tabs > 60) {
                    fail(QStringLiteral("60 Tabs never reach it"));
                    return;
                }
                m_waiting = QStringLiteral("Tab reaches %1")
                                .arg(focused ? describe(*focused) : QStringLiteral("nothing"));
                QTest::keyClick(&m_window, Qt::Key_Tab);
                return;
            }
            m_tabs = 0;
        } else if (kind == QLatin1String("ring")) {
            QQuickItem* focused = m_window.activeFocusItem();
            m_waiting = focusShowingFault(m_window, focused);
            if (!m_waiting.isEmpty())
                return;
            // Where it shows, so a shot of this state can be read at that place.
            std::vector<QQuickItem*> rings;
            collectShownRings(*m_window.contentItem(), rings);
            QQuickItem* shown = rings.empty() ? focused : rings.front();
            const QRectF r = shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
            say(QStringLiteral("ring: %1 at %2,%3,%4,%5")
                    .arg(describe(*focused))
                    .arg(r.left(), 0, 'f', 0)
                    .arg(r.top(), 0, 'f', 0)
                    .arg(r.right(), 0, 'f', 0)
                    .arg(r.bottom(), 0, 'f', 0));
        } else if (kind == QLatin1String("noring")) {
            std::vector<QQuickItem*> rings;
            collectShownRings(*m_window.contentItem(), rings);
            if (!rings.empty()) {
                m_waiting =
                    QStringLiteral("a focus ring shows by %1").arg(describe(*rings.front()->parentItem()));
                return;
            }
        } else if (kind == QLatin1String("gate")) {
            // gate:PATH says "gate: PATH" and holds the script until that file exists: the test
            // that runs the app does something (arms a backend fault) and then makes the file.
            static bool said = false;
            if (!std::exchange(said, true))
                say(QStringLiteral("gate: ") + argument);
            if (!QFile::exists(argument))
                return;
            said = false;
        } else if (kind == QLatin1String("text")) {
            if (!findVisibleText(argument))
                return;
        } else if (kind == QLatin1String("notext")) {
            if (findVisibleText(argument))
                return;
        } else if (kind == QLatin1String("taptext")) {
            QQuickItem* item = findVisibleText(argument);
            if (!item || !click(*item))
                return;
        } else if (kind == QLatin1String("visible")) {
            if (!findVisibleItem(argument))
                return;
        } else if (kind == QLatin1String("hidden")) {
            if (findVisibleItem(argument))
                return;
        } else if (kind == QLatin1String("key")) {
            const QKeySequence sequence = QKeySequence::fromString(argument);
            if (sequence.isEmpty()) {
                fail(QStringLiteral("unknown key"));
                return;
            }
            QTest::keyClick(&m_window, Qt::Key(sequence[0].key()), sequence[0].keyboardModifiers());
        } else if (kind == QLatin1String("click") || kind == QLatin1String("longpress")) {
            bool okX = false;
            bool okY = false;
            const QPoint at(argument.section(QLatin1Char(','), 0, 0).toInt(&okX),
                            argument.section(QLatin1Char(','), 1, 1).toInt(&okY));
            if (!okX || !okY) {
                fail(QStringLiteral("needs X,Y"));
                return;
            }
            QTest::mouseClick(&m_window, kind == QLatin1String("click") ? Qt::LeftButton : Qt::RightButton,
                              Qt::NoModifier, at);
        } else if (kind == QLatin1String("wheel")) {
            // wheel:X,Y,NOTCHES turns the mouse wheel over a point (positive zooms the map in).
            bool okX = false;
            bool okY = false;
            bool okN = false;
            const QPointF at(argument.section(QLatin1Char(','), 0, 0).toInt(&okX),
                             argument.section(QLatin1Char(','), 1, 1).toInt(&okY));
            const int notches = argument.section(QLatin1Char(','), 2, 2).toInt(&okN);
            if (!okX || !okY || !okN) {
                fail(QStringLiteral("needs X,Y,NOTCHES"));
                return;
            }
            QWheelEvent wheel(at, m_window.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            m_lastWheelAt = std::max<quint64>(m_lastWheelAt + 1, QDateTime::currentMSecsSinceEpoch());
            wheel.setTimestamp(m_lastWheelAt);
            QCoreApplication::sendEvent(&m_window, &wheel);
        } else if (kind == QLatin1String("type")) {
            // type:OBJECTNAME:TEXT clicks the field (the item, or the first text field it holds)
            // and types the text key by key once the field has the keyboard. A bar whose row is not
            // laid out yet holds a field of no size: a click on the bar would reach what lies under.
            QQuickItem* item = findVisibleItem(argument.section(QLatin1Char(':'), 0, 0));
            QQuickItem* field = item ? textFieldIn(*item) : nullptr;
            if (!field) {
                if (item)
                    m_waiting = QStringLiteral("%1 holds no text field to click yet").arg(describe(*item));
                return;
            }
            if (!click(*field))
                return;
            if (!field->hasActiveFocus()) {
                m_waiting = QStringLiteral("%1 did not take the keyboard").arg(describe(*field));
                return;
            }
            typeText(argument.section(QLatin1Char(':'), 1));
        } else if (kind == QLatin1String("reveal")) {
            // reveal:OBJECTNAME scrolls the rows and lists holding the visible item with that object
            // name until the item shows whole in them (a chip beyond the edge of the filter row).
            QQuickItem* item = findVisibleItem(argument);
            if (!item)
                return;
            for (QQuickItem* scroller = item->parentItem(); scroller; scroller = scroller->parentItem()) {
                if (!scroller->inherits("QQuickFlickable"))
                    continue;
                auto* content = scroller->property("contentItem").value<QQuickItem*>();
                if (!content)
                    continue;
                const QRectF at = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
                const auto reveal = [&](const char* position, const char* extent, qreal from, qreal to,
                                        qreal viewport) {
                    const qreal now = scroller->property(position).toReal();
                    const qreal last = std::max<qreal>(0, scroller->property(extent).toReal() - viewport);
                    qreal wanted = now;
                    if (to > now + viewport)
                        wanted = to - viewport;
                    if (from < wanted)
                        wanted = from;
                    scroller->setProperty(position, std::clamp<qreal>(wanted, 0, last));
                };
                reveal("contentX", "contentWidth", at.left(), at.right(), scroller->width());
                reveal("contentY", "contentHeight", at.top(), at.bottom(), scroller->height());
            }
        } else if (kind == QLatin1String("texts")) {
            // texts:OBJECTNAME waits until the visible item with that object name shows a text, then
            // prints every text shown in it, as a traveller reads them (not the model's numbers).
            QQuickItem* item = findVisibleItem(argument);
            if (!item)
                return;
            QStringList texts;
            std::vector<QQuickItem*> pending{item};
            while (!pending.empty()) {
                QQuickItem* shown = pending.back();
                pending.pop_back();
                if (!shown->isVisible() || shown->opacity() <= 0)
                    continue;
                const QVariant text = shown->property("text");
                if (text.typeId() == QMetaType::QString && !text.toString().trimmed().isEmpty())
                    texts.append(text.toString().simplified());
                const auto children = shown->childItems();
                pending.insert(pending.end(), children.rbegin(), children.rend());
            }
            if (texts.isEmpty())
                return;
            say(QStringLiteral("texts: ") + argument + QStringLiteral(": ") +
                texts.join(QStringLiteral(" | ")));
        } else if (kind == QLatin1String("keys")) {
            // keys:TEXT types the text key by key into whatever has the keyboard focus.
            typeText(argument);
        } else if (kind == QLatin1String("routes")) {
            // routes:N waits until the live map draws at least N route lines of a trip, and prints
            // "routes: " with their count.
            auto* host =
                qobject_cast<MapViewRepresentable*>(findVisibleItem(QStringLiteral("mapRepresentable")));
            if (!host || !host->mapView())
                return;
            const QStringList layers = host->mapView()->style().allLayerIdentifiers();
            const auto lines = std::count_if(layers.begin(), layers.end(), [](const QString& id) {
                return id.startsWith(QLatin1String("polyline"));
            });
            if (lines < argument.toInt())
                return;
            say(QStringLiteral("routes: %1").arg(lines));
        } else if (kind == QLatin1String("endpins")) {
            // endpins waits until the live map shows a trip's two end pins and prints "endpins: "
            // with the names their pictures are registered under, start first.
            auto* host =
                qobject_cast<MapViewRepresentable*>(findVisibleItem(QStringLiteral("mapRepresentable")));
            const map::PointAnnotationManager* manager =
                host && host->store() ? host->store()->journeyRouteAnnotationManager : nullptr;
            if (!manager || manager->annotations().size() != 2) {
                m_waiting = QStringLiteral("a trip's two end pins on the map");
                return;
            }
            QStringList names;
            for (const map::PointAnnotation& pin : manager->annotations())
                names.append(pin.imageName);
            say(QStringLiteral("endpins: ") + names.join(QLatin1Char(' ')));
        } else if (kind == QLatin1String("onmap")) {
            // onmap:trip or onmap:pins prints, once the map stands still, the open part of the map
            // and where the places lie on the window (see TestDriver.h).
            auto* host =
                qobject_cast<MapViewRepresentable*>(findVisibleItem(QStringLiteral("mapRepresentable")));
            if (!host || !host->store() || !host->mapView())
                return;
            const map::MapView& view = *host->mapView();
            const MapStore& store = *host->store();
            const auto onWindow = [&](const Coordinate& c) {
                return view.mapToScene(view.coordinateToPoint({c.latitude, c.longitude}));
            };
            std::vector<QPointF> pins;
            std::vector<QPointF> line;
            if (argument == QLatin1String("trip")) {
                if (const auto& ends = store.fromToCoordinates.get(); ends && ends->from && ends->to)
                    for (const auto& end : {ends->from, ends->to})
                        pins.push_back(onWindow({end->geometry().latitude, end->geometry().longitude}));
                for (const PolylineRoute& route :
                     store.polylineRoutes.get().value_or(std::vector<PolylineRoute>{}))
                    for (const Coordinate& c : route.coordinates)
                        line.push_back(onWindow(c));
            } else {
                for (const auto& pin : store.pinOnMapAnnotations.get())
                    pins.push_back(onWindow(pin->pointAnnotation.point));
            }
            if (pins.empty() || !stillSinceLastFrame(pins.front().toPoint())) {
                m_waiting = QStringLiteral("the map's places to stand still");
                return;
            }
            const QPointF topLeft = view.mapToScene(QPointF(host->cardColumnWidth(), 0));
            const QPointF bottomRight = view.mapToScene(QPointF(
                view.width(), host->cardColumnWidth() > 0 ? view.height() : host->availableTopSpace()));
            const auto points = [](const std::vector<QPointF>& list) {
                QStringList texts;
                for (const QPointF& p : list)
                    texts.append(QStringLiteral("%1,%2").arg(p.x(), 0, 'f', 1).arg(p.y(), 0, 'f', 1));
                return texts.join(QLatin1Char(' '));
            };
            // The map's round controls on the window (the legend button and locate-me).
            QStringList controls;
            findVisible([&](const QQuickItem& item) {
                if (item.objectName() == QLatin1String("legendStack") ||
                    item.objectName() == QLatin1String("locateMe")) {
                    const QRectF r = item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
                    controls.append(QStringLiteral("%1,%2,%3,%4")
                                        .arg(r.left(), 0, 'f', 1)
                                        .arg(r.top(), 0, 'f', 1)
                                        .arg(r.right(), 0, 'f', 1)
                                        .arg(r.bottom(), 0, 'f', 1));
                }
                return false;
            });
            say(QStringLiteral("onmap: %1: %2,%3,%4,%5 | %6 | %7 | %8")
                    .arg(argument)
                    .arg(topLeft.x())
                    .arg(topLeft.y())
                    .arg(bottomRight.x())
                    .arg(bottomRight.y())
                    .arg(points(pins), points(line), controls.join(QLatin1Char(' '))));
        } else if (kind == QLatin1String("marker") || kind == QLatin1String("tapmarker")) {
            // Once the map has its style and the place stands still on it. "marker" waits for what
            // the map's filter draws, so a shot shows it rather than an empty map; "tapmarker" then
            // taps it: a tap finds what the map draws where it lands, and the map decides it was a
            // tap only a moment later.
            // KIND:PREFIX keeps to the stops whose id starts with PREFIX.
            const QString markerKind = argument.section(QLatin1Char(':'), 0, 0);
            const MarkerTapState tap =
                kind == QLatin1String("tapmarker") ? markerTapState(markerKind) : MarkerTapState::tap;
            if (tap == MarkerTapState::waiting)
                return;
            if (tap == MarkerTapState::tap) {
                const auto point = markerPoint(markerKind, argument.section(QLatin1Char(':'), 1));
                if (!point || !markerStill(point->toPoint()))
                    return;
                if (kind == QLatin1String("tapmarker")) {
                    if (m_markerTap.taps > 0)
                        say(QStringLiteral("tapmarker: the %1 was not selected; tapped again")
                                .arg(markerKind));
                    QTest::mouseClick(&m_window, Qt::LeftButton, Qt::NoModifier, point->toPoint());
                    ++m_markerTap.taps;
                    m_markerTap.sinceTap.start();
                    return;
                }
            }
        } else if (kind == QLatin1String("webpage")) {
            // webpage:PATH shows a page of the backend ("/pages/terms") in the web sheet.
            const QUrl url = WebPages::pageUrl(argument);
            if (url.isEmpty()) {
                fail(QStringLiteral("needs a page path"));
                return;
            }
            WebPages::present(WebPageRequest{std::nullopt, url});
        } else if (kind == QLatin1String("webloaded")) {
            // Waits until the web sheet's page has finished loading (or found it cannot be drawn).
            QQuickItem* sheet = findVisibleItem(QStringLiteral("webView"));
            auto* state = sheet ? sheet->property("viewState").value<QObject*>() : nullptr;
            if (!state || state->property("isLoading").toBool())
                return;
        } else if (kind == QLatin1String("webaddress")) {
            // webaddress:TEXT waits until a shown web sheet's page address ends with TEXT.
            QQuickItem* sheet = findVisibleItem(QStringLiteral("webView"));
            auto* state = sheet ? sheet->property("viewState").value<QObject*>() : nullptr;
            if (!state || !state->property("url").toUrl().toString().endsWith(argument))
                return;
        } else if (kind == QLatin1String("drag")) {
            // drag:X,Y,DY drags vertically from (X,Y) by DY in small moves (a card between its positions).
            const QStringList parts = argument.split(QLatin1Char(','));
            if (parts.size() != 3) {
                fail(QStringLiteral("needs X,Y,DY"));
                return;
            }
            dragVertically(m_window, QPoint(parts[0].toInt(), parts[1].toInt()), parts[2].toInt());
        } else if (kind == QLatin1String("dragitem")) {
            // dragitem:OBJECTNAME,DY drags the visible item's centre vertically by DY once a press
            // there would reach it (a card's header, wherever its card settles).
            bool numeric = false;
            const int by = argument.section(QLatin1Char(','), 1).toInt(&numeric);
            if (!numeric) {
                fail(QStringLiteral("needs OBJECTNAME,DY"));
                return;
            }
            QQuickItem* item = findVisibleItem(argument.section(QLatin1Char(','), 0, 0));
            const auto at = item ? pressPoint(*item) : std::nullopt;
            if (!at)
                return;
            dragVertically(m_window, *at, by);
        } else if (kind == QLatin1String("signin")) {
            if (!signIn(argument))
                return;
        } else if (kind == QLatin1String("guide")) {
            // guide:LAT,LON,LAT,LON[,DIR] plans a cycling journey between two places and starts
            // guidance on it, as the trip details' Start does, once the step before has ended its
            // own; the step ends when this trip's guidance is on. With DIR it then writes a
            // screenshot at every new step and one of the arrival sheet, and ends when the trip is
            // over.
            const QStringList parts = argument.split(QLatin1Char(','));
            if (parts.size() < 4) {
                fail(QStringLiteral("needs LAT,LON,LAT,LON[,DIR]"));
                return;
            }
            const std::shared_ptr<TurnByTurnNavigationStore> guided =
                m_container.cardStore()->turnByTurnNavigationStore.get();
            if (m_guide.state == Guide::State::toPlan) {
                m_guide = Guide{};
                m_guide.state = Guide::State::planning;
                m_guide.earlier = guided;
                const Coordinate from{parts[0].toDouble(), parts[1].toDouble()};
                const Coordinate to{parts[2].toDouble(), parts[3].toDouble()};
                m_guide.planning = planCyclingTrip(
                    NetworkManager::sharedInstance(), from, to, SystemClock().now(),
                    QStringLiteral("Trip end"),
                    [this](const Result<std::shared_ptr<JourneyDetailItem>, QString>& trip) {
                        if (!trip.ok()) {
                            fail(trip.error());
                            return;
                        }
                        say(QStringLiteral("guide: %1 steps").arg(trip.value()->directions->size()));
                        m_guide.state = Guide::State::guiding;
                        // As the trip details do before Start: the breadcrumbs go to this route.
                        UserStore::sharedInstance().mainRouteId = trip.value()->routeId;
                        m_container.cardViewState()->presentTbTNavigation.send(trip.value());
                    });
                return;
            }
            if (m_guide.state == Guide::State::planning)
                return;
            // This step's trip, not the one on screen before it.
            const bool earlier =
                !m_guide.earlier.owner_before(guided) && !guided.owner_before(m_guide.earlier);
            TurnByTurnNavigationStore* store = earlier ? nullptr : guided.get();
            if (!store)
                return;
            if (parts.size() >= 5) {
                // A trip takes its time: the step fails only when no new step comes for two minutes.
                m_guard.setInterval(6 * stepAllowanceMs());
                const QString dir = parts[4];
                QQuickItem* host = findVisibleItem(QStringLiteral("guidanceMap"));
                auto* view =
                    host ? qobject_cast<map::MapView*>(host->property("mapView").value<QObject*>()) : nullptr;
                // No picture before the guidance map has its style and has drawn with it for a
                // moment (its data and the trip's lines arrive just after): it would show a bare map.
                if (!view || view->isStyleLoading() || view->style().allLayerIdentifiers().isEmpty())
                    return;
                if (!m_guide.mapReady.isValid())
                    m_guide.mapReady.start();
                if (m_guide.mapReady.elapsed() < 1500)
                    return;
                const auto shoot = [&](const QString& name) {
                    // The guidance map draws its streets and lines into tiles in the background;
                    // render them all now, so the moving map is complete in the picture.
                    view->renderStatic();
                    const QString path =
                        dir +
                        QStringLiteral("/%1-%2.png").arg(++m_guideShots, 3, 10, QLatin1Char('0')).arg(name);
                    if (m_window.grabWindow().save(path))
                        say(QStringLiteral("shot: ") + path);
                };
                const auto& current = store->userDirection.get();
                const QString step = QString::number(store->passedPoint.get()) + QLatin1Char(' ') +
                                     (current ? current->instruction : QString());
                if (!store->isFinished.get() && step != m_guide.lastStep) {
                    m_guide.lastStep = step;
                    m_guard.start();
                    shoot(QStringLiteral("step"));
                }
                if (!store->isFinished.get() || !findVisibleItem(QStringLiteral("tbtArrivedSheet")))
                    return;
                shoot(QStringLiteral("arrived"));
            }
            // The next guide step plans a trip of its own.
            m_guide = Guide{};
        } else if (kind == QLatin1String("appearance")) {
            // "system": the desktop's own look, followed as a traveller's session follows it.
            kit::Theme* theme = kit::Theme::shared();
            if (argument == QLatin1String("system")) {
                theme->setAppearanceOverride(QString());
                theme->followDesktopScheme(QDBusConnection::sessionBus());
            } else {
                theme->setAppearanceOverride(argument);
            }
        } else if (kind == QLatin1String("settle")) {
            // Entry animations of the views last at most 0.6 s; wait that long, once.
            m_steps.first() = QStringLiteral("wait");
            m_poll.stop();
            QTimer::singleShot(700, this, [this] {
                m_steps.removeFirst();
                m_poll.start();
            });
            return;
        } else if (kind == QLatin1String("wait")) {
            // wait:MS holds the script that long while the app runs on (polls, countdowns); the
            // bare step is settle's own pause.
            if (!argument.isEmpty()) {
                m_steps.first() = QStringLiteral("wait");
                m_poll.stop();
                m_guard.stop();
                QTimer::singleShot(std::max(0, argument.toInt()), this, [this] {
                    m_steps.removeFirst();
                    m_guard.start();
                    m_poll.start();
                });
            }
            return;
        } else if (kind == QLatin1String("shot")) {
            // No picture while a map on screen still waits for tiles: it would show names over
            // ground whose streets and lines are on their way.
            if (const QQuickItem* drawing = findVisible([](const QQuickItem& item) {
                    const auto* view = qobject_cast<const map::MapView*>(&item);
                    return view && !view->isDrawnWhole();
                })) {
                m_waiting = QStringLiteral("%1 to draw its tiles").arg(describe(*drawing));
                return;
            }
            const QImage image = grabAsSeen(m_window);
            if (image.isNull() || !image.save(argument)) {
                fail(QStringLiteral("could not write ") + argument);
                return;
            }
            say(QStringLiteral("shot: ") + argument);
            // ORVEL_SWEEP=1: every state the session shoots is swept too, after its picture.
            if (qEnvironmentVariableIntValue("ORVEL_SWEEP") > 0 &&
                !sweep(QFileInfo(argument).completeBaseName()))
                return;
        } else if (kind == QLatin1String("sweep")) {
            if (!sweep(argument.isEmpty() ? QStringLiteral("sweep") : argument))
                return;
        } else if (kind == QLatin1String("offline")) {
            // The network goes away as far as the app can tell: its no-network banner comes.
            ReachabilityService::sharedInstance().isNetworkAvailable = false;
        } else if (kind == QLatin1String("minimise")) {
            m_window.showMinimized();
        } else if (kind == QLatin1String("activate")) {
            // Without a window manager (Xvfb) nothing gives the window the focus: ask for it, as a
            // desktop does when the window shows.
            if (QGuiApplication::focusWindow() != &m_window) {
                m_window.requestActivate();
                return;
            }
        } else if (kind == QLatin1String("shown")) {
            if (!m_window.isVisible() || m_window.windowStates().testFlag(Qt::WindowMinimized))
                return;
        } else if (kind == QLatin1String("prop")) {
            // prop:OBJECTNAME:PATH prints "prop: OBJECTNAME:PATH: VALUE" for a property of the
            // visible item, or of an object it holds ("mapView.zoom").
            QObject* object = findVisibleItem(argument.section(QLatin1Char(':'), 0, 0));
            if (!object)
                return;
            const QStringList path = argument.section(QLatin1Char(':'), 1).split(QLatin1Char('.'));
            QVariant value;
            for (const QString& name : path) {
                value = object ? object->property(qPrintable(name)) : QVariant();
                object = value.value<QObject*>();
            }
            if (!value.isValid())
                return;
            say(QStringLiteral("prop: ") + argument + QStringLiteral(": ") + value.toString());
        } else if (kind == QLatin1String("geometry")) {
            // geometry:X,Y,W,H moves and resizes the window, as the window manager would.
            const QStringList parts = argument.split(QLatin1Char(','));
            if (parts.size() != 4) {
                fail(QStringLiteral("needs X,Y,W,H"));
                return;
            }
            m_window.setGeometry(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
        } else if (kind == QLatin1String("close")) {
            // Closes the window as its close button does: the app ends with the last window.
            m_steps.clear();
            QCloseEvent close;
            QCoreApplication::sendEvent(&m_window, &close);
            return;
        } else if (kind == QLatin1String("quit")) {
            m_steps.clear();
            QCoreApplication::exit(0);
            return;
        }
        m_steps.removeFirst();
        m_waiting.clear();
        m_guard.start(); // each step has its own allowance
    }
    m_poll.stop();
    m_guard.stop();
}

} // namespace orvel

#include "moc_TestDriver.cpp"
