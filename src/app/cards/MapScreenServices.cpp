/*
 * Gathers the services the map screen's stores need into one bundle and gives tests a single place
 * to swap them. shared() first looks at a process-wide pointer that setSharedForTesting changes,
 * and only while that is null does it collect the process's own singletons.
 * guidanceMapStoreFactory unpacks a bundle into the separate arguments of the map store's factory.
 * A bundle holds mostly references, so whatever it refers to must outlive it.
 */
#include "cards/MapScreenServices.h"

#include "app/backend/LaunchConfigurationStore.h"
#include "app/backend/NetworkManager.h"
#include "app/backend/UserStore.h"
#include "app/common/OrvelLocationManager.h"
#include "app/favourites/FavouriteManager.h"
#include "app/map/MapStore.h"
#include "platform/foundation/Clock.h"
#include "platform/reactive/MainLoopScheduler.h"

#include <utility>

namespace orvel {

namespace {

const MapScreenServices*& installedServices() {
    static const MapScreenServices* services = nullptr;
    return services;
}

} // namespace

MapScreenServices MapScreenServices::shared() {
    if (const MapScreenServices* services = installedServices())
        return *services;
    // Static because the returned bundle keeps only a reference to the clock; a plain local would
    // dangle.
    static SystemClock clock(&rx::MainLoopScheduler::shared());
    NetworkManager& network = NetworkManager::sharedInstance();
    // The values are matched to the struct's fields by position, so both orders must change
    // together.
    return MapScreenServices{network,
                             StopDataSources{network, network, network},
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

const MapScreenServices* MapScreenServices::setSharedForTesting(const MapScreenServices* services) {
    // Only later shared() calls see the change; bundles already handed out keep their services.
    return std::exchange(installedServices(), services);
}

GuidanceMapStoreFactory guidanceMapStoreFactory(const MapScreenServices& services, rx::Scheduler& scheduler,
                                                UserDefaults& defaults, const QString& flavour) {
    return orvel::guidanceMapStoreFactory(services.mapData, services.usersLocation, services.configuration,
                                          services.favouriteManager, defaults, scheduler, services.clock,
                                          flavour);
}

} // namespace orvel
