#pragma once
// Favourites that are never loaded or saved: a test fills the manager's list itself.
#include "app/backend/AnyError.h"
#include "app/backend/FavouritesDataSource.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Sources.h"

#include <QByteArray>

#include <vector>

namespace orvel::test {

class NoFavouritesBackend final : public FavouritesDataSource {
public:
    rx::AnyPublisher<QByteArray, AnyError> fetchFavourites() override {
        return rx::Empty<QByteArray, AnyError>();
    }
    rx::AnyPublisher<QByteArray, AnyError> saveFavourites(const std::vector<Favouritable>&) override {
        return rx::Empty<QByteArray, AnyError>();
    }
};

} // namespace orvel::test
