// Runs the parking view tests (tst_*.qml): each file gets a fresh engine with the app's modules
// and a ParkingTestSupport singleton that makes the objects the views are handed (a window on a
// fixed clock, a picker's working copy, a car park list).
#include "ParkingTestSupport.h"
#include "QuickTestSetup.h"

#include "platform/foundation/DateFormatter.h"

#include <QQmlEngine>
#include <QtQuickTest>

#include "app/AppQmlPlugins.h"

class ParkingTestSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() {
        orvel::test::prepareQuickTestApplication();
        orvel::setDeviceTimeZone(QTimeZone("Australia/Melbourne"));
    }
    void qmlEngineAvailable(QQmlEngine* engine) {
        orvel::test::prepareQuickTestEngine(engine);
        auto* support = new ParkingTestSupport();
        QObject::connect(engine, &QObject::destroyed, support, [support] { delete support; });
        qmlRegisterSingletonInstance("Orvel.ParkingTest", 1, 0, "ParkingTestSupport", support);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(parking, ParkingTestSetup)

#include "ParkingQuickTestMain.moc"

// The moc output of the support header, compiled here where the header is already parsed.
#include "moc_ParkingTestSupport.cpp"
