// Runs the view tests of the map screen and of the map chrome (tst_*.qml): each file gets a fresh
// engine with the app's modules and a MapScreenTestSupport singleton holding real stores on
// virtual time.
#include "MapScreenTestSupport.h"
#include "QuickTestSetup.h"

#include "app/kit/KeyboardNotifications.h"

#include <QQmlEngine>
#include <QtQuickTest>

#include "app/AppQmlPlugins.h"

class CardsTestSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() { orvel::test::prepareQuickTestApplication(); }
    // As the app does when it ends: the on-screen keyboard's window goes while the application lives.
    void cleanupTestCase() { orvel::kit::takeDownKeyboardWindows(); }
    void qmlEngineAvailable(QQmlEngine* engine) {
        orvel::test::prepareQuickTestEngine(engine);
        auto* support = new orvel::test::MapScreenTestSupport();
        QObject::connect(engine, &QObject::destroyed, support, [support] { delete support; });
        qmlRegisterSingletonInstance("Orvel.MapScreenTest", 1, 0, "MapScreenTestSupport", support);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(cards, CardsTestSetup)

#include "QuickTestMain.moc"

// The moc output of the support header, compiled here where the header is already parsed.
#include "moc_MapScreenTestSupport.cpp"
