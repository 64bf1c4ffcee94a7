#pragma once

#include "app/stops/StopDataSources.h"
#include "cards/CardPresentationStateCoordinator.h"

namespace orvel {

class Clock;
class FavouriteManager;
class JourneySearchDataSource;
class LaunchConfigurationStore;
class MapDataSource;
class POIParkingDetailsDataSource;
class SearchDestinationDataSource;
class UserDefaults;
class UserLocationDataSource;
class UserStore;

// The services the map screen's stores work with: the backend's data sources, the traveller's
// position, the launch configuration, the favourites, the session and the clock.
struct MapScreenServices {
    MapDataSource& mapData;
    StopDataSources stopDetails;
    POIParkingDetailsDataSource& parkingDetails;
    SearchDestinationDataSource& searchDestinations;
    JourneySearchDataSource& journeySearch;
    const UserLocationDataSource& usersLocation;
    LaunchConfigurationStore& configuration;
    FavouriteManager& favouriteManager;
    UserStore& userStore;
    const Clock& clock;
    CardCoordinatorServices::PlaceLookup searchPlaceData;

    // The process's shared backend client, location service, configuration, favourites, session
    // and the wall clock; while a test has installed services of its own, those.
    static MapScreenServices shared();
    // Installs `services` (not owned; none puts the process's own back) for what asks shared()
    // from now on, so that no test reaches the real backend or identity service. Gives the
    // services installed before.
    static const MapScreenServices* setSharedForTesting(const MapScreenServices* services);
};

// Makes the map store of each guided trip (see the map store's guidanceMapStoreFactory) over
// `services`.
GuidanceMapStoreFactory guidanceMapStoreFactory(const MapScreenServices& services, rx::Scheduler& scheduler,
                                                UserDefaults& defaults, const QString& flavour);

} // namespace orvel
