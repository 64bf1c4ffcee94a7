#include "GuidanceFixtures.h"
#include "QuickTestSetup.h"

#include "app/common/ApplicationState.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelConstants.h"
#include "app/kit/Theme.h"
#include "app/map/store/MapStoreFixtures.h"
#include "guidance/FeedbackReasonSubmissionViewStore.h"
#include "guidance/OrvelTbTViewRepresentable.h"
#include "guidance/TurnByTurnNavigationViewState.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/map/MapView.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Orvel_KitPlugin)
Q_IMPORT_QML_PLUGIN(Orvel_MapPlugin)
Q_IMPORT_QML_PLUGIN(Orvel_AppMapPlugin)
Q_IMPORT_QML_PLUGIN(Orvel_PlannerPlugin)
Q_IMPORT_QML_PLUGIN(Orvel_GuidancePlugin)

using namespace orvel;
using namespace orvel::testing;

namespace {

const Coordinate kStart{-37.8, 144.96, 10, 5};

// One view in an offscreen window of 430 x 900, its required properties set from `properties`.
struct ViewHost {
    ViewHost(const QByteArray& qml, const QVariantMap& properties) {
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
        window.resize(430, 900);
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(430, 900));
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

const QByteArray kFeedbackSheet = R"(
import QtQuick
import Orvel.Guidance
EndOfTripFeedbackView {
    property int closes: 0
    onCloseTapped: closes++
})";

} // namespace

TEST(GuidanceScreen, ShowsTheStepTheTripTextsAndEndsWithWhetherTheTripWasOver) {
    GuidanceWorld w;
    w.location.location.send(offset(kStart, -40, 0));
    w.start(straightTrip(kStart, 4, 300));
    TurnByTurnNavigationViewState viewState;
    ViewHost host(kGuidanceScreen, {{"store", QVariant::fromValue(w.store.get())},
                                    {"viewState", QVariant::fromValue(&viewState)}});
    ASSERT_TRUE(host.item) << host.error.toStdString();
    EXPECT_EQ(host.text("tbtInstruction"), QStringLiteral("Step 0"));
    EXPECT_EQ(host.text("tbtRemainTime"), w.store->remainTime.get());
    EXPECT_TRUE(host.text("tbtRemainLine").contains(w.store->arrivalTime.get()));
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

    host.click("tbtEndButton");
    EXPECT_TRUE(host.object->property("ended").toBool());
    EXPECT_FALSE(host.object->property("endedFinished").toBool());
}

TEST(GuidanceScreen, TheBannerDrawsTheArrowOfEveryManoeuvre) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 3, 100));
    TurnByTurnNavigationViewState viewState;
    ViewHost host(kGuidanceScreen, {{"store", QVariant::fromValue(w.store.get())},
                                    {"viewState", QVariant::fromValue(&viewState)}});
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
    ViewHost host(kGuidanceScreen, {{"store", QVariant::fromValue(w.store.get())},
                                    {"viewState", QVariant::fromValue(&viewState)}});
    ASSERT_TRUE(host.item) << host.error.toStdString();
    // Ahead by any amount, the step's own distance text shows, also where it rounds to "0 m".
    const QString m = LocalizedString::lookup("unit_m");
    for (const auto& [metres, text] : std::vector<std::pair<double, QString>>{
             {120.0, "120 " + m}, {0.4, "0 " + m}, {0.0, QString()}, {-5.0, QString()}}) {
        Direction step = *w.store->userDirection.get();
        step.setDistanceForward(metres);
        w.store->userDirection = step;
        host.settle();
        EXPECT_EQ(host.find("tbtDistance")->isVisible(), metres > 0) << metres;
        EXPECT_EQ(host.find("tbtDistance")->property("text").toString(), text) << metres;
        // Below the instruction.
        if (metres > 0) {
            EXPECT_GT(host.find("tbtDistance")->mapToScene({0, 0}).y(),
                      host.find("tbtInstruction")->mapToScene({0, 0}).y());
        }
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
        const QVariantList rows = w.store->stepRowsValue();
        ASSERT_EQ(rows.size(), c.rows) << c.passed;
        if (rows.isEmpty())
            continue;
        EXPECT_EQ(rows.first().toMap()["isFirst"].toBool(), c.passed == 0) << c.passed;
        EXPECT_TRUE(rows.last().toMap()["isLast"].toBool()) << c.passed;
        const QVariantMap firstStep = rows[c.passed == 0 ? 1 : 0].toMap();
        EXPECT_EQ(firstStep["title"].toString(), QStringLiteral("Step %1").arg(c.passed)) << c.passed;
    }
    // On screen: the list holds the rows, each a manoeuvre cell.
    GuidanceWorld w;
    w.start(straightTrip(kStart, 5, 100));
    TurnByTurnNavigationViewState viewState;
    ViewHost host(kGuidanceScreen, {{"store", QVariant::fromValue(w.store.get())},
                                    {"viewState", QVariant::fromValue(&viewState)}});
    ASSERT_TRUE(host.item) << host.error.toStdString();
    EXPECT_EQ(host.find("tbtStepList")->property("count").toInt(), 7);
    w.store->passedPoint = 2;
    host.settle();
    EXPECT_EQ(host.find("tbtStepList")->property("count").toInt(), 4);
}

TEST(GuidanceScreen, TheLocateButtonShowsOnlyWithAPositionAboveTheSoundButton) {
    test::MapStoreWorld world;
    GuidanceWorld w;
    w.start(straightTrip(kStart, 3, 100),
            std::make_shared<MapStore>(world.data, world.location, *world.configuration,
                                       MapStoreType::cycling, world.parkingTime, world.offers,
                                       world.favourites, world.defaults, world.scheduler, world.clock,
                                       QStringLiteral("orvel")));
    TurnByTurnNavigationViewState viewState;
    ViewHost host(kGuidanceScreen, {{"store", QVariant::fromValue(w.store.get())},
                                    {"viewState", QVariant::fromValue(&viewState)}});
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
}

TEST(GuidanceScreen, ArrivalSheetNamesTheDestinationAndDoneEndsTheFinishedTrip) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 3, 100));
    TurnByTurnNavigationViewState viewState;
    ViewHost host(kGuidanceScreen, {{"store", QVariant::fromValue(w.store.get())},
                                    {"viewState", QVariant::fromValue(&viewState)}});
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
    host.click("tbtArrivedDone");
    EXPECT_TRUE(host.object->property("ended").toBool());
    EXPECT_TRUE(host.object->property("endedFinished").toBool());
}

TEST(GuidanceMapHost, DrawsOneTravellerAppliesEachRerouteOncePassesTheArrivalOnAndReturnsToTheForeground) {
    test::MapStoreWorld maps;
    GuidanceWorld w;
    w.location.location.send(kStart);
    w.start(straightTrip(kStart, 3, 100),
            std::make_shared<MapStore>(maps.data, maps.location, *maps.configuration, MapStoreType::cycling,
                                       maps.parkingTime, maps.offers, maps.favourites, maps.defaults,
                                       maps.scheduler, maps.clock, QStringLiteral("orvel")));
    w.controller.reset(); // the host makes the trip's own controller
    TurnByTurnNavigationViewState viewState;
    ViewHost host(
        R"(
import QtQuick
import Orvel.Guidance
OrvelTbTViewRepresentable { })",
        {{"store", QVariant::fromValue(w.store.get())}, {"viewState", QVariant::fromValue(&viewState)}});
    ASSERT_TRUE(host.item) << host.error.toStdString();
    auto* item = qobject_cast<OrvelTbTViewRepresentable*>(host.item);
    ASSERT_TRUE(item && item->controller() && item->mapView());
    // The guidance marker is the only sign of the traveller: the map draws no puck of its own.
    EXPECT_EQ(item->mapView()->location().options().puckType, map::PuckType::None);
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

    // The controller's arrival reaches the screen's flag.
    int arrivals = 0;
    rx::AnyCancellable counting =
        viewState.showArrivedView.sink([&](bool value) { arrivals += value ? 1 : 0; });
    item->controller()->showArrivedViewWarning();
    w.scheduler.runPending();
    EXPECT_TRUE(viewState.showArrivedViewPresented.get());
    EXPECT_EQ(arrivals, 1);
    // Back in the foreground after the trip ended, the arrival is told again two seconds later.
    NotificationCenter::defaultCenter().post(QString(NotificationName::willEnterForegroundNotification));
    w.scheduler.runPending();
    w.scheduler.advanceBy(std::chrono::milliseconds(1900));
    EXPECT_EQ(arrivals, 1);
    w.scheduler.advanceBy(std::chrono::milliseconds(200));
    EXPECT_EQ(arrivals, 2);
}

TEST(FeedbackSheet, PerfectThanksOnlyAfterTheBackendAccepted) {
    FakeFeedback backend;
    FeedbackReasonSubmissionViewStore store({{"UNSAFE", "Felt unsafe"}, {"OTHER", "Something else"}},
                                            &backend);
    ViewHost host(kFeedbackSheet, {{"feedbackStore", QVariant::fromValue(&store)}});
    ASSERT_TRUE(host.item) << host.error.toStdString();
    host.shoot("rating");
    host.click("feedbackPerfect");
    ASSERT_EQ(backend.calls.size(), 1u);
    EXPECT_EQ(backend.calls[0].score, 10);
    EXPECT_FALSE(host.find("feedbackThankyou")->isVisible());
    backend.calls[0].answer.send(QByteArray());
    backend.calls[0].answer.complete(rx::Completion<AnyError>::finished());
    host.settle();
    EXPECT_TRUE(host.find("feedbackThankyou")->isVisible());
    host.shoot("thankyou");
    host.click("feedbackCloseButton");
    EXPECT_EQ(host.object->property("closes").toInt(), 1);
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
    host.click("feedbackReason1");
    EXPECT_EQ(store.reasonID.get(), QStringLiteral("OTHER"));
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
    host.find("feedbackOtherText")->setProperty("text", QStringLiteral("dark underpass"));
    host.settle();
    EXPECT_EQ(submitColours().first, text);
    EXPECT_EQ(submitColours().second.alphaF(), 1.0);
    host.shoot("reasons");
    host.click("feedbackSubmit");
    ASSERT_EQ(backend.calls.size(), 1u);
    EXPECT_EQ(backend.calls[0].score, 0);
    EXPECT_EQ(backend.calls[0].code, QStringLiteral("OTHER"));
    EXPECT_EQ(backend.calls[0].comment, QStringLiteral("dark underpass"));
    backend.calls[0].answer.complete(rx::Completion<AnyError>::failed(AnyError(APIError::badResponse())));
    host.settle();
    EXPECT_FALSE(host.find("feedbackThankyou")->isVisible());
    EXPECT_FALSE(host.text("feedbackSubmitError").isEmpty());
    // The button to send again reads a word, never a string key.
    const QString retry = host.text("feedbackSubmit");
    EXPECT_FALSE(retry.isEmpty());
    EXPECT_FALSE(retry.contains(QStringLiteral("shared_retry")) || retry.contains(QStringLiteral("LOC_ERR")))
        << retry.toStdString();
    host.shoot("reasons-error");
}

TEST(FeedbackSheet, CloseInTheReasonsSkipsBackToTheRatingAndSubmitSendsWithNoReason) {
    FakeFeedback backend;
    FeedbackReasonSubmissionViewStore store({{"UNSAFE", "Felt unsafe"}, {"OTHER", "Something else"}},
                                            &backend);
    ViewHost host(kFeedbackSheet, {{"feedbackStore", QVariant::fromValue(&store)}});
    ASSERT_TRUE(host.item) << host.error.toStdString();
    host.click("feedbackBad");
    ASSERT_TRUE(host.find("feedbackReasonList")->isVisible());
    host.click("feedbackCloseButton");
    EXPECT_FALSE(host.find("feedbackReasonList")->isVisible());
    EXPECT_TRUE(host.find("feedbackRating")->isVisible());
    EXPECT_EQ(host.object->property("closes").toInt(), 0);

    host.click("feedbackFine");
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
    ASSERT_TRUE(host.find("feedbackThankyou")->isVisible());
    // After the thanks, close ends the whole sheet.
    host.click("feedbackCloseButton");
    EXPECT_EQ(host.object->property("closes").toInt(), 1);
}
