// Runs the kit's view tests (tst_*.qml): each file gets a fresh engine with the kit's module.
#include "Theme.h"
#include "app/common/UrlOpener.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Orvel_KitPlugin)

class KitTestSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() {
        // Views never reach the desktop from a test.
        orvel::UrlOpener::setOpenerForTesting([](const QUrl&) { return true; });
    }
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        orvel::kit::Theme::shared()->setAppearanceOverride(QStringLiteral("light"));
        orvel::kit::Theme::shared()->setFlavour(QStringLiteral("orvel"));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(kit, KitTestSetup)

#include "QuickTestMain.moc"
