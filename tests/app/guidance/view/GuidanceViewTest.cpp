#include "ColourDistance.h"
#include "GuidanceFixtures.h"
#include "QuickTestSetup.h"

#include "app/common/ApplicationState.h"
#include "app/common/DebugLog.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelConstants.h"
#include "app/kit/OrvelImages.h"
#include "app/kit/Theme.h"
#include "app/map/MapStyleImages.h"
#include "app/map/store/MapStoreFixtures.h"
#include "guidance/FeedbackReasonSubmissionViewStore.h"
#include "guidance/OrvelTbTViewRepresentable.h"
#include "guidance/TurnByTurnNavigationViewState.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/map/MapView.h"

#include <QAnimationDriver>
#include <QDir>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

Q_IMPORT_QML_PLUGIN(Orvel_KitPlugin)
Q_IMPORT_QML_PLUGIN(Orvel_MapPlugin)
Q_IMPORT_QML_PLUGIN(Orvel_AppMapPlugin)
Q_IMPORT_QML_PLUGIN(Orvel_PlannerPlugin)
Q_IMPORT_QML_PLUGIN(Orvel_GuidancePlugin)

using namespace orvel;
using namespace orvel::testing;

namespace {

// One view in an offscreen window of 430 x 900, its required properties set from `properties`.
struct ViewHost {
    ViewHost(const QByteArray& qml, const QVariantMap& properties, QSize size = QSize(430, 900)) {
        test::prepareQuickTestEngine(&engine);
        QQmlComponent component(&engine);
        component.setData(
            qml, QUrl::fromLocalFile(QDir::temp().filePath(QStringLiteral("guidance-view-test.qml"))));
        if (!component.isReady()) {
            error = component.errorString();
            return;
        }
        object.reset(component.createWithInitialProperties(properties));
        if (!object) {
            error = component.errorString();
            return;
        }
        item = qobject_cast<QQuickItem*>(object.get());
        window.resize(size);
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(size));
        window.show();
        settle();
    }
    void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // A frame places what changed: layouts are polished before a frame is drawn.
        (void)window.grabWindow();
        QCoreApplication::processEvents();
    }
    // By object name, through the visual tree (delegates of repeaters and lists included).
    QQuickItem* find(const char* name) const { return find(item, QString::fromLatin1(name)); }
    static QQuickItem* find(QQuickItem* from, const QString& name) {
        if (from->objectName() == name)
            return from;
        const auto children = from->childItems();
        for (QQuickItem* child : children) {
            if (QQuickItem* found = find(child, name))
                return found;
        }
        return nullptr;
    }
    // Waits for the reasons to finish sliding up (or down).
    bool reasonsSettled(bool up) {
        return QTest::qWaitFor([&] {
            QQuickItem* reasons = find("feedbackReasons");
            QQuickItem* sheet = find("endOfTripFeedbackView");
            return reasons && sheet && reasons->y() == (up ? 0.0 : sheet->height());
        });
    }
    QRectF sceneRect(const char* name) const {
        QQuickItem* found = find(name);
        return found ? found->mapRectToScene(QRectF(0, 0, found->width(), found->height())) : QRectF();
    }
    QString text(const char* name) const {
        QQuickItem* found = find(name);
        return found ? found->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
    void click(const char* name) {
        QQuickItem* target = find(name);
        ASSERT_TRUE(target) << name;
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
        settle();
    }
    // Writes the window in light and dark when screenshots are asked for.
    void shoot(const QString& name) {
        const QString dir = qEnvironmentVariable("ORVEL_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        for (const char* appearance : {"light", "dark"}) {
            kit::Theme::shared()->setAppearanceOverride(QString::fromLatin1(appearance));
            settle();
            window.grabWindow().save(dir + QStringLiteral("/guidance-%1-%2.png").arg(name, appearance));
        }
        kit::Theme::shared()->setAppearanceOverride(QStringLiteral("light"));
        settle();
    }

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> object;
    QQuickItem* item = nullptr;
    QString error;
};

const QByteArray kGuidanceScreen = R"(
import QtQuick
import Orvel.Guidance
TurnByTurnNavigationView {
    property bool ended: false
    property bool endedFinished: false
    onEndAction: isFinished => { ended = true; endedFinished = isFinished }
})";

// The guidance screen's inputs: the world's store and the view state.
QVariantMap screenInputs(GuidanceWorld& w, TurnByTurnNavigationViewState& viewState) {
    return {{"store", QVariant::fromValue(w.store.get())}, {"viewState", QVariant::fromValue(&viewState)}};
}

// The sheet over the window, its cards in a column `sheetWidth` wide (the whole window when 0), over a
// stand-in for the map that counts the wheel turns reaching it.
const QByteArray kFeedbackSheet = R"(
import QtQuick
import Orvel.Guidance
Item {
    id: host
    required property FeedbackReasonSubmissionViewStore feedbackStore
    property real sheetWidth: 0
    property int closes: 0
    property int mapWheels: 0
    MouseArea { anchors.fill: parent; onWheel: wheel => host.mapWheels++ }
    EndOfTripFeedbackView {
        anchors.fill: parent
        cardWidth: host.sheetWidth > 0 ? host.sheetWidth : host.width
        feedbackStore: host.feedbackStore
        onCloseTapped: host.closes++
    }
})";

} // namespace

TEST(GuidanceScreen, ShowsTheStepTheTripTextsAndEndsWithWhetherTheTripWasOver) {
    GuidanceWorld w;
    w.location.location.send(offset(kStart, -40, 0));
    w.start(straightTrip(kStart, 4, 300));
    TurnByTurnNavigationViewState viewState;
    ViewHost host(kGuidanceScreen, screenInputs(w, viewState));
    ASSERT_TRUE(host.item) << host.error.toStdString();
    EXPECT_EQ(host.text("tbtInstruction"), QStringLiteral("Step 0"));
    // The header: the time left alone, then number and unit joined, the separator and the clock.
    struct Header {
        const char* time;
        const char* distance;
        const char* unit;
        const char* arrival;
        const char* line;
    };
    for (const Header h :
         {Header{"12 min", "850", "m", "10:45am", "850m • 10:45am"},
          Header{"1 hr 5 min", "12.3", "km", "11:50pm", "12.3km • 11:50pm"}, Header{"", "", "", "", " • "}}) {
        w.store->remainTime = QString::fromUtf8(h.time);
        w.store->remainDistance = QString::fromUtf8(h.distance);
        w.store->remainDistanceLbl = QString::fromUtf8(h.unit);
        w.store->arrivalTime = QString::fromUtf8(h.arrival);
        host.settle();
        EXPECT_EQ(host.text("tbtRemainTime"), QString::fromUtf8(h.time)) << h.line;
        EXPECT_EQ(host.text("tbtRemainLine"), QString::fromUtf8(h.line)) << h.line;
    }
    w.store->remainTime = QStringLiteral("12 min");
    w.store->remainDistance = QStringLiteral("850");
    w.store->remainDistanceLbl = QStringLiteral("m");
    w.store->arrivalTime = QStringLiteral("10:45am");
    host.shoot("screen");

    for (double n = -40; n <= 250; n += 10)
        w.move(offset(kStart, n, 0));
    host.settle();
    EXPECT_EQ(host.text("tbtInstruction"), QStringLiteral("Step 1"));

    host.click("tbtSoundButton");
    EXPECT_FALSE(w.store->isPlaySoundOpen.get());

    // The waiting state shows while the counter is 1 (a request running), not at 2 or 0.
    const QString manoeuvreArt = host.find("tbtManoeuvre")->property("name").toString();
    struct Counter {
        int value;
        bool waiting;
    };
    for (const Counter c : {Counter{1, true}, Counter{2, false}, Counter{0, false}}) {
        w.store->reRouteAction.send(c.value);
        host.settle();
        EXPECT_EQ(host.text("tbtInstruction") == QStringLiteral("Step 1"), !c.waiting) << c.value;
        EXPECT_EQ(host.find("tbtDistance")->isVisible(), !c.waiting) << c.value;
        EXPECT_EQ(host.find("tbtManoeuvre")->property("name").toString() == manoeuvreArt, !c.waiting)
            << c.value;
        if (c.value == 1)
            host.shoot("rerouting");
    }

    // End sits at the right edge of the trip card, 16 in, 88 x 44.
    const QRectF end = host.sceneRect("tbtEndButton");
    EXPECT_EQ(end.right(), host.sceneRect("tbtBottomCard").right() - 16);
    EXPECT_EQ(end.size(), QSizeF(88, 44));
    host.click("tbtEndButton");
    EXPECT_TRUE(host.object->property("ended").toBool());
    EXPECT_FALSE(host.object->property("endedFinished").toBool());
}

TEST(GuidanceScreen, TheBannerDrawsTheArrowOfEveryManoeuvre) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 3, 100));
    TurnByTurnNavigationViewState viewState;
    ViewHost host(kGuidanceScreen, screenInputs(w, viewState));
    ASSERT_TRUE(host.item) << host.error.toStdString();
    // The action as the journey gives it, and the art of its arrow.
    const std::pair<const char*, const char*> arrows[] = {
        {"start", "icnStart"},
        {"slightly-left", "icnSlightlyLeft"},
        {"left", "icnLeft"},
        {"hard-left", "icnHardLeft"},
        {"uturn-left", "icnUturnLeft"},
        {"slightly-right", "icnSlightlyRight"},
        {"right", "icnRight"},
        {"hard-right", "icnHardRight"},
        {"uturn-right", "icnUturnRight"},
        {"continue", "icnContinue"},
        {"roundabout", "icnRoundAbout"},
        {"exit", "icnExit"},
        {"elevator", "icnElevator"},
        {"finish", "icnFinish"},
    };
    for (const auto& [wire, art] : arrows) {
        const auto action = directionActionFromRaw(QString::fromLatin1(wire));
        ASSERT_TRUE(action) << wire;
        Direction step = *w.store->userDirection.get();
        step.action = *action;
        w.store->userDirection = step;
        host.settle();
        QQuickItem* icon = host.find("tbtManoeuvre");
        EXPECT_EQ(icon->property("name").toString(), QString::fromLatin1(art)) << wire;
        EXPECT_EQ(icon->property("status").toInt(), 1 /* Image.Ready */) << wire;
    }
}

TEST(GuidanceScreen, TheDistanceLineShowsOnlyAheadAndNoStepShowsNoBannerContent) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 3, 100));
    TurnByTurnNavigationViewState viewState;
    ViewHost host(kGuidanceScreen, screenInputs(w, viewState));
    ASSERT_TRUE(host.item) << host.error.toStdString();
    // Ahead, the step's own distance text shows; at the step (where it would read "0 m") or
    // behind it, no line.
    const QString m = LocalizedString::lookup("unit_m");
    for (const auto& [metres, text] : std::vector<std::pair<double, QString>>{
             {120.0, "120 " + m}, {0.6, "1 " + m}, {0.4, QString()}, {0.0, QString()}, {-5.0, QString()}}) {
        Direction step = *w.store->userDirection.get();
        step.setDistanceForward(metres);
        w.store->userDirection = step;
        host.settle();
        EXPECT_EQ(host.find("tbtDistance")->isVisible(), !text.isEmpty()) << metres;
        EXPECT_EQ(host.find("tbtDistance")->property("text").toString(), text) << metres;
        // Below the instruction.
        if (!text.isEmpty()) {
            EXPECT_GT(host.find("tbtDistance")->mapToScene({0, 0}).y(),
                      host.find("tbtInstruction")->mapToScene({0, 0}).y());
        }
    }
    // One type size, 28, while the instruction fits; a longer one is drawn smaller (never below
    // half), on one line when that size suits it best, else on two. Whatever its size, the drawn
    // instruction sits level with the arrow.
    struct Instruction {
        const char* text;
        int lines;
        bool full;
    };
    // The middle of the rows of the instruction's box that hold its colour, in the drawn window.
    const auto inkMiddle = [&host](QQuickItem* text) {
        const QImage shot = host.window.grabWindow();
        const qreal ratio = shot.devicePixelRatio();
        const QRect box = host.sceneRect("tbtInstruction").toAlignedRect();
        const QColor ink = text->property("color").value<QColor>();
        int top = -1, bottom = -1;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor c = shot.pixelColor(QPoint(x, y) * ratio);
                if (test::colourDistance(c, ink) < 40) {
                    top = top < 0 ? y : top;
                    bottom = y;
                    break;
                }
            }
        }
        return top < 0 ? -1.0 : (top + bottom + 1) / 2.0;
    };
    for (const Instruction i :
         {Instruction{"Turn left", 1, true},
          Instruction{"Turn left onto Flinders Street and keep to the bike lane", 2, false},
          Instruction{"Head north on Eskdale Street", 1, false},
          Instruction{"Turn left onto Flinders Street, keep left at the fork and follow the bike lane "
                      "along the river",
                      2, false},
          Instruction{"Go right", 1, true}}) {
        Direction step = *w.store->userDirection.get();
        step.instruction = QString::fromLatin1(i.text);
        w.store->userDirection = step;
        host.settle();
        QQuickItem* instruction = host.find("tbtInstruction");
        const int size = instruction->property("fontInfo").value<QJSValue>().property("pixelSize").toInt();
        EXPECT_EQ(instruction->property("lineCount").toInt(), i.lines) << i.text;
        EXPECT_EQ(size == 28, i.full) << i.text << " " << size;
        EXPECT_GE(size, 14) << i.text;
        EXPECT_LE(instruction->height(), 60) << i.text;
        // Shrunk, the whole instruction shows: none is cut while a size down to 14 holds it.
        EXPECT_FALSE(instruction->property("truncated").toBool()) << i.text << " " << size;
        EXPECT_NEAR(inkMiddle(instruction), host.sceneRect("tbtManoeuvre").center().y(), 8) << i.text;
    }
    // The banner's lines keep 5 points between them and none below: one line of the distance is
    // one line high, as is the instruction under its 5 above.
    for (const char* name : {"tbtInstruction", "tbtDistance"}) {
        QQuickItem* text = host.find(name);
        EXPECT_EQ(text->property("lineSpacing").toReal(), 5) << name;
    }
    {
        Direction step = *w.store->userDirection.get();
        step.instruction = QStringLiteral("Go right");
        step.setDistanceForward(120);
        w.store->userDirection = step;
        host.settle();
        for (const char* name : {"tbtInstruction", "tbtDistance"}) {
            QQuickItem* text = host.find(name);
            const double h = QFontMetricsF(text->property("font").value<QFont>()).height();
            EXPECT_EQ(text->property("lineCount").toInt(), 1) << name;
            EXPECT_GE(text->height(), h + text->property("topPadding").toReal() - 0.01) << name;
            EXPECT_LE(text->height(), std::ceil(h) + text->property("topPadding").toReal() + 0.01) << name;
        }
        // Two lines of the instruction stand 2h + s under its 5 above, within the 60 (h the line
        // height of the size it is drawn at, s the 5 of spacing scaled with that size from 28): the
        // second line's ink starts h + s below the first's.
        step.instruction = QStringLiteral("Turn left onto Flinders Street and keep to the bike lane");
        w.store->userDirection = step;
        host.settle();
        QQuickItem* text = host.find("tbtInstruction");
        QFont drawn = text->property("font").value<QFont>();
        drawn.setPixelSize(text->property("fontInfo").value<QJSValue>().property("pixelSize").toInt());
        const double h = QFontMetricsF(drawn).height();
        const double spacing = 5.0 * drawn.pixelSize() / 28;
        ASSERT_EQ(text->property("lineCount").toInt(), 2);
        EXPECT_LE(5 + 2 * h + spacing, 60) << drawn.pixelSize();
        // Its second line starts 1h + s below its first, in the drawn window.
        const QImage shot = host.window.grabWindow();
        const qreal ratio = shot.devicePixelRatio();
        const QRectF box = host.sceneRect("tbtInstruction");
        const QColor ink = text->property("color").value<QColor>();
        std::vector<int> inkRows;
        for (int y = int(box.top()); y <= int(box.bottom()); ++y) {
            bool any = false;
            for (int x = int(box.left()); x <= int(box.right()) && !any; ++x)
                any = test::colourDistance(shot.pixelColor(QPointF(x * ratio, y * ratio).toPoint()), ink) < 60;
            if (any)
                inkRows.push_back(y);
        }
        ASSERT_FALSE(inkRows.empty());
        // The first row of ink after a blank run starts the second line's glyphs.
        int second = -1;
        for (std::size_t i = 1; i < inkRows.size() && second < 0; ++i)
            if (inkRows[i] > inkRows[i - 1] + 1)
                second = inkRows[i];
        ASSERT_GE(second, 0) << "two lines of ink";
        EXPECT_NEAR(second - inkRows.front(), h + spacing, 2.5) << drawn.pixelSize();
    }
    w.store->userDirection = std::nullopt;
    host.settle();
    EXPECT_FALSE(host.find("tbtBannerContent")->isVisible());
    EXPECT_TRUE(host.find("tbtTopBar")->isVisible());
}

TEST(GuidanceScreen, TheTripCardListsTheStepsAheadBetweenOriginAndDestination) {
    struct Case {
        int passed;
        int rows;
    };
    for (const Case c : {Case{0, 7}, Case{2, 4}, Case{5, 0}, Case{7, 0}}) {
        GuidanceWorld w;
        w.start(straightTrip(kStart, 5, 100));
        w.store->passedPoint = c.passed;
        const GuidanceStepRows& rows = *w.store->stepRows();
        ASSERT_EQ(rows.rowCount(), c.rows) << c.passed;
        if (c.rows == 0)
            continue;
        const auto row = [&rows](int i) {
            return rows.data(rows.index(i), GuidanceStepRows::RowRole).toMap();
        };
        EXPECT_EQ(row(0)["isFirst"].toBool(), c.passed == 0) << c.passed;
        EXPECT_TRUE(row(c.rows - 1)["isLast"].toBool()) << c.passed;
        const QVariantMap firstStep = row(c.passed == 0 ? 1 : 0);
        EXPECT_EQ(firstStep["title"].toString(), QStringLiteral("Step %1").arg(c.passed)) << c.passed;
    }
    // On screen: the list holds the rows, each a manoeuvre cell.
    GuidanceWorld w;
    w.start(straightTrip(kStart, 5, 100));
    TurnByTurnNavigationViewState viewState;
    ViewHost host(kGuidanceScreen, screenInputs(w, viewState));
    ASSERT_TRUE(host.item) << host.error.toStdString();
    EXPECT_EQ(host.find("tbtStepList")->property("count").toInt(), 7);
    w.store->passedPoint = 2;
    host.settle();
    EXPECT_EQ(host.find("tbtStepList")->property("count").toInt(), 4);
}

// Animation time that moves only when the test steps it, so a test sees an animation's frames
// whatever the machine's load.
class SteppedAnimationDriver : public QAnimationDriver {
public:
    SteppedAnimationDriver() { install(); }
    ~SteppedAnimationDriver() override { uninstall(); }
    qint64 elapsed() const override { return m_time; }
    void step(int milliseconds) {
        m_time += milliseconds;
        advance();
    }

private:
    qint64 m_time = 0;
};

// Where the top of the trip card is in the window.
double cardTop(const ViewHost& host) {
    return host.sceneRect("tbtBottomCard").top();
}

// Return on the grab bar moves the trip card between its two places: true once it rests at `at`.
bool moveCardTo(ViewHost& host, double at) {
    if (cardTop(host) == at)
        return true;
    host.find("tbtGrabBar")->forceActiveFocus();
    QTest::keyClick(&host.window, Qt::Key_Return);
    if (!QTest::qWaitFor([&] { return cardTop(host) == at; }))
        return false;
    host.settle();
    return true;
}

// The grab bar lies over the header, 16 below the card's top, and takes no room of its own: the
// texts and End stand 20 below the card's top, 16 in from its sides, the list below the 88-point
// row. So at rest, open and at rest again, in a narrow and a wide window.
TEST(GuidanceScreen, TheTripCardsGrabBarLiesOverItsHeaderWhoseTextsStandTwentyBelowTheTop) {
    for (const QSize size : {QSize(430, 900), QSize(1280, 800)}) {
        GuidanceWorld w;
        w.start(straightTrip(kStart, 5, 100));
        TurnByTurnNavigationViewState viewState;
        ViewHost host(kGuidanceScreen, screenInputs(w, viewState), size);
        ASSERT_TRUE(host.item) << host.error.toStdString();
        const double rest = cardTop(host);
        const double open = host.find("tbtTripCard")->property("openY").toDouble();
        for (const double at : {rest, open, rest}) {
            ASSERT_TRUE(moveCardTo(host, at)) << at;
            const QRectF card = host.sceneRect("tbtBottomCard");
            const QRectF grab = host.sceneRect("tbtGrabBar");
            const QRectF time = host.sceneRect("tbtRemainTime");
            const QRectF end = host.sceneRect("tbtEndButton");
            // The kit's bar: 5 high under its top padding of 16.
            EXPECT_NEAR(grab.top() - card.top(), 0, 0.5) << size.width() << " " << at;
            EXPECT_NEAR(grab.bottom() - card.top(), 16 + 5, 0.5) << size.width() << " " << at;
            EXPECT_NEAR(grab.center().x(), card.center().x(), 0.5) << size.width() << " " << at;
            EXPECT_NEAR(time.top() - card.top(), 20, 0.5) << size.width() << " " << at;
            EXPECT_NEAR(time.left() - card.left(), 16, 0.5) << size.width() << " " << at;
            EXPECT_NEAR(end.top() - card.top(), 20, 0.5) << size.width() << " " << at;
            EXPECT_NEAR(card.right() - end.right(), 16, 0.5) << size.width() << " " << at;
            EXPECT_GE(host.sceneRect("tbtStepList").top() - card.top(), 20 + 88 - 0.5)
                << size.width() << " " << at;
        }
    }
}

// The overlay column keeps 124 points free under the controls (the full-screen top space and 8;
// the window has no bottom safe area to take off): the sound button's foot stands 124 above the
// window's foot whether the card rests or is open, so at rest it stands clear of the card's top,
// which the header's height puts above the foot. In a narrow and a wide window, there and back.
TEST(GuidanceScreen, TheControlsStandOneHundredTwentyFourAboveTheWindowsFootInEachCardPosition) {
    for (const QSize size : {QSize(430, 900), QSize(1280, 800)}) {
        GuidanceWorld w;
        w.start(straightTrip(kStart, 5, 100));
        TurnByTurnNavigationViewState viewState;
        QVariantMap inputs = screenInputs(w, viewState);
        inputs.insert(QStringLiteral("cardWidth"), 430);
        ViewHost host(kGuidanceScreen, inputs, size);
        ASSERT_TRUE(host.item) << host.error.toStdString();
        QQuickItem* tripCard = host.find("tbtTripCard");
        const double rest = tripCard->property("restingY").toDouble();
        const double open = tripCard->property("openY").toDouble();
        for (const double at : {rest, open, rest}) {
            ASSERT_TRUE(moveCardTo(host, at)) << at;
            const std::string tag = std::to_string(size.width()) + (at == rest ? " at rest" : " open");
            const double foot = host.sceneRect("tbtSoundButton").bottom();
            EXPECT_NEAR(size.height() - foot, 124, 0.5) << tag;
            // At rest the header (its 88-point row under 20) shows, 16 below the controls.
            if (at == rest) {
                EXPECT_NEAR(cardTop(host) - foot, 124 - (20 + 88), 0.5) << tag;
            }
        }
    }
}

// The trip card casts its drop shadow 17 points beyond its edges and no farther: above its top
// across the card at rest (where the map lies above it; open, the instruction banner, drawn in the
// shadow's own colour, takes that space), and beside it in a wide window whose card column leaves
// the map to its right, in either look: what the card's own shadow adds (the header's hidden).
TEST(GuidanceScreen, TheTripCardsShadowReachesSeventeenPointsBeyondItsEdges) {
    for (const bool dark : {false, true}) {
        kit::Theme::shared()->setAppearanceOverride(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        for (const QSize size : {QSize(430, 900), QSize(1280, 800)}) {
            GuidanceWorld w;
            w.start(straightTrip(kStart, 5, 100));
            TurnByTurnNavigationViewState viewState;
            QVariantMap inputs = screenInputs(w, viewState);
            const int column = 430;
            inputs.insert(QStringLiteral("cardWidth"), column);
            ViewHost host(kGuidanceScreen, inputs, size);
            ASSERT_TRUE(host.item) << host.error.toStdString();
            QQuickItem* shadow = host.find("tbtBottomCardShadow");
            ASSERT_TRUE(shadow);
            host.find("tbtHeaderShadow")->setVisible(false);
            for (const bool open : {false, true}) {
                if (open) {
                    host.find("tbtGrabBar")->forceActiveFocus();
                    QTest::keyClick(&host.window, Qt::Key_Return);
                    const double openY = host.find("tbtTripCard")->property("openY").toDouble();
                    ASSERT_TRUE(QTest::qWaitFor([&] { return cardTop(host) == openY; }));
                    host.settle();
                }
                const QRectF card = host.sceneRect("tbtBottomCard");
                ASSERT_EQ(card.width(), column);
                const int top = qRound(card.top());
                const QImage with = host.window.grabWindow();
                shadow->setVisible(false);
                host.settle();
                const QImage without = host.window.grabWindow();
                shadow->setVisible(true);
                host.settle();
                const double scale = double(with.width()) / size.width();
                const auto tinted = [&](int x, int y) {
                    const QPoint at(qRound(x * scale), qRound(y * scale));
                    return with.pixel(at) != without.pixel(at);
                };
                const std::string tag = std::to_string(size.width()) + (open ? " open" : " at rest") +
                                        (dark ? " dark" : " light");
                for (const int x : {20, column / 2, column - 21}) {
                    EXPECT_TRUE(tinted(x, top - 1)) << tag << " x " << x;
                    if (!open) {
                        EXPECT_TRUE(tinted(x, top - 17)) << tag << " x " << x;
                        EXPECT_FALSE(tinted(x, top - 18)) << tag << " x " << x;
                    }
                }
                if (size.width() > column) {
                    const int y = top + 50;
                    EXPECT_TRUE(tinted(column, y)) << tag;
                    EXPECT_TRUE(tinted(column + 16, y)) << tag;
                    EXPECT_FALSE(tinted(column + 17, y)) << tag;
                }
            }
        }
    }
    kit::Theme::shared()->setAppearanceOverride(QStringLiteral("light"));
}

// The trip card eases between its positions: the grab bar's Return does not move it at once, it
// is between rest and open half way through, and there after 0.2 s; closed again, it comes back
// to rest the same way.
TEST(GuidanceScreen, TheTripCardEasesBetweenItsPositions) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 5, 100));
    TurnByTurnNavigationViewState viewState;
    ViewHost host(kGuidanceScreen, screenInputs(w, viewState));
    ASSERT_TRUE(host.item) << host.error.toStdString();
    QQuickItem* grab = host.find("tbtGrabBar");
    ASSERT_TRUE(grab);
    const double rest = cardTop(host);
    const double open = host.find("tbtTripCard")->property("openY").toDouble();
    ASSERT_LT(open, rest);
    SteppedAnimationDriver time;
    grab->forceActiveFocus();
    for (const double target : {open, rest}) {
        const double from = cardTop(host);
        QTest::keyClick(&host.window, Qt::Key_Return);
        EXPECT_EQ(cardTop(host), from) << "it does not jump to " << target;
        time.step(100);
        EXPECT_GT(cardTop(host), std::min(open, rest)) << "half way to " << target;
        EXPECT_LT(cardTop(host), std::max(open, rest)) << "half way to " << target;
        time.step(120);
        EXPECT_EQ(cardTop(host), target);
    }
}

// The focused grab bar opens and closes the card with Return, the keypad's Enter and Space alike,
// each twice over.
TEST(GuidanceScreen, TheGrabBarOpensAndClosesTheCardWithReturnEnterOrSpace) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 5, 100));
    TurnByTurnNavigationViewState viewState;
    ViewHost host(kGuidanceScreen, screenInputs(w, viewState));
    ASSERT_TRUE(host.item) << host.error.toStdString();
    const double rest = cardTop(host);
    const double open = host.find("tbtTripCard")->property("openY").toDouble();
    ASSERT_LT(open, rest);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        for (const double at : {open, rest, open, rest}) {
            host.find("tbtGrabBar")->forceActiveFocus();
            QTest::keyClick(&host.window, key);
            EXPECT_TRUE(QTest::qWaitFor([&] { return cardTop(host) == at; }))
                << QKeySequence(key).toString().toStdString() << " to " << at;
        }
    }
}

// The trip card goes where the journey card's rules send it (normal and minimised being one rest):
// a drag of 150 points or less springs back, a longer one moves it, and a release above the open
// card's line opens it whatever the distance. Dragged by the grab bar with the window's own mouse.
TEST(GuidanceScreen, TheTripCardSettlesByTheJourneyCardsRules) {
    struct Case {
        const char* name;
        int windowHeight;
        bool startsOpen;
        int dy; // the finger's travel, down positive
        bool endsOpen;
    };
    const Case cases[] = {
        {"140 up from rest springs back", 900, false, -140, false},
        {"200 up from rest opens", 900, false, -200, true},
        {"151 down from open goes to rest", 900, true, 151, false},
        {"140 down from open springs back", 900, true, 140, true},
        {"a short drag let go above the open line opens", 300, false, -100, true},
    };
    for (const Case& c : cases) {
        GuidanceWorld w;
        w.start(straightTrip(kStart, 5, 100));
        TurnByTurnNavigationViewState viewState;
        ViewHost host(kGuidanceScreen, screenInputs(w, viewState), QSize(430, c.windowHeight));
        ASSERT_TRUE(host.item) << host.error.toStdString();
        QQuickItem* tripCard = host.find("tbtTripCard");
        const double open = tripCard->property("openY").toDouble();
        const double rest = tripCard->property("restingY").toDouble();
        ASSERT_EQ(cardTop(host), rest) << c.name;
        if (c.startsOpen) {
            host.find("tbtGrabBar")->forceActiveFocus();
            QTest::keyClick(&host.window, Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([&] { return cardTop(host) == open; })) << c.name;
        }
        const QPoint from = host.sceneRect("tbtGrabBar").center().toPoint();
        QTest::mousePress(&host.window, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(&host.window, from + QPoint(0, c.dy * step / 10));
        QTest::mouseRelease(&host.window, Qt::LeftButton, {}, from + QPoint(0, c.dy));
        // In the low window the finger is let go above the open card's line after a short drag.
        EXPECT_EQ(from.y() + c.dy < open, c.windowHeight == 300) << c.name;
        const double target = c.endsOpen ? open : rest;
        EXPECT_TRUE(QTest::qWaitFor([&] { return cardTop(host) == target; }))
            << c.name << ": at " << cardTop(host) << ", expected " << target;
        EXPECT_EQ(tripCard->property("expanded").toBool(), c.endsOpen) << c.name;
    }
}

// Passed steps drop out of the open list: the rows left stand at once where they belong, with no
// frame of animation, and nothing of the passed rows is left on screen.
TEST(GuidanceScreen, PassedStepsDropOutOfTheListWithoutMotion) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 5, 100));
    TurnByTurnNavigationViewState viewState;
    ViewHost host(kGuidanceScreen, screenInputs(w, viewState));
    ASSERT_TRUE(host.item) << host.error.toStdString();
    host.find("tbtGrabBar")->forceActiveFocus();
    QTest::keyClick(&host.window, Qt::Key_Return);
    const double open = host.find("tbtTripCard")->property("openY").toDouble();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardTop(host) == open; }));
    QQuickItem* list = host.find("tbtStepList");
    auto* rows = list->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(rows);
    // Animation time stands still from here: whatever would slide stays where it starts.
    SteppedAnimationDriver time;
    for (const int passed : {1, 2, 4}) {
        w.store->passedPoint = passed;
        host.settle();
        const int count = list->property("count").toInt();
        ASSERT_EQ(count, 5 - passed + 1) << passed;
        double y = 0;
        for (int i = 0; i < count; ++i) {
            QQuickItem* row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, i));
            ASSERT_TRUE(row) << passed << " row " << i;
            EXPECT_EQ(row->y(), y) << passed << " row " << i;
            y += row->height();
        }
        int shown = 0;
        for (QQuickItem* child : rows->childItems()) {
            const bool cell = QByteArray(child->metaObject()->className()).startsWith("JourneyDirectionCell");
            shown += cell && child->isVisible() ? 1 : 0;
        }
        EXPECT_EQ(shown, count) << passed;
    }
}

TEST(GuidanceScreen, TheLocateButtonShowsOnlyWithAPositionAboveTheSoundButton) {
    test::MapStoreWorld world;
    GuidanceWorld w;
    w.start(straightTrip(kStart, 3, 100), world.cyclingStore());
    TurnByTurnNavigationViewState viewState;
    ViewHost host(kGuidanceScreen, screenInputs(w, viewState));
    ASSERT_TRUE(host.item) << host.error.toStdString();
    MapStore* maps = w.store->mapStore.get();
    ASSERT_TRUE(maps);
    maps->hasUserLocation = false;
    host.settle();
    EXPECT_FALSE(host.find("tbtLocateButton")->isVisible());
    const QSizeF soundOnly = maps->overlayControlsViewSize.get();
    maps->hasUserLocation = true;
    host.settle();
    QQuickItem* locate = host.find("tbtLocateButton");
    QQuickItem* sound = host.find("tbtSoundButton");
    EXPECT_TRUE(locate->isVisible());
    EXPECT_LT(locate->mapToScene({0, 0}).y(), sound->mapToScene({0, 0}).y());
    EXPECT_GT(maps->overlayControlsViewSize.get().height(), soundOnly.height());
    // The sound button swaps its art and its name with the switch.
    const QString onArt = host.find("tbtSoundButtonIcon")->property("name").toString();
    const QString onName = sound->property("accessibleName").toString();
    host.click("tbtSoundButton");
    EXPECT_FALSE(w.store->isPlaySoundOpen.get());
    EXPECT_NE(host.find("tbtSoundButtonIcon")->property("name").toString(), onArt);
    EXPECT_NE(sound->property("accessibleName").toString(), onName);
    EXPECT_FALSE(onName.isEmpty() || onName.contains(QStringLiteral("LOC_ERR")));

    // The locate icon is outlined exactly while the map does not face north (more than 1 degree
    // from it), whether or not the camera follows the traveller.
    auto* guidanceMap = qobject_cast<OrvelTbTViewRepresentable*>(host.find("guidanceMap"));
    ASSERT_TRUE(guidanceMap && guidanceMap->mapView());
    const QString filled = *kit::OrvelImages::member("Journey.locationIcon", false);
    const QString outlined = *kit::OrvelImages::member("Journey.locationIconOutline", false);
    const auto locateArt = [&] { return host.find("tbtLocateButtonIcon")->property("name").toString(); };
    const QPoint from(150, 420);
    QTest::mousePress(&host.window, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 8; ++step)
        QTest::mouseMove(&host.window, from + QPoint(0, 6 * step));
    QTest::mouseRelease(&host.window, Qt::LeftButton, {}, from + QPoint(0, 48));
    w.scheduler.runPending();
    host.settle();
    ASSERT_FALSE(guidanceMap->isTracking());
    struct Bearing {
        double degrees;
        bool north;
    };
    for (const Bearing b :
         {Bearing{1.5, false}, Bearing{0, true}, Bearing{359.5, false}, Bearing{1.0, true}}) {
        guidanceMap->mapView()->setBearing(b.degrees);
        w.scheduler.runPending();
        host.settle();
        EXPECT_EQ(maps->isMapOnNorth.get(), b.north) << b.degrees;
        EXPECT_EQ(locateArt(), b.north ? filled : outlined) << b.degrees;
    }
}

// The control discs cast the text colour at 0.22, 2 points down: a dark shadow under the light
// look and a light halo under the dark one, as drawn just below each disc.
TEST(GuidanceScreen, TheControlDiscsCastTheTextColoursShadowInEitherLook) {
    test::MapStoreWorld world;
    GuidanceWorld w;
    w.start(straightTrip(kStart, 3, 100), world.cyclingStore());
    w.store->mapStore.get()->hasUserLocation = true;
    TurnByTurnNavigationViewState viewState;
    ViewHost host(kGuidanceScreen, screenInputs(w, viewState));
    ASSERT_TRUE(host.item) << host.error.toStdString();
    for (const bool dark : {false, true}) {
        kit::Theme::shared()->setAppearanceOverride(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        host.settle();
        const QColor text = kit::Theme::shared()->color(QStringLiteral("appTextColor"));
        for (const char* disc : {"tbtLocateButton", "tbtSoundButton"}) {
            const QByteArray name = QByteArray(disc) + "Shadow";
            QQuickItem* shadow = host.find(name.constData());
            ASSERT_TRUE(shadow && host.find(disc)->isVisible()) << name.constData();
            const QColor colour = shadow->property("color").value<QColor>();
            EXPECT_EQ(colour.rgb(), text.rgb()) << name.constData() << dark;
            EXPECT_NEAR(colour.alphaF(), 0.22, 0.005) << name.constData() << dark;
            EXPECT_EQ(shadow->property("offsetY").toReal(), 2) << name.constData();
            // What it draws 2 points below the disc: lighter than the ground in the dark look,
            // darker in the light one.
            const QRectF at = host.sceneRect(disc);
            const QPoint below(qRound(at.center().x()), qRound(at.bottom() + 2));
            const int with = host.window.grabWindow().pixelColor(below).lightness();
            shadow->setVisible(false);
            host.settle();
            const int without = host.window.grabWindow().pixelColor(below).lightness();
            shadow->setVisible(true);
            host.settle();
            if (dark)
                EXPECT_GT(with, without) << name.constData();
            else
                EXPECT_LT(with, without) << name.constData();
        }
    }
    kit::Theme::shared()->setAppearanceOverride(QStringLiteral("light"));
}

TEST(GuidanceScreen, SpeechThatCannotBeHeardIsToldOnceBesideTheSoundButton) {
    GuidanceWorld w;
    w.speaker->audioError = QStringLiteral("no sound device");
    w.start(straightTrip(kStart, 3, 100));
    TurnByTurnNavigationViewState viewState;
    ViewHost host(kGuidanceScreen, screenInputs(w, viewState));
    ASSERT_TRUE(host.item) << host.error.toStdString();
    w.move(kStart);
    host.settle();
    ASSERT_TRUE(host.find("tbtSpeechNotice")->isVisible());
    const QString notice = host.text("tbtSpeechNoticeText");
    EXPECT_EQ(notice, LocalizedString::lookup("guidance_speech_unavailable"));
    EXPECT_FALSE(notice.contains(QStringLiteral("LOC_ERR")));
    // Beside the sound button, inside the window.
    const QRectF bubble = host.sceneRect("tbtSpeechNotice");
    EXPECT_LE(bubble.right(), host.sceneRect("tbtSoundButton").left());
    EXPECT_GE(bubble.left(), 0);
    host.shoot("speech-unavailable");
    host.click("tbtSpeechNotice");
    EXPECT_FALSE(host.find("tbtSpeechNotice")->isVisible());
    // Every later instruction fails the same way: nothing more is shown.
    for (double n = 6; n <= 120; n += 6)
        w.move(offset(kStart, n, 0));
    host.settle();
    EXPECT_FALSE(host.find("tbtSpeechNotice")->isVisible());
    EXPECT_GT(w.speaker->spoken.size(), 1u);

    // Left alone, the notice goes by itself after a few seconds.
    GuidanceWorld quiet;
    quiet.speaker->audioError = QStringLiteral("no sound device");
    quiet.start(straightTrip(kStart, 3, 100));
    ViewHost other(kGuidanceScreen, {{"store", QVariant::fromValue(quiet.store.get())},
                                     {"viewState", QVariant::fromValue(&viewState)}});
    ASSERT_TRUE(other.item) << other.error.toStdString();
    quiet.move(kStart);
    quiet.scheduler.advanceBy(TurnByTurnNavigationStore::kSpeechNoticeDuration -
                              std::chrono::milliseconds(100));
    other.settle();
    EXPECT_TRUE(other.find("tbtSpeechNotice")->isVisible());
    quiet.scheduler.advanceBy(std::chrono::milliseconds(100));
    other.settle();
    EXPECT_FALSE(other.find("tbtSpeechNotice")->isVisible());
}

TEST(GuidanceScreen, ArrivalSheetNamesTheDestinationAndDoneEndsTheFinishedTrip) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 3, 100));
    TurnByTurnNavigationViewState viewState;
    ViewHost host(kGuidanceScreen, screenInputs(w, viewState));
    ASSERT_TRUE(host.item) << host.error.toStdString();
    EXPECT_FALSE(host.find("tbtArrivedSheet")->isVisible());
    EXPECT_TRUE(host.find("tbtOverlays")->isVisible());
    w.controller->showArrivedViewWarning();
    viewState.showArrivedViewPresented = true;
    host.settle();
    // Exactly one of the two: the sheet replaces the overlays, and only while there is a journey.
    EXPECT_TRUE(host.find("tbtArrivedSheet")->isVisible());
    EXPECT_FALSE(host.find("tbtOverlays")->isVisible());
    const auto trip = w.store->journeyDetailItem.get();
    w.store->journeyDetailItem = nullptr;
    host.settle();
    EXPECT_FALSE(host.find("tbtArrivedSheet")->isVisible());
    EXPECT_TRUE(host.find("tbtOverlays")->isVisible());
    w.store->journeyDetailItem = trip;
    host.settle();
    EXPECT_TRUE(host.find("tbtArrivedSheet")->isVisible());
    EXPECT_EQ(host.text("tbtArrivedName"), QStringLiteral("Library"));
    EXPECT_EQ(host.text("tbtArrivedAddress"), QStringLiteral("1 Main St"));
    host.shoot("arrived");
    // The window's own Enter and Return press Done, as does Escape; then a click.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        host.object->setProperty("ended", false);
        host.object->setProperty("endedFinished", false);
        QTest::keyClick(&host.window, key);
        EXPECT_TRUE(host.object->property("ended").toBool()) << key;
        EXPECT_TRUE(host.object->property("endedFinished").toBool()) << key;
    }
    host.object->setProperty("ended", false);
    host.click("tbtArrivedDone");
    EXPECT_TRUE(host.object->property("ended").toBool());
    EXPECT_TRUE(host.object->property("endedFinished").toBool());
}

// The arrival sheet is a docked card: its top corners round, its bottom corners square on the
// window's foot, so nothing behind it shows there; in a narrow and a wide column, light and dark.
TEST(GuidanceScreen, TheArrivalSheetsBottomCornersAreSquareOnTheWindowsFoot) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 3, 100));
    for (const int width : {430, 700}) {
        for (const char* appearance : {"light", "dark"}) {
            SCOPED_TRACE(std::to_string(width) + appearance);
            kit::Theme::shared()->setAppearanceOverride(QString::fromLatin1(appearance));
            ViewHost host(R"(
import QtQuick
import Orvel.Guidance
Rectangle {
    required property TurnByTurnNavigationStore store
    color: "#ff0000"
    TurnByTurnNavigationArrivedView {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        store: parent.store
    }
})",
                          {{"store", QVariant::fromValue(w.store.get())}}, QSize(width, 900));
            ASSERT_TRUE(host.item) << host.error.toStdString();
            const QRectF sheet = host.sceneRect("tbtArrivedSheet");
            ASSERT_EQ(sheet.bottom(), 900);
            const QImage shot = host.window.grabWindow();
            const qreal ratio = shot.devicePixelRatio();
            const QColor surface = kit::Theme::shared()->colors()->value("appSystemBackground").value<QColor>();
            const auto at = [&](double x, double y) { return shot.pixelColor(QPointF(x * ratio, y * ratio).toPoint()); };
            // The very corner pixels: square at the foot, round (the red behind) at the top.
            EXPECT_LT(test::colourDistance(at(0, 899), surface), 8);
            EXPECT_LT(test::colourDistance(at(width - 1, 899), surface), 8);
            EXPECT_EQ(at(0, sheet.top()), QColor("#ff0000"));
            EXPECT_EQ(at(width - 1, sheet.top()), QColor("#ff0000"));
            EXPECT_LT(test::colourDistance(at(width / 2.0, sheet.top() + 1), surface), 8);
        }
    }
    kit::Theme::shared()->setAppearanceOverride(QStringLiteral("light"));
}

// The guidance controller tells of the arrival and the screen shows the sheet; true once it shows.
static bool showArrival(GuidanceWorld& w, TurnByTurnNavigationViewState& viewState, ViewHost& host) {
    w.controller->showArrivedViewWarning();
    viewState.showArrivedViewPresented = true;
    host.settle();
    return host.find("tbtArrivedSheet")->isVisible();
}

// The arrival sheet's gaps, top to bottom, with a place name and address long enough to be cut at
// two lines, short ones, and an address that only repeats the name: 20 above the sign, 10 to the
// title, 8 to the divider, 8 and 16 to the name, 4 to the address, 16, 8 and 16 to Done, and 16,
// 8 and 32 below it. Each text wraps with 5 points between its lines, at most two of them.
TEST(GuidanceScreen, TheArrivalSheetSpacesItsItemsAndCutsLongNamesAtTwoSpacedLines) {
    struct Case {
        const char* name;
        const char* address;
        int lines; // of the name and of the address
        bool addressShown;
    };
    const QString longName =
        QStringLiteral("The Northern Suburbs Regional Library and Community Learning Centre at Kestrel Hill, "
                       "Main Reading Room, Level Two");
    const QString longAddress = QStringLiteral(
        "Unit 14, Level 3, 1200 Great Northern Highway, corner of Kestrel Hill Road and the Old "
        "Ferry Lane, Kestrel Hill North");
    const Case cases[] = {
        {"long", "long", 2, true},
        {"Library", "1 Main St", 1, true},
        {"Library", "Library", 1, false},
    };
    for (const Case& c : cases) {
        const QString name =
            QLatin1String(c.name) == QLatin1String("long") ? longName : QString::fromUtf8(c.name);
        const QString address =
            QLatin1String(c.address) == QLatin1String("long") ? longAddress : QString::fromUtf8(c.address);
        SCOPED_TRACE(name.left(20).toStdString() + " / " + address.left(20).toStdString());
        GuidanceWorld w;
        auto trip = straightTrip(kStart, 3, 100);
        trip->toDestination = std::make_shared<DestinationResult>(
            QStringLiteral("d1"), trip->toDestination->geometry(), name, address, std::nullopt);
        w.start(trip);
        TurnByTurnNavigationViewState viewState;
        ViewHost host(kGuidanceScreen, screenInputs(w, viewState));
        ASSERT_TRUE(host.item) << host.error.toStdString();
        ASSERT_TRUE(showArrival(w, viewState, host));
        EXPECT_EQ(host.text("tbtArrivedName"), name);
        EXPECT_EQ(host.find("tbtArrivedAddress")->isVisible(), c.addressShown);

        // Each text: 5 points between its lines, at most two lines, the rest cut off.
        const auto lineHeight = [&](const char* text) {
            return QFontMetricsF(host.find(text)->property("font").value<QFont>()).height();
        };
        for (const char* text : {"tbtArrivedTitle", "tbtArrivedName", "tbtArrivedAddress"}) {
            QQuickItem* item = host.find(text);
            EXPECT_EQ(item->property("lineSpacing").toReal(), 5) << text;
            EXPECT_EQ(item->property("maximumLineCount").toInt(), 2) << text;
        }
        for (const char* text : {"tbtArrivedName", "tbtArrivedAddress"}) {
            if (!host.find(text)->isVisible())
                continue;
            QQuickItem* item = host.find(text);
            EXPECT_EQ(item->property("lineCount").toInt(), c.lines) << text;
            EXPECT_EQ(item->property("truncated").toBool(), c.lines == 2) << text;
            // One line is one line high; two have the spacing between them and none below. A
            // text's height is rounded up to a whole point.
            const double h = lineHeight(text);
            EXPECT_GE(item->height(), c.lines * h + (c.lines - 1) * 5 - 0.01) << text;
            EXPECT_LT(item->height(), c.lines * h + (c.lines - 1) * 5 + 1) << text;
        }

        const QRectF sheet = host.sceneRect("tbtArrivedSheet");
        const QRectF icon = host.sceneRect("tbtArrivedIcon");
        const QRectF title = host.sceneRect("tbtArrivedTitle");
        const QRectF divider = host.sceneRect("tbtArrivedDivider");
        const QRectF placeName = host.sceneRect("tbtArrivedName");
        const QRectF placeAddress = host.sceneRect("tbtArrivedAddress");
        const QRectF done = host.sceneRect("tbtArrivedDone");
        const QRectF lastText = c.addressShown ? placeAddress : placeName;
        struct Gap {
            const char* what;
            double measured;
            double expected;
        };
        std::vector<Gap> gaps = {
            {"above the sign", icon.top() - sheet.top(), 20},
            {"sign to title", title.top() - icon.bottom(), 10},
            {"title to divider", divider.top() - title.bottom(), 8},
            {"divider to name", placeName.top() - divider.bottom(), 8 + 16},
            {"place to Done", done.top() - lastText.bottom(), 16 + 8 + 16},
            {"below Done", sheet.bottom() - done.bottom(), 16 + 8 + 32},
            {"Done's side", done.left() - sheet.left(), 16},
            {"place column's side", host.sceneRect("tbtArrivedPlace").left() - sheet.left(), 16},
        };
        if (c.addressShown)
            gaps.push_back({"name to address", placeAddress.top() - placeName.bottom(), 4});
        // Layouts round their items' heights up to whole points: a gap may grow by less than one.
        for (const Gap& g : gaps) {
            EXPECT_GE(g.measured, g.expected - 0.01) << g.what;
            EXPECT_LT(g.measured, g.expected + 1) << g.what;
        }
        EXPECT_EQ(done.height(), 44);
        if (c.lines == 2)
            host.shoot("arrived-long-name");
    }
}

// The arrival sheet's texts stand in a centred column: a text's block is centred and its lines
// start at the block's leading edge, so a wrapped name whose second line is short starts both
// lines at one left edge. Read in the drawn window, for the name, the address and the title.
TEST(GuidanceScreen, TheArrivalSheetsWrappedTextsStartEachLineAtTheBlocksLeftEdge) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 3, 100));
    TurnByTurnNavigationViewState viewState;
    ViewHost host(kGuidanceScreen, screenInputs(w, viewState));
    ASSERT_TRUE(host.item) << host.error.toStdString();
    ASSERT_TRUE(showArrival(w, viewState, host));
    const QStringList words = QStringLiteral(
        "Northern Suburbs Regional Library and Community Learning Centre Hall of Kestrel Hill North")
                                  .split(QLatin1Char(' '));
    const QRectF sheet = host.sceneRect("tbtArrivedSheet");
    for (const char* name : {"tbtArrivedName", "tbtArrivedAddress", "tbtArrivedTitle"}) {
        SCOPED_TRACE(name);
        QQuickItem* text = host.find(name);
        // Words added one by one until the text wraps: its second line is then one short word.
        QString shown;
        for (const QString& word : words) {
            const QString next = shown.isEmpty() ? word : shown + QLatin1Char(' ') + word;
            text->setProperty("text", next);
            host.settle();
            shown = next;
            if (text->property("lineCount").toInt() == 2)
                break;
        }
        ASSERT_EQ(text->property("lineCount").toInt(), 2) << shown.toStdString();
        const QImage shot = host.window.grabWindow();
        const qreal ratio = shot.devicePixelRatio();
        const QRectF box = host.sceneRect(name);
        const QColor ink = text->property("color").value<QColor>();
        const double line = QFontMetricsF(text->property("font").value<QFont>()).height();
        // The left and right edges of the ink in one line's band of the text's box.
        const auto edges = [&](double top, double bottom) {
            int left = -1, right = -1;
            for (int x = int(sheet.left()); x < int(sheet.right()); ++x) {
                for (double y = top; y < bottom; y += 1) {
                    const QColor c = shot.pixelColor(QPointF(x * ratio, y * ratio).toPoint());
                    if (test::colourDistance(c, ink) < 60) {
                        left = left < 0 ? x : left;
                        right = x;
                        break;
                    }
                }
            }
            return std::pair{left, right};
        };
        const auto [firstLeft, firstRight] = edges(box.top() + 2, box.top() + line - 2);
        const auto [secondLeft, secondRight] = edges(box.top() + line + 5 + 2, box.bottom() - 2);
        ASSERT_GE(firstLeft, 0);
        ASSERT_GE(secondLeft, 0);
        EXPECT_LT(secondRight - secondLeft, (firstRight - firstLeft) / 2) << "the second line is short";
        // Both lines start at one edge (a glyph's side bearing apart), and the block is centred on
        // the sheet.
        EXPECT_NEAR(secondLeft, firstLeft, 3) << shown.toStdString();
        EXPECT_NEAR(firstLeft - sheet.left(), sheet.right() - 1 - firstRight, 4) << shown.toStdString();
    }
}

// A trip at kStart on a cycling map store, hosted by the guidance map item alone (it makes the
// trip's own controller).
struct MapHost {
    MapHost() {
        w.location.location.send(kStart);
        w.start(straightTrip(kStart, 3, 100), maps.cyclingStore());
        w.controller.reset();
    }
    // Shows the map item, in the dark look when asked; false when it could not be made.
    bool show(bool dark = false) {
        host = std::make_unique<ViewHost>(
            R"(
import QtQuick
import Orvel.Guidance
OrvelTbTViewRepresentable { })",
            QVariantMap{{"store", QVariant::fromValue(w.store.get())},
                        {"viewState", QVariant::fromValue(&viewState)},
                        {"darkAppearance", dark}});
        item = qobject_cast<OrvelTbTViewRepresentable*>(host->item);
        return item && item->controller() && item->mapView();
    }
    test::MapStoreWorld maps;
    GuidanceWorld w;
    TurnByTurnNavigationViewState viewState;
    std::unique_ptr<ViewHost> host;
    OrvelTbTViewRepresentable* item = nullptr;
};

// A trip started with no map store makes its own with the screen's factory: a cycling map with a
// parking window of its own, on which the guidance map makes its controller.
TEST(GuidanceMapHost, ATripGivenNoMapStoreMakesACyclingOneThatTheMapRunsOn) {
    test::MapStoreWorld maps;
    GuidanceWorld w;
    w.location.location.send(kStart);
    TurnByTurnNavigationStore::Services services = w.services();
    services.makeMapStore =
        guidanceMapStoreFactory(maps.data, maps.location, *maps.configuration, maps.favourites, maps.defaults,
                                maps.scheduler, maps.clock, QStringLiteral("orvel"));
    w.store = std::make_unique<TurnByTurnNavigationStore>(services, nullptr, straightTrip(kStart, 3, 100),
                                                          false, false);
    ASSERT_TRUE(w.store->mapStore);
    EXPECT_EQ(w.store->mapStore->mapType.get(), MapStoreType::cycling);
    EXPECT_NE(&w.store->mapStore->parkingTimeStore(), &maps.parkingTime);

    TurnByTurnNavigationViewState viewState;
    ViewHost host(R"(
import QtQuick
import Orvel.Guidance
OrvelTbTViewRepresentable { })",
                  QVariantMap{{"store", QVariant::fromValue(w.store.get())},
                              {"viewState", QVariant::fromValue(&viewState)}});
    auto* item = qobject_cast<OrvelTbTViewRepresentable*>(host.item);
    ASSERT_TRUE(item) << host.error.toStdString();
    EXPECT_TRUE(item->controller());
    EXPECT_TRUE(item->mapView());
}

TEST(GuidanceMapHost, AppliesEachRerouteOncePassesTheArrivalOnAndReturnsToTheForeground) {
    MapHost m;
    ASSERT_TRUE(m.show()) << m.host->error.toStdString();
    GuidanceWorld& w = m.w;
    TurnByTurnNavigationViewState& viewState = m.viewState;
    OrvelTbTViewRepresentable* item = m.item;
    // A visible window is an active app, focused or not.
    EXPECT_EQ(item->controller()->appState(), ApplicationStateMonitor::shared().state());
    EXPECT_EQ(ApplicationStateMonitor::shared().state(), ApplicationState::active);

    // Each replaced journey is applied once: the count starts over and the flag goes down.
    for (int round = 0; round < 2; ++round) {
        w.store->flatPassedPoint = 5;
        w.store->isReroute = true;
        w.scheduler.runPending();
        EXPECT_FALSE(w.store->isReroute.get()) << round;
        EXPECT_TRUE(w.store->isNeedUpdateAfterRerouting.get()) << round;
        EXPECT_EQ(w.store->flatPassedPoint.get(), 0) << round;
        w.store->isNeedUpdateAfterRerouting = false;
    }

    // The controller's arrival reaches the screen's flag, and each value is logged; a false one
    // changes nothing.
    int arrivals = 0;
    rx::AnyCancellable counting =
        viewState.showArrivedView.sink([&](bool value) { arrivals += value ? 1 : 0; });
    {
        ScopedPrintCapture log;
        viewState.showArrivedView.send(false);
        w.scheduler.runPending();
        EXPECT_FALSE(viewState.showArrivedViewPresented.get());
        item->controller()->showArrivedViewWarning();
        w.scheduler.runPending();
        EXPECT_TRUE(viewState.showArrivedViewPresented.get());
        EXPECT_EQ(arrivals, 1);
        const QStringList lines = log.lines();
        const QStringList received = lines.filter(QStringLiteral("showArrivedViewWarning received"));
        EXPECT_EQ(received, (QStringList{QStringLiteral("showArrivedViewWarning received false"),
                                         QStringLiteral("showArrivedViewWarning received true")}))
            << log.text().toStdString();
    }
    // Back in the foreground after the trip ended, the arrival is told again two seconds later.
    NotificationCenter::defaultCenter().post(QString(NotificationName::willEnterForegroundNotification));
    w.scheduler.runPending();
    w.scheduler.advanceBy(std::chrono::milliseconds(1900));
    EXPECT_EQ(arrivals, 1);
    w.scheduler.advanceBy(std::chrono::milliseconds(200));
    EXPECT_EQ(arrivals, 2);

    // The guidance screen's map and its controller going say so in the debug log.
    ScopedPrintCapture log;
    m.host.reset();
    EXPECT_TRUE(log.lines().contains(QStringLiteral("deinit TurnByTurnNavigationViewCooordinator")))
        << log.text().toStdString();
    EXPECT_TRUE(log.lines().contains(QStringLiteral("deinit OrvelTbTNavigationController")))
        << log.text().toStdString();
}

// How many pixels of the map item's own frame, within 8 points of `position`, are not `background`:
// what is drawn there.
int drawnAround(map::MapView& view, const Coordinate& position, const QColor& background) {
    const QImage frame = view.renderStatic();
    const double ratio = frame.width() / view.width();
    const QPointF at = view.coordinateToPoint(map::LatLng{position.latitude, position.longitude}) * ratio;
    int drawn = 0;
    const int reach = static_cast<int>(8 * ratio);
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const QPoint p = at.toPoint() + QPoint(dx, dy);
            if (frame.rect().contains(p) && frame.pixelColor(p).rgb() != background.rgb())
                ++drawn;
        }
    }
    return drawn;
}

TEST(GuidanceMapHost, TheTravellerStaysDrawnOnceWhileTheTravellerPansAndAfterLocateMe) {
    MapHost m;
    // Nothing else at the traveller's point: no route line under the marker.
    m.w.store->poylineRoutes = std::vector<PolylineRoute>{};
    ASSERT_TRUE(m.show()) << m.host->error.toStdString();
    GuidanceWorld& w = m.w;
    ViewHost& host = *m.host;
    OrvelTbTViewRepresentable* item = m.item;
    map::MapView& view = *item->mapView();
    view.loadStyleJson(R"({"version":8,"sources":{},"layers":[
        {"id":"background","type":"background","paint":{"background-color":"#ffffff"}}]})");
    map::Location fix;
    fix.coordinate = map::LatLng{kStart.latitude, kStart.longitude};
    view.location().locationProviderDidUpdateLocations({fix});
    w.scheduler.advanceBy(std::chrono::seconds(3));
    host.settle();
    ASSERT_TRUE(view.style().layerExists(OrvelTbTNavigationController::kMarkerId));

    const QColor background(Qt::white);
    struct Drawn {
        bool marker;
        bool puck;
    };
    const auto drawn = [&] {
        const auto visible = view.style().layerVisibility(OrvelTbTNavigationController::kMarkerId);
        return Drawn{visible.ok() && visible.value(),
                     view.location().options().puckType == map::PuckType::Puck2D};
    };
    // Following: our turning marker, drawn, and no second sign of the traveller.
    EXPECT_TRUE(item->isTracking());
    EXPECT_TRUE(drawn().marker);
    EXPECT_FALSE(drawn().puck);
    EXPECT_GT(drawnAround(view, kStart, background), 20);
    // The marker is the catalogue's art.
    ASSERT_TRUE(view.style().imageExists(OrvelTbTNavigationController::kMarkerImage));

    // The traveller drags the map away: following stops, and the traveller is still drawn, once.
    const QPoint from(215, 450);
    QTest::mousePress(&host.window, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(&host.window, from + QPoint(6 * step, 4 * step));
    QTest::mouseRelease(&host.window, Qt::LeftButton, {}, from + QPoint(60, 40));
    w.scheduler.advanceBy(std::chrono::seconds(1));
    host.settle();
    EXPECT_FALSE(item->isTracking());
    EXPECT_FALSE(drawn().marker);
    EXPECT_TRUE(drawn().puck);
    EXPECT_GT(drawnAround(view, kStart, background), 20);
    host.shoot("panned");

    // Locate me: following again with the turning marker alone.
    item->recenter();
    w.scheduler.advanceBy(std::chrono::seconds(1));
    host.settle();
    EXPECT_TRUE(item->isTracking());
    EXPECT_TRUE(drawn().marker);
    EXPECT_FALSE(drawn().puck);
    EXPECT_GT(drawnAround(view, kStart, background), 20);
}

// How many of `art`'s solid pixels there are, and how many of them `frame` shows in their colour
// within a pixel of their place, the art standing with the middle of its bottom edge on
// `bottomCentre`, as a pin anchored at its tip is drawn. Without `besides` a solid pixel is an
// opaque one among neighbours of its own colour (no edge blended into what lies below); with
// `besides`, an art of the same size, it is an opaque one where the two arts differ.
struct ArtShown {
    int solid = 0;
    int shown = 0;
};
ArtShown artShownAt(const QImage& frame, const QPointF& bottomCentre, const QImage& art,
                    const QImage* besides = nullptr) {
    using test::colourDistance;
    const QPoint origin = (bottomCentre - QPointF(art.width() / 2.0, art.height())).toPoint();
    const auto near = [](const QColor& a, const QColor& b, int tolerance) {
        return a.alpha() == 255 && b.alpha() == 255 && colourDistance(a, b) < tolerance;
    };
    ArtShown result;
    for (int y = 1; y + 1 < art.height(); ++y) {
        for (int x = 1; x + 1 < art.width(); ++x) {
            const QColor colour = art.pixelColor(x, y);
            bool solid = colour.alpha() == 255;
            if (besides)
                solid = solid && !near(besides->pixelColor(x, y), colour, 60);
            bool found = false;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (!besides)
                        solid = solid && near(art.pixelColor(x + dx, y + dy), colour, 30);
                    const QPoint at = origin + QPoint(x + dx, y + dy);
                    found = found || (frame.rect().contains(at) && near(frame.pixelColor(at), colour, 40));
                }
            }
            if (!solid)
                continue;
            ++result.solid;
            result.shown += found ? 1 : 0;
        }
    }
    return result;
}

// A guided trip to a starred stop ends at that stop's starred pin, as the trip's details draw it,
// for every kind of stop, in either look: what the guidance map draws at the trip's end is the
// catalogue's art of the selected starred stop, not a plain round dot nor the stop's pin without
// its star.
TEST(GuidanceMapHost, ATripToAFavouriteStopEndsAtThatStopsStarredPinInEitherLook) {
    for (const bool dark : {false, true}) {
        for (const PointOfInterestType type : allPointOfInterestTypes()) {
            const std::string what = toRaw(type).toStdString() + (dark ? " dark" : " light");
            MapHost m;
            // The trip's end is a starred stop of this kind; nothing else is drawn near it.
            const auto& trip = m.w.store->journeyDetailItem.get();
            ASSERT_TRUE(trip && trip->toDestination) << what;
            PointOfInterest stop;
            stop.id = trip->toDestination->id();
            stop.type = type;
            m.maps.favourites.favouritePOIItems = std::vector<PointOfInterest>{stop};
            m.w.store->poylineRoutes = std::vector<PolylineRoute>{};
            ASSERT_TRUE(m.show(dark)) << what << ": " << m.host->error.toStdString();
            map::MapView& view = *m.item->mapView();
            view.loadStyleJson(QStringLiteral(R"({"version":8,"sources":{},"layers":[
                {"id":"background","type":"background","paint":{"background-color":"%1"}}]})")
                                   .arg(dark ? QStringLiteral("#000000") : QStringLiteral("#ffffff"))
                                   .toUtf8());
            const QString image = toRaw(type) + QStringLiteral("_selected_favourited");
            ASSERT_TRUE(QTest::qWaitFor([&] {
                m.w.scheduler.advanceBy(std::chrono::milliseconds(100));
                return view.style().imageExists(image);
            })) << what;
            m.host->settle();

            QImage frame = view.renderStatic();
            if (frame.width() != qRound(view.width()))
                frame = frame.scaled(qRound(view.width()), qRound(view.height()), Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
            const Geometry end = trip->toDestination->geometry();
            const QPointF tip = view.coordinateToPoint(map::LatLng{end.latitude, end.longitude});
            const auto art = [&](bool favourited) {
                return mapPinImage(PointOfInterestAnnotation::pinAsset(type, true, favourited), dark);
            };
            const QImage starred = art(true);
            const QImage plain = art(false);
            const ArtShown pin = artShownAt(frame, tip, starred);
            ASSERT_GT(pin.solid, 100) << what;
            EXPECT_GT(pin.shown, pin.solid * 9 / 10) << what << ": " << pin.shown << " of " << pin.solid;
            // The star: where the starred pin differs from the plain one.
            ASSERT_EQ(starred.size(), plain.size()) << what;
            const ArtShown star = artShownAt(frame, tip, starred, &plain);
            ASSERT_GT(star.solid, 10) << what;
            EXPECT_GT(star.shown, star.solid * 9 / 10)
                << what << ": the star, " << star.shown << " of " << star.solid;
        }
    }
}

namespace {

// The warnings and errors of QML (a binding's or a script's, from any .qml file) logged while it
// lives; every other message goes on to the handler before it.
class QmlWarningLog {
public:
    QmlWarningLog() {
        s_lines.clear();
        s_previous = qInstallMessageHandler(&QmlWarningLog::handle);
    }
    ~QmlWarningLog() { qInstallMessageHandler(s_previous); }
    QStringList lines() const { return s_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        const QLatin1String category(context.category ? context.category : "");
        const bool fromQml =
            QLatin1String(context.file ? context.file : "").endsWith(QLatin1String(".qml")) ||
            text.contains(QLatin1String(".qml:")) || category == QLatin1String("qml") ||
            category == QLatin1String("js") || category.startsWith(QLatin1String("qt.qml"));
        if (type != QtDebugMsg && type != QtInfoMsg && fromQml)
            s_lines.append(text);
        if (s_previous)
            s_previous(type, context, text);
    }
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

// The guidance screen, and after its end the rating sheet, as the map screen shows them.
const QByteArray kGuidedRide = R"(
import QtQuick
import Orvel.Guidance
Item {
    id: host
    required property TurnByTurnNavigationStore store
    required property TurnByTurnNavigationViewState viewState
    required property FeedbackReasonSubmissionViewStore feedbackStore
    property bool rating: false
    property int closes: 0
    Loader {
        anchors.fill: parent
        active: !host.rating
        sourceComponent: TurnByTurnNavigationView {
            store: host.store
            viewState: host.viewState
            onEndAction: isFinished => host.rating = true
        }
    }
    Loader {
        anchors.fill: parent
        active: host.rating
        sourceComponent: EndOfTripFeedbackView {
            feedbackStore: host.feedbackStore
            onCloseTapped: { host.closes++; host.rating = false; }
        }
    }
})";

} // namespace

// A whole guided ride, twice in one process: the start, the steps passing by with the step list
// open, a reroute, the arrival, the rating with a reason and its text, and the thank-you. QML says
// nothing about it: no warning, no error.
TEST(GuidedRide, RunsFromStartToTheThankYouTwiceWithoutAQmlWarning) {
    QmlWarningLog log;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        GuidanceWorld w;
        w.location.location.send(offset(kStart, -20, 0));
        w.start(straightTrip(kStart, 5, 100));
        FakeFeedback backend;
        FeedbackReasonSubmissionViewStore feedback({{"UNSAFE", "Felt unsafe"}, {"OTHER", "Something else"}},
                                                   &backend);
        TurnByTurnNavigationViewState viewState;
        ViewHost host(kGuidedRide, {{"store", QVariant::fromValue(w.store.get())},
                                    {"viewState", QVariant::fromValue(&viewState)},
                                    {"feedbackStore", QVariant::fromValue(&feedback)}});
        ASSERT_TRUE(host.item) << host.error.toStdString();
        // The step list open while the steps go by.
        host.find("tbtGrabBar")->forceActiveFocus();
        QTest::keyClick(&host.window, Qt::Key_Return);
        for (double n = -20; n <= 250; n += 10) {
            w.move(offset(kStart, n, 0));
            host.settle();
        }
        ASSERT_GT(w.store->passedPoint.get(), 0);
        // Off the route: the planner's new journey is taken from where the rider is.
        const Coordinate off = offset(kStart, 250, 60);
        w.location.location.send(off);
        w.store->reRouteAction.send(1);
        host.settle();
        ASSERT_EQ(w.journeys.requests.size(), 1u);
        JourneyRoutes answer;
        answer.journeys = {journeyOf(JourneyTransportType::cycle, QStringLiteral("cycle-2"), off)};
        w.journeys.requests[0].answer.send(answer);
        w.journeys.requests[0].answer.complete(rx::Completion<AnyError>::finished());
        w.scheduler.runPending();
        host.settle();
        EXPECT_EQ(w.store->journeyDetailItem.get()->routeId, QStringLiteral("cycle-2"));
        for (double n = 0; n <= 200; n += 10) {
            w.move(offset(off, n, 0));
            host.settle();
        }
        // Arrived: the screen's flag brings the arrival sheet.
        viewState.showArrivedViewPresented = true;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            w.scheduler.runPending();
            host.settle();
            QQuickItem* sheet = host.find("tbtArrivedSheet");
            return sheet && sheet->isVisible();
        }));
        host.click("tbtArrivedDone");
        ASSERT_TRUE(host.object->property("rating").toBool());
        host.click("feedbackBad");
        ASSERT_TRUE(host.reasonsSettled(true));
        host.click("feedbackReason1");
        host.click("feedbackOtherText");
        for (const char letter : std::string("the bridge was closed"))
            QTest::keyClick(&host.window, letter);
        host.settle();
        host.click("feedbackSubmit");
        ASSERT_EQ(backend.calls.size(), 1u);
        EXPECT_EQ(backend.calls[0].comment, QStringLiteral("the bridge was closed"));
        backend.calls[0].answer.complete(rx::Completion<AnyError>::finished());
        host.settle();
        ASSERT_TRUE(host.find("feedbackThankyouBadge")->isVisible());
        host.click("feedbackCloseButton");
        EXPECT_EQ(host.object->property("closes").toInt(), 1);
    }
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
}

TEST(FeedbackSheet, TheRatingCardDimsTheWholeWindowAndPerfectThanksOnlyAfterTheBackendAccepted) {
    FakeFeedback backend;
    FeedbackReasonSubmissionViewStore store({{"UNSAFE", "Felt unsafe"}, {"OTHER", "Something else"}},
                                            &backend);
    // A wide window: the sheet keeps the 480-point card column, the dimming covers everything.
    ViewHost host(kFeedbackSheet, {{"feedbackStore", QVariant::fromValue(&store)}, {"sheetWidth", 480}},
                  QSize(1280, 800));
    ASSERT_TRUE(host.item) << host.error.toStdString();
    const QRectF window(0, 0, 1280, 800);
    EXPECT_TRUE(host.sceneRect("feedbackOverlay").contains(window));
    EXPECT_EQ(host.find("feedbackOverlay")->property("color").value<QColor>(),
              kit::Theme::shared()->color("TurnByTurn.Feedback.backgroundOverlay"));
    const QRectF card = host.sceneRect("feedbackRating");
    EXPECT_EQ(card.width(), 480);
    EXPECT_EQ(card.bottom(), 800);
    // The kit's rating art in 57-point discs.
    const std::pair<const char*, const char*> ratings[] = {{"feedbackBadBadge", "bad_ic"},
                                                           {"feedbackFineBadge", "fine_ic"},
                                                           {"feedbackPerfectBadge", "perfect_ic"}};
    for (const auto& [badge, art] : ratings) {
        EXPECT_EQ(host.sceneRect(badge).size(), QSizeF(57, 57)) << badge;
        EXPECT_EQ(host.find(badge)->property("radius").toDouble(), 28.5) << badge;
        EXPECT_EQ(host.find((std::string(badge) + "Art").c_str())->property("name").toString(),
                  QString::fromLatin1(art))
            << badge;
    }
    host.shoot("rating");

    host.click("feedbackPerfect");
    ASSERT_EQ(backend.calls.size(), 1u);
    EXPECT_EQ(backend.calls[0].score, 10);
    EXPECT_FALSE(host.find("feedbackThankyouBadge")->isVisible());
    backend.calls[0].answer.send(QByteArray());
    backend.calls[0].answer.complete(rx::Completion<AnyError>::finished());
    host.settle();
    // The thank-you at once, without a slide: the badge, the texts centred, no list or Submit.
    EXPECT_EQ(host.find("feedbackReasons")->y(), 0);
    EXPECT_TRUE(host.find("feedbackThankyouBadge")->isVisible());
    EXPECT_EQ(host.sceneRect("feedbackThankyouBadge").size(), QSizeF(115, 115));
    EXPECT_EQ(host.find("feedbackThankyouBadgeArt")->property("name").toString(),
              QStringLiteral("thankyou_ic"));
    EXPECT_EQ(host.text("feedbackTitle"), LocalizedString::lookup("end_of_trip_thankyou_title"));
    EXPECT_FALSE(host.find("feedbackReasonList")->isVisible());
    EXPECT_FALSE(host.find("feedbackSubmit")->isVisible());
    host.shoot("thankyou");
    host.click("feedbackCloseButton");
    EXPECT_EQ(host.object->property("closes").toInt(), 1);
}

TEST(FeedbackSheet, AFailedSendSaysSoInTheAppsWordsAndOffersAnotherTry) {
    struct Case {
        const char* name;
        bool perfect;
        AnyError failure;
        const char* key;
    };
    const Case cases[] = {
        {"perfect offline", true,
         AnyError(net::UrlError(net::UrlError::Kind::notConnectedToInternet, QStringLiteral("offline"))),
         "error_no_network_detected_heading"},
        {"reasons refused", false,
         AnyError(APIError::statusCodeError(
             {400, QStringLiteral("Bad Request"), QStringLiteral("code is unknown")})),
         "error_generic_message"},
    };
    for (const Case& c : cases) {
        FakeFeedback backend;
        FeedbackReasonSubmissionViewStore store({{"UNSAFE", "Felt unsafe"}, {"OTHER", "Something else"}},
                                                &backend);
        ViewHost host(kFeedbackSheet, {{"feedbackStore", QVariant::fromValue(&store)}});
        ASSERT_TRUE(host.item) << host.error.toStdString();
        if (!c.perfect) {
            host.click("feedbackBad");
            ASSERT_TRUE(host.reasonsSettled(true)) << c.name;
            // The catch-all reason with its text: the box opens under the list.
            host.click("feedbackReason1");
            host.find("feedbackOtherText")->setProperty("text", QStringLiteral("the bridge was closed"));
            host.settle();
        }
        host.click(c.perfect ? "feedbackPerfect" : "feedbackSubmit");
        ASSERT_EQ(backend.calls.size(), 1u) << c.name;
        backend.calls[0].answer.complete(rx::Completion<AnyError>::failed(c.failure));
        host.settle();
        const char* errorLine = c.perfect ? "feedbackError" : "feedbackSubmitError";
        const char* retry = c.perfect ? "feedbackRetry" : "feedbackSubmit";
        EXPECT_TRUE(host.find(errorLine)->isVisible()) << c.name;
        EXPECT_EQ(host.text(errorLine), LocalizedString::lookup(QString::fromLatin1(c.key))) << c.name;
        EXPECT_FALSE(host.find("feedbackThankyouBadge")->isVisible()) << c.name;
        // The button to send again reads a word, never a string key, and sends the same again.
        const QString again = host.text(retry);
        EXPECT_TRUE(host.find(retry)->isVisible()) << c.name;
        EXPECT_FALSE(again.isEmpty() || again.contains(QStringLiteral("shared_retry")) ||
                     again.contains(QStringLiteral("LOC_ERR")))
            << again.toStdString();
        host.shoot(c.perfect ? "rating-error" : "reasons-error");
        host.click(retry);
        ASSERT_EQ(backend.calls.size(), 2u) << c.name;
        EXPECT_EQ(backend.calls[1].score, backend.calls[0].score) << c.name;
        EXPECT_EQ(backend.calls[1].code, backend.calls[0].code) << c.name;
        backend.calls[1].answer.complete(rx::Completion<AnyError>::finished());
        host.settle();
        EXPECT_TRUE(host.find("feedbackThankyouBadge")->isVisible()) << c.name;
        // The thank-you panel is as tall as what it shows: under the message its 70, the default
        // spacing and the 32 of the gap, no room kept for the failure, the text box and Submit it hid.
        EXPECT_NEAR(host.sceneRect("feedbackReasonsPanel").bottom() -
                        host.sceneRect("feedbackMessage").bottom(),
                    70 + 8 + 32, 1)
            << c.name;
    }
}

TEST(FeedbackSheet, BadOpensTheReasonsAndSubmitSendsTheChosenOneWithItsText) {
    FakeFeedback backend;
    FeedbackReasonSubmissionViewStore store({{"UNSAFE", "Felt unsafe"}, {"OTHER", "Something else"}},
                                            &backend);
    ViewHost host(kFeedbackSheet, {{"feedbackStore", QVariant::fromValue(&store)}});
    ASSERT_TRUE(host.item) << host.error.toStdString();
    host.click("feedbackBad");
    EXPECT_EQ(store.feedbackScore.get(), FeedbackScore::bad);
    EXPECT_TRUE(host.find("feedbackReasonList")->isVisible());
    ASSERT_TRUE(host.reasonsSettled(true));
    // The list is 54 points a reason; each tick sits at the leading side, filled only when chosen.
    EXPECT_EQ(host.find("feedbackReasonList")->height(), 2 * 54);
    EXPECT_LT(host.sceneRect("feedbackTick0").left(), host.sceneRect("feedbackReason0").left() + 52);
    host.click("feedbackReason1");
    EXPECT_EQ(store.reasonID.get(), QStringLiteral("OTHER"));
    EXPECT_EQ(host.find("feedbackTick1")->property("color").value<QColor>(),
              kit::Theme::shared()->colors()->value("appTextColor").value<QColor>());
    EXPECT_EQ(host.find("feedbackTick0")->property("color").value<QColor>().alpha(), 0);
    // The catch-all reason without text: Submit is drawn faint, never disabled; in the text colour,
    // with its label in the background colour.
    const auto submitColours = [&] {
        QQuickItem* submit = host.find("feedbackSubmit");
        return std::pair{submit->property("color").value<QColor>(),
                         submit->property("textColor").value<QColor>()};
    };
    const QColor text = kit::Theme::shared()->colors()->value("appTextColor").value<QColor>();
    EXPECT_TRUE(host.find("feedbackSubmit")->isEnabled());
    EXPECT_NEAR(submitColours().first.alphaF(), 0.3, 0.01);
    EXPECT_NEAR(submitColours().second.alphaF(), 0.3, 0.01);
    EXPECT_EQ(submitColours().first.rgb(), text.rgb());
    EXPECT_TRUE(host.find("feedbackOtherPlaceholder")->isVisible());
    host.find("feedbackOtherText")->setProperty("text", QStringLiteral("dark underpass"));
    host.settle();
    EXPECT_FALSE(host.find("feedbackOtherPlaceholder")->isVisible());
    EXPECT_EQ(submitColours().first, text);
    EXPECT_EQ(submitColours().second.alphaF(), 1.0);
    host.shoot("reasons");
    host.click("feedbackSubmit");
    ASSERT_EQ(backend.calls.size(), 1u);
    EXPECT_EQ(backend.calls[0].score, 0);
    EXPECT_EQ(backend.calls[0].code, QStringLiteral("OTHER"));
    EXPECT_EQ(backend.calls[0].comment, QStringLiteral("dark underpass"));
}

// The reason list is 54 points a reason; descriptions that need more make it scroll, and then its
// scroll indicator shows (none while every row fits). Read with short and with long descriptions.
TEST(FeedbackSheet, AReasonListThatOverflowsShowsItsScrollIndicator) {
    const QString longText = QStringLiteral(
        "The route took me along a busy arterial road with trucks, no bike lane and parked cars "
        "opening their doors into the traffic");
    struct Case {
        const char* name;
        bool overflows;
    };
    for (const Case c : {Case{"short", false}, Case{"long", true}}) {
        SCOPED_TRACE(c.name);
        FakeFeedback backend;
        std::vector<FeedbackReasonCode> reasons;
        for (const char* code : {"A", "B", "C"})
            reasons.push_back({QString::fromLatin1(code),
                               c.overflows ? longText : QStringLiteral("Reason %1").arg(QLatin1String(code))});
        FeedbackReasonSubmissionViewStore store(reasons, &backend);
        ViewHost host(kFeedbackSheet, {{"feedbackStore", QVariant::fromValue(&store)}});
        ASSERT_TRUE(host.item) << host.error.toStdString();
        host.click("feedbackBad");
        ASSERT_TRUE(host.reasonsSettled(true));
        QQuickItem* list = host.find("feedbackReasonList");
        EXPECT_EQ(list->height(), 3 * 54);
        EXPECT_EQ(list->property("contentHeight").toDouble() > list->height(), c.overflows);
        QQuickItem* indicator = host.find("feedbackReasonScrollBar");
        ASSERT_NE(indicator, nullptr) << "the list has no scroll indicator";
        EXPECT_EQ(indicator->isVisible(), c.overflows);
        if (c.overflows) {
            EXPECT_GT(indicator->height(), list->height() / 2) << "the indicator runs along the list";
        }
    }
}

TEST(FeedbackSheet, AReasonCardTallerThanTheWindowScrollsToSubmitAndNoWheelReachesTheMap) {
    FakeFeedback backend;
    std::vector<FeedbackReasonCode> reasons;
    for (const char* r :
         {"Too slow", "Felt unsafe", "Too many hills", "Roadworks", "Wrong turn", "Busy roads",
          "Poor surface", "No bike parking", "Lights too long", "Something else"})
        reasons.push_back({QString::fromLatin1(r).toUpper().replace(' ', '_'), QString::fromLatin1(r)});
    FeedbackReasonSubmissionViewStore store(reasons, &backend);
    ViewHost host(kFeedbackSheet, {{"feedbackStore", QVariant::fromValue(&store)}});
    ASSERT_TRUE(host.item) << host.error.toStdString();
    host.click("feedbackFine");
    ASSERT_TRUE(host.reasonsSettled(true));
    // No cap: every reason has its 54 points.
    EXPECT_EQ(host.find("feedbackReasonList")->height(), 10 * 54);
    store.updateFocusReasonId(QStringLiteral("SOMETHING_ELSE"));
    host.find("feedbackOtherText")->setProperty("text", QStringLiteral("the bridge was closed"));
    host.settle();
    // The panel keeps to the window and scrolls: wheel turns over it move it, never the map.
    const QRectF panel = host.sceneRect("feedbackReasonsPanel");
    EXPECT_LE(panel.bottom(), 900);
    EXPECT_GE(panel.top(), 0);
    const QPointF over = panel.center();
    // The box and Submit come into sight as the box opens.
    EXPECT_LE(host.sceneRect("feedbackSubmit").bottom(), 900);
    EXPECT_GT(host.find("feedbackReasonsScroll")->property("contentY").toDouble(), 0);
    // Wheel turns over the panel and over the dimmed map above it stay with the sheet.
    for (const QPointF at : {over, QPointF(215, 10)}) {
        QWheelEvent wheel(at, host.window.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&host.window, &wheel);
        host.settle();
    }
    EXPECT_EQ(host.object->property("mapWheels").toInt(), 0);
    host.shoot("reasons-scrolled");
    host.click("feedbackSubmit");
    ASSERT_EQ(backend.calls.size(), 1u);
    EXPECT_EQ(backend.calls[0].comment, QStringLiteral("the bridge was closed"));
}

// The close button runs its action while the field being typed in still holds the keyboard, and
// only then takes the keyboard away.
TEST(FeedbackSheet, TheCloseButtonRunsItsActionThenDismissesTheKeyboard) {
    ViewHost host(R"(
import QtQuick
import Orvel.Guidance
Item {
    id: host
    property int closes: 0
    property bool typingAtClose: false
    TextInput { id: field; objectName: "typedField"; width: 200; height: 30 }
    FeedbackCloseButton {
        objectName: "feedbackCloseButton"
        y: 100
        onClicked: { host.closes++; host.typingAtClose = field.activeFocus; }
    }
})",
                  {});
    ASSERT_TRUE(host.item) << host.error.toStdString();
    for (int round = 1; round <= 2; ++round) {
        host.find("typedField")->forceActiveFocus();
        ASSERT_TRUE(host.find("typedField")->hasActiveFocus());
        host.click("feedbackCloseButton");
        EXPECT_EQ(host.object->property("closes").toInt(), round);
        EXPECT_TRUE(host.object->property("typingAtClose").toBool()) << "the action runs first";
        EXPECT_FALSE(host.find("typedField")->hasActiveFocus()) << "then the keyboard goes";
    }
}

TEST(FeedbackSheet, CloseInTheReasonsSkipsBackToTheRatingAndSubmitSendsWithNoReason) {
    FakeFeedback backend;
    FeedbackReasonSubmissionViewStore store({{"UNSAFE", "Felt unsafe"}, {"OTHER", "Something else"}},
                                            &backend);
    ViewHost host(kFeedbackSheet, {{"feedbackStore", QVariant::fromValue(&store)}});
    ASSERT_TRUE(host.item) << host.error.toStdString();
    host.click("feedbackBad");
    ASSERT_TRUE(host.reasonsSettled(true));
    ASSERT_TRUE(host.find("feedbackReasonList")->isVisible());
    host.click("feedbackCloseButton");
    ASSERT_TRUE(host.reasonsSettled(false));
    EXPECT_FALSE(host.find("feedbackReasonList")->isVisible());
    EXPECT_TRUE(host.find("feedbackRating")->isVisible());
    EXPECT_EQ(host.object->property("closes").toInt(), 0);

    host.click("feedbackFine");
    ASSERT_TRUE(host.reasonsSettled(true));
    ASSERT_TRUE(host.find("feedbackReasonList")->isVisible());
    EXPECT_EQ(store.feedbackScore.get(), FeedbackScore::fine);
    // Nothing chosen yet: Submit still sends, the rating with an empty reason.
    EXPECT_TRUE(host.find("feedbackSubmit")->isEnabled());
    host.click("feedbackSubmit");
    ASSERT_EQ(backend.calls.size(), 1u);
    EXPECT_EQ(backend.calls[0].score, 5);
    EXPECT_EQ(backend.calls[0].code, QString());
    EXPECT_EQ(backend.calls[0].comment, QString());
    backend.calls[0].answer.complete(rx::Completion<AnyError>::finished());
    host.settle();
    ASSERT_TRUE(host.find("feedbackThankyouBadge")->isVisible());
    // After the thanks, close ends the whole sheet.
    host.click("feedbackCloseButton");
    EXPECT_EQ(host.object->property("closes").toInt(), 1);
}

// The comment box, typed into with the window's own keys, in a wide and a smaller window: it shows
// the comment the store holds as it appears; the first typed letter stands where the placeholder
// stood; the box keeps its 76 points as the text grows past its third line, and the line with the
// cursor stays whole in the box's sight, also when the cursor goes back to the start.
TEST(FeedbackSheet, TheCommentBoxShowsTheStoredTextAndKeepsTheTypedLineInSight) {
    const QString typed = QStringLiteral(
        "The bridge on the route was closed so we went round by the river where the path was dark "
        "and narrow and then we came back up the hill past the school and the shops to the station");
    for (const QSize size : {QSize(1280, 800), QSize(1000, 650)}) {
        SCOPED_TRACE(size.width());
        FakeFeedback backend;
        FeedbackReasonSubmissionViewStore store({{"UNSAFE", "Felt unsafe"}, {"OTHER", "Something else"}},
                                                &backend);
        ViewHost host(kFeedbackSheet,
                      {{"feedbackStore", QVariant::fromValue(&store)}, {"sheetWidth", 430}}, size);
        ASSERT_TRUE(host.item) << host.error.toStdString();
        host.click("feedbackBad");
        ASSERT_TRUE(host.reasonsSettled(true));
        QQuickItem* field = host.find("feedbackOtherText");
        ASSERT_TRUE(field);

        // A comment the store already holds shows as the box appears.
        store.updateOrderReasonText(QStringLiteral("kept from before"));
        host.click("feedbackReason1");
        EXPECT_EQ(field->property("text").toString(), QStringLiteral("kept from before"));
        EXPECT_FALSE(host.find("feedbackOtherPlaceholder")->isVisible());

        // Emptied with the keys, the placeholder is back; the first letter typed stands where it stood.
        host.click("feedbackOtherBox");
        ASSERT_TRUE(field->hasActiveFocus());
        QTest::keyClick(&host.window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&host.window, Qt::Key_Backspace);
        host.settle();
        ASSERT_EQ(store.otherText.get(), QString());
        QQuickItem* placeholder = host.find("feedbackOtherPlaceholder");
        ASSERT_TRUE(placeholder->isVisible());
        const QPointF placeholderAt = placeholder->mapToScene(
            {placeholder->property("leftPadding").toReal(), placeholder->property("topPadding").toReal()});
        QTest::keyClick(&host.window, typed.at(0).toLatin1());
        host.settle();
        QRectF first;
        QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, first), Q_ARG(int, 0));
        const QPointF firstAt = field->mapToScene(first.topLeft());
        EXPECT_NEAR(firstAt.x(), placeholderAt.x(), 0.5);
        EXPECT_NEAR(firstAt.y(), placeholderAt.y(), 0.5);

        // The rest, a key at a time: the box keeps its height and the cursor's line stays in sight.
        const QRectF box = host.sceneRect("feedbackOtherBox");
        const QRectF view = host.sceneRect("feedbackOtherScroll");
        EXPECT_EQ(box.height(), 76);
        const auto cursorLine = [&] {
            const QRectF cursor = field->property("cursorRectangle").toRectF();
            return field->mapRectToScene(cursor);
        };
        int linesSeen = 0;
        for (const QChar letter : typed.mid(1)) {
            QTest::keyClick(&host.window, letter.toLatin1());
            host.settle();
            const QRectF line = cursorLine();
            ASSERT_GE(line.top(), view.top() - 0.5) << store.otherText.get().size();
            ASSERT_LE(line.bottom(), view.bottom() + 0.5) << store.otherText.get().size();
            linesSeen = std::max(linesSeen, field->property("lineCount").toInt());
        }
        EXPECT_EQ(store.otherText.get(), typed);
        EXPECT_GE(linesSeen, 5) << "the text runs well past the box's third line";
        EXPECT_EQ(host.sceneRect("feedbackOtherBox"), box) << "the box keeps its place and height";
        host.shoot("comment-scrolled");
        // Back to the start with the keys: the first line comes back into sight.
        QTest::keyClick(&host.window, Qt::Key_Home, Qt::ControlModifier);
        host.settle();
        EXPECT_EQ(field->property("cursorPosition").toInt(), 0);
        EXPECT_GE(cursorLine().top(), view.top() - 0.5);
        EXPECT_LE(cursorLine().bottom(), view.bottom() + 0.5);

        host.click("feedbackSubmit");
        ASSERT_EQ(backend.calls.size(), 1u);
        EXPECT_EQ(backend.calls[0].comment, typed);
    }
}

// The feedback's texts put their spacing between their lines only: n lines of a text stand n line
// heights of its type and n - 1 spacings high, one line one line height.
TEST(FeedbackSheet, ItsTextsSpaceTheirLinesOnlyBetweenThem) {
    FakeFeedback backend;
    FeedbackReasonSubmissionViewStore store({{"UNSAFE", "Felt unsafe"}, {"OTHER", "Something else"}},
                                            &backend);
    ViewHost host(kFeedbackSheet, {{"feedbackStore", QVariant::fromValue(&store)}});
    ASSERT_TRUE(host.item) << host.error.toStdString();
    host.click("feedbackBad");
    ASSERT_TRUE(host.reasonsSettled(true));
    host.click("feedbackReason1");
    const QString longText = QStringLiteral(
        "A text long enough to wrap onto more than one line in any of the sheet's columns, and on");
    struct Spaced {
        const char* name;
        double spacing;
        QString wrapped; // two lines or more at the text's own size
    };
    for (const Spaced& t : {Spaced{"feedbackRatingTitle", 6, QStringLiteral("How did the trip go for you?")},
                            Spaced{"feedbackRatingMessage", 7, longText}, Spaced{"feedbackBadLabel", 5, {}},
                            Spaced{"feedbackTitle", 9, longText}, Spaced{"feedbackMessage", 7, longText},
                            Spaced{"feedbackReasonText0", 5, longText},
                            Spaced{"feedbackOtherPlaceholder", 3, longText}}) {
        SCOPED_TRACE(t.name);
        QQuickItem* text = host.find(t.name);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->property("lineSpacing").toReal(), t.spacing);
        const double h = QFontMetricsF(text->property("font").value<QFont>()).height();
        for (const QString& shown : {QStringLiteral("Go"), t.wrapped}) {
            if (shown.isEmpty())
                continue;
            text->setProperty("text", shown);
            host.settle();
            const int lines = text->property("lineCount").toInt();
            EXPECT_EQ(lines > 1, shown != QStringLiteral("Go")) << lines;
            EXPECT_EQ(QFontInfo(text->property("font").value<QFont>()).pixelSize(),
                      text->property("fontInfo").value<QJSValue>().property("pixelSize").toInt())
                << "drawn at its own size";
            // A layout gives its items whole points.
            EXPECT_GE(text->height(), lines * h + (lines - 1) * t.spacing - 0.01) << lines;
            EXPECT_LE(text->height(), std::ceil(lines * h + (lines - 1) * t.spacing) + 0.01) << lines;
        }
    }
    // A title too long for two lines at 33 is drawn smaller, down to 17, on two lines, not cut.
    QQuickItem* title = host.find("feedbackRatingTitle");
    title->setProperty("text", QStringLiteral("How did your trip to the Royal Exhibition Building go?"));
    host.settle();
    const int size = title->property("fontInfo").value<QJSValue>().property("pixelSize").toInt();
    EXPECT_LT(size, 33);
    EXPECT_GE(size, 17);
    EXPECT_EQ(title->property("lineCount").toInt(), 2);
    EXPECT_FALSE(title->property("truncated").toBool()) << size;
}
