#pragma once

#include "app/backend/AnyError.h"
#include "app/model/Favourites.h"
#include "platform/reactive/AnyPublisher.h"

#include <QByteArray>

#include <vector>

namespace orvel {

// The favourites document of the signed-in traveller, fetched and saved whole.
class FavouritesDataSource {
public:
    virtual ~FavouritesDataSource() = default;
    virtual rx::AnyPublisher<QByteArray, AnyError> fetchFavourites() = 0;
    virtual rx::AnyPublisher<QByteArray, AnyError>
    saveFavourites(const std::vector<Favouritable>& favourites) = 0;
};

// What the favourites manager is doing, for the screens that show it.
enum class FavouritesStoreStatus { fetchingData, hasFetchingError, savingFavourites, hasSavingError, idle };

} // namespace orvel
