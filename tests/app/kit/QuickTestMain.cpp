// Runs the kit's view tests (tst_*.qml): each file gets a fresh engine with the kit's module.
#include "QuickTestSetup.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Orvel_KitPlugin)

class KitTestSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() { orvel::test::prepareQuickTestApplication(); }
    void qmlEngineAvailable(QQmlEngine* engine) { orvel::test::prepareQuickTestEngine(engine); }
};

QUICK_TEST_MAIN_WITH_SETUP(kit, KitTestSetup)

#include "QuickTestMain.moc"
