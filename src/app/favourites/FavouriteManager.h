#pragma once

#include "FavouritePointOfInterestDetailsStore.h"
#include "app/backend/AnyError.h"
#include "app/backend/FavouritesDataSource.h"
#include "app/model/Favourites.h"
#include "app/model/PointOfInterest.h"
#include "platform/foundation/Result.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Published.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <vector>

namespace orvel {

class Clock;
class PointOfInterestDetailsDataSource;
class ScheduledDeparturesConfiguration;
class ScheduledDeparturesDataSource;
namespace rx {
class Scheduler;
}

// What the store of a saved stop works with: the backend operations for the stop's details and
// departures, the departures' polling configuration and time. The app passes its backend client
// for both operations.
struct FavouriteStopServices {
    PointOfInterestDetailsDataSource& details;
    ScheduledDeparturesDataSource& departures;
    const ScheduledDeparturesConfiguration& configuration;
    const Clock& clock;
};

// The signed-in traveller's favourites: the saved places (`favouriteItems`, in type-rank order),
// the saved stops (`favouritePOIItems`) and one details store per saved stop
// (`favouritePOIItemsStore`, same length and order as the stops). Loaded from the backend as one
// document and uploaded whole after every change. Main thread.
//
// A change is only accepted once the document has been read since sign-in: uploading lists that
// were never loaded would overwrite the traveller's favourites on the backend. Until then a change
// is refused (and the document is asked for again); `canEdit` says whether changes are accepted.
class FavouriteManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the shared favourites store")
    Q_PROPERTY(bool isFetching READ isFetching NOTIFY statusChanged)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY statusChanged)
    Q_PROPERTY(bool hasFetchingError READ hasFetchingError NOTIFY statusChanged)
    Q_PROPERTY(bool hasSavingError READ hasSavingError NOTIFY statusChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY canEditChanged)
    // The ids of the saved stops, in their order: a stop card's star follows them.
    Q_PROPERTY(QStringList favouriteStopIds READ favouriteStopIds NOTIFY favouritePOIItemsChanged)

public:
    FavouriteManager(FavouritesDataSource& dataSource, FavouriteStopServices stops, rx::Scheduler& scheduler,
                     QObject* parent = nullptr);
    ~FavouriteManager() override;

    // The shared store, created on first use over the shared backend client and the main loop.
    static FavouriteManager& defaultStore();
    // Installs `manager` (not owned; nullptr goes back to the lazily created one); returns the
    // previous one.
    static FavouriteManager* setDefaultStoreForTesting(FavouriteManager* manager);

    rx::Published<std::vector<FavouriteItem>> favouriteItems;
    rx::Published<std::vector<PointOfInterest>> favouritePOIItems;
    rx::Published<std::vector<std::shared_ptr<FavouritePointOfInterestDetailsStore>>> favouritePOIItemsStore;
    rx::Published<FavouritesStoreStatus> status{FavouritesStoreStatus::idle};

    // Loads the favourites. The request starts now, at the call, whether or not anyone subscribes.
    // The publisher delivers one value once the lists hold the document (before `status` goes
    // back to idle) and finishes; a 404 counts as an empty document. Otherwise it fails with the
    // error and the lists keep what they held. A newer fetch, or clearFavourites(), cancels a
    // running one, which then delivers nothing.
    rx::AnyPublisher<Unit, AnyError> fetchFavouritesFromServer();
    // Uploads the whole lists; `onSuccess` runs when the backend accepted them (status still
    // saving). A newer upload cancels a running one.
    void saveFavouritesToServer(std::function<void()> onSuccess = {});

    // Adds a place or replaces the one it matches (same single-use type, else same id), keeps the
    // rank order and uploads. False (nothing changed) while the document is not loaded.
    bool addFavouriteItem(const FavouriteItem& location);
    // Removes every place with the item's id and uploads.
    bool deleteFavouriteItem(const FavouriteItem& location);
    // A place saved under another type: the entries with `previousId` go and `location` is added,
    // in memory, then one upload carries both.
    bool replaceFavouriteItem(const QString& previousId, const FavouriteItem& location);
    // Adds a stop with its details store, or replaces it in place (its store stays, only its
    // route filter goes back to the first chosen route), and uploads.
    bool adddFavouritePOIItem(const PointOfInterest& poi);
    // Removes the stop and its store (its details request cancelled) and uploads.
    bool deleteFavouritePOIItem(const PointOfInterest& poi);
    bool isPOIFavourited(const QString& id) const;
    QStringList favouriteStopIds() const;

    // Sign-out: running requests cancelled, every list emptied, changes refused until the next
    // user's document is read.
    void clearFavourites();
    // After a failure: reads the document again, or uploads the lists again.
    Q_INVOKABLE void retry();

    bool isFetching() const { return status.get() == FavouritesStoreStatus::fetchingData; }
    bool isSaving() const { return status.get() == FavouritesStoreStatus::savingFavourites; }
    bool hasFetchingError() const { return status.get() == FavouritesStoreStatus::hasFetchingError; }
    bool hasSavingError() const { return status.get() == FavouritesStoreStatus::hasSavingError; }
    bool canEdit() const { return m_documentLoaded; }

Q_SIGNALS:
    void favouriteItemsChanged();
    void favouritePOIItemsChanged();
    void favouritePOIItemsStoreChanged();
    void statusChanged();
    void canEditChanged();

private:
    void documentReceived(const std::vector<Favouritable>& records);
    void rebuildFavouritedPOIStore();
    std::shared_ptr<FavouritePointOfInterestDetailsStore> makeStopStore(const PointOfInterest& stop);
    static void setDefaultSelectedRouteStop(FavouritePointOfInterestDetailsStore& store,
                                            const PointOfInterest& poi);
    // Refuses a change while the document is not loaded (asking for it again unless a read runs).
    bool acceptsChange();
    void setDocumentLoaded(bool loaded);
    void upsertPlace(std::vector<FavouriteItem>& places, const FavouriteItem& item) const;

    FavouritesDataSource& m_dataSource;
    FavouriteStopServices m_stops;
    rx::Scheduler& m_scheduler;
    rx::AnyCancellable m_fetchFavouritesCancellable;
    rx::AnyCancellable m_saveFavouritesCancellable;
    bool m_documentLoaded = false;
    // Which kind of request failed last, for retry().
    bool m_lastFailureWasSave = false;
};

} // namespace orvel
