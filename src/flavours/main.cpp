#include "shell/AppLaunch.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(OrvelPlugin)
Q_IMPORT_QML_PLUGIN(Orvel_KitPlugin)
Q_IMPORT_QML_PLUGIN(Orvel_MapPlugin)
Q_IMPORT_QML_PLUGIN(Orvel_AppMapPlugin)
Q_IMPORT_QML_PLUGIN(Orvel_CardsPlugin)

int main(int argc, char** argv) {
    const orvel::LaunchOptions options = orvel::parseLaunchOptions(argc, argv);
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Orvel"));
    return orvel::runApp(app, options);
}
