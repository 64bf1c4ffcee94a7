#pragma once

#include "app/backend/AnyError.h"
#include "app/model/Favourites.h"
#include "app/model/PointOfInterest.h"
#include "platform/foundation/Result.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Published.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace orvel {

class FavouritesDataSource;
class ScheduledDeparturesStore;
namespace rx {
class Scheduler;
}

// One favourite stop as the favourites screens follow it: which stop, and the stop-details fetch
// running for it (cancelled when the traveller goes away).
class FavouritePointOfInterestDetailsStore {
public:
    explicit FavouritePointOfInterestDetailsStore(QString pointOfInterestId)
        : pointOfInterestId(std::move(pointOfInterestId)) {}

    QString pointOfInterestId;
    rx::AnyCancellable fetchDetailsCancellable;
    // The stop's departures once its details have loaded (the route filter the traveller keeps).
    std::shared_ptr<ScheduledDeparturesStore> scheduledDeparturesStore;
};

// The traveller's favourites as loaded from the backend: the saved places (`favouriteItems`), the
// saved stops (`favouritePOIItems`) and one details store per saved stop (`favouritePOIItemsStore`).
//
// The favourites document names a saved stop by its id, its label and its routes only, so a stop
// read from it carries those (name = label, isFavourite set, favouritedRoutes = the routes by id)
// and keeps the other members of PointOfInterest at their defaults. Main thread.
class FavouriteManager : public QObject {
    Q_OBJECT

public:
    FavouriteManager(FavouritesDataSource& dataSource, rx::Scheduler& scheduler, QObject* parent = nullptr);
    ~FavouriteManager() override;

    // The shared store, created on first use over the shared backend client and the main loop.
    static FavouriteManager& defaultStore();
    // Installs `manager` (not owned; nullptr goes back to the lazily created one); returns the
    // previous one.
    static FavouriteManager* setDefaultStoreForTesting(FavouriteManager* manager);

    rx::Published<std::vector<FavouriteItem>> favouriteItems;
    rx::Published<std::vector<PointOfInterest>> favouritePOIItems;
    rx::Published<std::vector<std::shared_ptr<FavouritePointOfInterestDetailsStore>>> favouritePOIItemsStore;

    // Loads the favourites into the store. The publisher delivers one value once they are stored,
    // on a later turn of the scheduler, or fails with the request's or the document's error (the
    // lists keep what they held). The request starts when it is subscribed to.
    rx::AnyPublisher<Unit, AnyError> fetchFavouritesFromServer();

Q_SIGNALS:
    void favouriteItemsChanged();
    void favouritePOIItemsChanged();
    void favouritePOIItemsStoreChanged();

private:
    FavouritesDataSource& m_dataSource;
    rx::Scheduler& m_scheduler;
};

} // namespace orvel
