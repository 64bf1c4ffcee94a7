// Qt Quick Test runner for the map item's QML tests: the static Orvel.Map module is linked in and
// imported from the resources.
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(Orvel_MapPlugin)

class MapQuickTestSetup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine* engine) { engine->addImportPath(QStringLiteral("qrc:/qt/qml")); }
};

QUICK_TEST_MAIN_WITH_SETUP(orvel_map_view, MapQuickTestSetup)

#include "MapViewQuickTest.moc"
