// Runs the web sheet's view tests (tst_*.qml) with the page engine set up before the application
// object, as the app does. They need a window system: CTest runs them under Xvfb.
#include "QuickTestSetup.h"
#include "app/kit/WebPageEngine.h"
#include "app/kit/WindowRenderer.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Orvel_KitPlugin)

class KitWebTestSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() { orvel::test::prepareQuickTestApplication(); }
    void qmlEngineAvailable(QQmlEngine* engine) {
        orvel::test::prepareQuickTestEngine(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("pagesFolder"),
                                                  QUrl::fromLocalFile(QStringLiteral(ORVEL_WEB_PAGES_DIR)));
    }
};

int main(int argc, char** argv) {
    orvel::kit::WebPageEngine::initializeBeforeApplication(orvel::kit::chooseWindowRenderer());
    KitWebTestSetup setup;
    return quick_test_main_with_setup(argc, argv, "kit_web", nullptr, &setup);
}

#include "WebQuickTestMain.moc"
