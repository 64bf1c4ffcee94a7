// Runs the planner's view tests (tst_*.qml): each file gets a fresh engine with the app's modules
// and a PlannerTestSupport singleton holding a real journey store on virtual time.
#include "PlannerTestSupport.h"
#include "QuickTestSetup.h"
#include "RecordingAnalytics.h"

#include "app/common/AnalyticsManager.h"

#include <QQmlEngine>
#include <QtQuickTest>

#include "app/AppQmlPlugins.h"

class PlannerTestSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() {
        orvel::test::prepareQuickTestApplication();
        static orvel::test::RecordingAnalytics analytics;
        orvel::AnalyticsManager::setSharedInstanceForTesting(&analytics);
    }
    void qmlEngineAvailable(QQmlEngine* engine) {
        orvel::test::prepareQuickTestEngine(engine);
        auto* support = new orvel::test::PlannerTestSupport();
        QObject::connect(engine, &QObject::destroyed, support, [support] { delete support; });
        qmlRegisterSingletonInstance("Orvel.PlannerTest", 1, 0, "PlannerTestSupport", support);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(planner, PlannerTestSetup)

#include "QuickTestMain.moc"

// The moc output of the support header, compiled here where the header is already parsed.
#include "moc_PlannerTestSupport.cpp"
