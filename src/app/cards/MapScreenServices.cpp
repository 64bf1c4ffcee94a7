#include "cards/MapScreenServices.h"

#include "app/backend/LaunchConfigurationStore.h"
#include "app/backend/NetworkManager.h"
#include "app/backend/UserStore.h"
#include "app/common/OrvelLocationManager.h"
#include "app/favourites/FavouriteManager.h"
#include "platform/foundation/Clock.h"
#include "platform/reactive/MainLoopScheduler.h"

namespace orvel {

MapScreenServices MapScreenServices::shared() {
    static SystemClock clock(&rx::MainLoopScheduler::shared());
    NetworkManager& network = NetworkManager::sharedInstance();
    return MapScreenServices{network,
                             network,
                             network,
                             network,
                             network,
                             OrvelLocationManager::sharedInstance(),
                             LaunchConfigurationStore::sharedInstance(),
                             FavouriteManager::defaultStore(),
                             UserStore::sharedInstance(),
                             clock,
                             [](const Coordinate& coordinate) {
                                 return NetworkManager::sharedInstance().searchPlaceData(coordinate);
                             }};
}

} // namespace orvel
