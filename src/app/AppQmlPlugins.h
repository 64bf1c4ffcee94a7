#pragma once

// Every QML module of the app is linked statically; a binary that loads the app's views includes
// this header once, in its main translation unit, so each module's plugin registers itself.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(OrvelPlugin)
Q_IMPORT_QML_PLUGIN(Orvel_KitPlugin)
Q_IMPORT_QML_PLUGIN(Orvel_MapPlugin)
Q_IMPORT_QML_PLUGIN(Orvel_AppMapPlugin)
Q_IMPORT_QML_PLUGIN(Orvel_CardsPlugin)
Q_IMPORT_QML_PLUGIN(Orvel_PlannerPlugin)
Q_IMPORT_QML_PLUGIN(Orvel_StopsPlugin)
Q_IMPORT_QML_PLUGIN(Orvel_SearchPlugin)
Q_IMPORT_QML_PLUGIN(Orvel_ParkingPlugin)
Q_IMPORT_QML_PLUGIN(Orvel_GuidancePlugin)
Q_IMPORT_QML_PLUGIN(Orvel_FavouritesPlugin)
Q_IMPORT_QML_PLUGIN(Orvel_DashboardPlugin)
