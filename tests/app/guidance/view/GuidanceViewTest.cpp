#include "GuidanceFixtures.h"
#include "QuickTestSetup.h"

#include "app/kit/Theme.h"
#include "guidance/FeedbackReasonSubmissionViewStore.h"
#include "guidance/TurnByTurnNavigationViewState.h"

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

    w.store->reRouteAction.send(2); // a request already running: the banner waits
    host.settle();
    host.shoot("rerouting");

    host.click("tbtEndButton");
    EXPECT_TRUE(host.object->property("ended").toBool());
    EXPECT_FALSE(host.object->property("endedFinished").toBool());
}

TEST(GuidanceScreen, ArrivalSheetNamesTheDestinationAndDoneEndsTheFinishedTrip) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 3, 100));
    TurnByTurnNavigationViewState viewState;
    ViewHost host(kGuidanceScreen, {{"store", QVariant::fromValue(w.store.get())},
                                    {"viewState", QVariant::fromValue(&viewState)}});
    ASSERT_TRUE(host.item) << host.error.toStdString();
    EXPECT_FALSE(host.find("tbtArrivedSheet")->isVisible());
    w.controller->showArrivedViewWarning();
    viewState.showArrivedViewPresented = true;
    host.settle();
    EXPECT_TRUE(host.find("tbtArrivedSheet")->isVisible());
    EXPECT_EQ(host.text("tbtArrivedName"), QStringLiteral("Library"));
    EXPECT_EQ(host.text("tbtArrivedAddress"), QStringLiteral("1 Main St"));
    host.shoot("arrived");
    host.click("tbtArrivedDone");
    EXPECT_TRUE(host.object->property("ended").toBool());
    EXPECT_TRUE(host.object->property("endedFinished").toBool());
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
    EXPECT_FALSE(host.find("feedbackSubmit")->isEnabled());
    host.find("feedbackOtherText")->setProperty("text", QStringLiteral("dark underpass"));
    host.settle();
    EXPECT_TRUE(host.find("feedbackSubmit")->isEnabled());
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
    host.shoot("reasons-error");
}
