#include "FavouriteManager.h"

#include "app/backend/FavouritesDataSource.h"
#include "app/backend/NetworkManager.h"
#include "platform/reactive/MainLoopScheduler.h"
#include "platform/reactive/WeakOwner.h"

#include <QPointer>

namespace orvel {

namespace {

FavouriteManager* installedStore = nullptr;

} // namespace

FavouriteManager::FavouriteManager(FavouritesDataSource& dataSource, rx::Scheduler& scheduler,
                                   QObject* parent)
    : QObject(parent)
    , m_dataSource(dataSource)
    , m_scheduler(scheduler) {
    favouriteItems.setNotify([this] { Q_EMIT favouriteItemsChanged(); });
    favouritePOIItems.setNotify([this] { Q_EMIT favouritePOIItemsChanged(); });
    favouritePOIItemsStore.setNotify([this] { Q_EMIT favouritePOIItemsStoreChanged(); });
}

FavouriteManager::~FavouriteManager() = default;

FavouriteManager& FavouriteManager::defaultStore() {
    if (installedStore)
        return *installedStore;
    static FavouriteManager store(NetworkManager::sharedInstance(), rx::MainLoopScheduler::shared());
    return store;
}

FavouriteManager* FavouriteManager::setDefaultStoreForTesting(FavouriteManager* manager) {
    return std::exchange(installedStore, manager);
}

rx::AnyPublisher<Unit, AnyError> FavouriteManager::fetchFavouritesFromServer() {
    QPointer<FavouriteManager> guard(this);
    return m_dataSource.fetchFavourites()
        .receiveOn(m_scheduler)
        .tryMap([guard](const QByteArray& body) -> Result<Unit, AnyError> {
            auto decoded = decodeFavouritableResults(body);
            if (!decoded.ok())
                return Result<Unit, AnyError>::failure(AnyError(decoded.error()));
            std::vector<FavouriteItem> places;
            std::vector<PointOfInterest> stops;
            std::vector<std::shared_ptr<FavouritePointOfInterestDetailsStore>> stopStores;
            for (const Favouritable& record : decoded.value()) {
                if (const auto* address = std::get_if<FavouriteAddress>(&record)) {
                    places.push_back(address->toItem());
                } else if (const auto* transport = std::get_if<FavouriteTransport>(&record)) {
                    PointOfInterest stop;
                    stop.id = transport->id;
                    stop.name = transport->label;
                    stop.isFavourite = true;
                    for (const Stop& reference : transport->favouriteRoutes) {
                        Route route;
                        route.id = reference.id;
                        stop.favouritedRoutes.push_back(std::move(route));
                    }
                    stopStores.push_back(std::make_shared<FavouritePointOfInterestDetailsStore>(stop.id));
                    stops.push_back(std::move(stop));
                }
            }
            if (guard) {
                guard->favouriteItems = std::move(places);
                guard->favouritePOIItems = std::move(stops);
                guard->favouritePOIItemsStore = std::move(stopStores);
            }
            return Result<Unit, AnyError>::success(Unit{});
        });
}

} // namespace orvel
