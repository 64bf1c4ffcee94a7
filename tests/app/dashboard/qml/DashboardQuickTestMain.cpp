// Runs the home card's view tests (tst_*.qml): each file gets a fresh engine with the app's modules
// and a DashboardTestSupport singleton holding a real map store on virtual time.
#include "DashboardTestSupport.h"
#include "QuickTestSetup.h"

#include <QQmlEngine>
#include <QtQuickTest>

#include "app/AppQmlPlugins.h"

class DashboardTestSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() { orvel::test::prepareQuickTestApplication(); }
    void qmlEngineAvailable(QQmlEngine* engine) {
        orvel::test::prepareQuickTestEngine(engine);
        auto* support = new orvel::test::DashboardTestSupport();
        QObject::connect(engine, &QObject::destroyed, support, [support] { delete support; });
        qmlRegisterSingletonInstance("Orvel.DashboardTest", 1, 0, "DashboardTestSupport", support);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(dashboard, DashboardTestSetup)

#include "DashboardQuickTestMain.moc"

// The moc output of the support header, compiled here where the header is already parsed.
#include "moc_DashboardTestSupport.cpp"
