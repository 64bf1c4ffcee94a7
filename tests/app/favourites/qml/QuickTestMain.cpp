// Runs the favourite views' tests (tst_*.qml): each file gets a fresh engine with the app's modules
// and a FavouritesViewTestSupport singleton.
#include "FavouritesViewTestSupport.h"
#include "QuickTestSetup.h"

#include <QQmlEngine>
#include <QtQuickTest>

#include "app/AppQmlPlugins.h"

class FavouritesTestSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() { orvel::test::prepareQuickTestApplication(); }
    void qmlEngineAvailable(QQmlEngine* engine) {
        orvel::test::prepareQuickTestEngine(engine);
        auto* support = new orvel::test::FavouritesViewTestSupport();
        QObject::connect(engine, &QObject::destroyed, support, [support] { delete support; });
        qmlRegisterSingletonInstance("Orvel.FavouritesTest", 1, 0, "FavouritesViewTestSupport", support);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(favourites, FavouritesTestSetup)

#include "QuickTestMain.moc"

// The moc output of the support header, compiled here where the header is already parsed.
#include "moc_FavouritesViewTestSupport.cpp"
