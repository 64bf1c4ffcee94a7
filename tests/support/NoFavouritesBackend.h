#pragma once
// Favourites that are never loaded or saved: a test fills the manager's list itself. A saved stop's
// details and departures are never answered either.
#include "app/backend/AnyError.h"
#include "app/backend/FavouritesDataSource.h"
#include "app/backend/PointOfInterestDetailsDataSource.h"
#include "app/backend/ScheduledDeparturesDataSource.h"
#include "app/favourites/FavouriteManager.h"
#include "platform/foundation/Clock.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Sources.h"
#include "stops/ScheduledDeparturesConfiguration.h"

#include <QByteArray>

#include <vector>

namespace orvel::test {

class NoFavouritesBackend final : public FavouritesDataSource,
                                  public PointOfInterestDetailsDataSource,
                                  public ScheduledDeparturesDataSource {
public:
    rx::AnyPublisher<QByteArray, AnyError> fetchFavourites() override {
        return rx::Empty<QByteArray, AnyError>();
    }
    rx::AnyPublisher<QByteArray, AnyError> saveFavourites(const std::vector<Favouritable>&) override {
        return rx::Empty<QByteArray, AnyError>();
    }
    rx::AnyPublisher<QByteArray, AnyError> fetchPointOfInterestDetails(const QString&) override {
        return rx::Empty<QByteArray, AnyError>();
    }
    rx::AnyPublisher<ScheduledDepartures, AnyError>
    fetchScheduledDepartures(const QString&, const QStringList&, qint64) override {
        return rx::Empty<ScheduledDepartures, AnyError>();
    }

    // What the manager's stop stores work with: this backend, no polling floor, the system clock.
    FavouriteStopServices stops() { return FavouriteStopServices{*this, *this, m_configuration, m_clock}; }

private:
    FixedDeparturesConfiguration m_configuration;
    SystemClock m_clock;
};

} // namespace orvel::test
