// Runs the view tests of the stop details (tst_*.qml): each file gets a fresh engine with the
// app's modules in the light look and a StopsTestSupport singleton holding a stop card's stores on
// virtual time.
#include "QuickTestSetup.h"
#include "StopsTestSupport.h"

#include <QQmlEngine>
#include <QtQuickTest>

#include "app/AppQmlPlugins.h"

class StopsTestSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() { orvel::test::prepareQuickTestApplication(); }
    void qmlEngineAvailable(QQmlEngine* engine) {
        orvel::test::prepareQuickTestEngine(engine);
        auto* support = new orvel::test::StopsTestSupport();
        QObject::connect(engine, &QObject::destroyed, support, [support] { delete support; });
        qmlRegisterSingletonInstance("Orvel.StopsTest", 1, 0, "StopsTestSupport", support);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(stops, StopsTestSetup)

#include "QuickTestMain.moc"

// The moc output of the support header, compiled here where the header is already parsed.
#include "moc_StopsTestSupport.cpp"
