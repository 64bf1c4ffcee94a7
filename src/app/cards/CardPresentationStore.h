#pragma once

#include "app/search/SearchCardHost.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/Published.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

Q_MOC_INCLUDE("app/map/MapStore.h")
Q_MOC_INCLUDE("guidance/TurnByTurnNavigationStore.h")
Q_MOC_INCLUDE("guidance/TurnByTurnNavigationViewState.h")
Q_MOC_INCLUDE("planner/JourneySearchStore.h")
Q_MOC_INCLUDE("search/SearchDestinationStore.h")
Q_MOC_INCLUDE("parking/POIParkingDetailsStore.h")
Q_MOC_INCLUDE("stops/PointOfInterestDetailsStore.h")

namespace orvel {

class IdentityProviding;
class JourneyDetailItem;
class JourneySearchStore;
class LocationSearchResult;
class MapStore;
class POIParkingDetailsStore;
class PointOfInterestDetailsStore;
class SearchDestinationListItem;
class SearchDestinationStore;
class TurnByTurnNavigationStore;
class TurnByTurnNavigationViewState;
class UserDefaults;
class UserLocationDataSource;
namespace rx {
class Scheduler;
}

// The model side of the map screen's card stack: the map store the screen works on, the store of
// each open card (at most one of each kind), the place the traveller picked, the trip whose
// details show, and the recent searches. The card coordinator makes and drops the per-card
// stores; a card shows only while its flag is set and its store exists.
//
// At construction it reads the recent searches from the user defaults (an unreadable list gives
// none, an unreadable element is skipped) and runs the first-launch step: on the first launch
// after installation it signs out any identity session left from an earlier installation; the
// flag it keeps for that, isOnboardingShown, tells the start-up gate the first-run hand-over is
// done. Every publish of the recent searches measures their distance again from the traveller's
// current position, or from the position stored with an item when there is none.
//
// Made without a map store (the start-up screens' store, the cycling planner's), it makes a
// public-transport one of its own on the shared services, with a parking window and partner
// offers of its own, and measures from the shared location service. Main thread.
class CardPresentationStore : public QObject, public SearchCardStore {
    Q_OBJECT
    Q_INTERFACES(orvel::SearchCardStore)
    QML_ELEMENT
    QML_UNCREATABLE("made by the root container")
    Q_PROPERTY(bool isOnboardingShown READ isOnboardingShownValue NOTIFY isOnboardingShownChanged)
    Q_PROPERTY(orvel::MapStore* mapStore READ mapStoreObject CONSTANT)
    Q_PROPERTY(orvel::PointOfInterestDetailsStore* pointOfInterestDetailsStore READ
                   pointOfInterestDetailsStoreObject NOTIFY pointOfInterestDetailsStoreChanged)
    Q_PROPERTY(orvel::POIParkingDetailsStore* pOIParkingDetailsStore READ pOIParkingDetailsStoreObject NOTIFY
                   pOIParkingDetailsStoreChanged)
    Q_PROPERTY(orvel::SearchDestinationStore* searchDestinationStore READ searchDestinationStoreObject NOTIFY
                   searchDestinationStoreChanged)
    Q_PROPERTY(orvel::JourneySearchStore* journeySearchStore READ journeySearchStoreObject NOTIFY
                   journeySearchStoreChanged)
    Q_PROPERTY(orvel::TurnByTurnNavigationStore* turnByTurnNavigationStore READ
                   turnByTurnNavigationStoreObject NOTIFY turnByTurnNavigationStoreChanged)
    Q_PROPERTY(orvel::TurnByTurnNavigationViewState* turnByTurnNavigationState READ
                   turnByTurnNavigationStateObject NOTIFY turnByTurnNavigationStateChanged)
    Q_PROPERTY(bool hasSelectedSearchResult READ hasSelectedSearchResult NOTIFY selectedSearchResultChanged)
    Q_PROPERTY(
        QString selectedSearchResultName READ selectedSearchResultName NOTIFY selectedSearchResultChanged)
    Q_PROPERTY(QString selectedSearchResultAddress READ selectedSearchResultAddress NOTIFY
                   selectedSearchResultChanged)
    Q_PROPERTY(bool hasJourneyDetailsItem READ hasJourneyDetailsItem NOTIFY journeyDetailsItemChanged)
    // The chosen trip, handed to the trip details card as it is (a shared JourneyDetailItem).
    Q_PROPERTY(
        QVariant journeyDetailsItemHandle READ journeyDetailsItemHandle NOTIFY journeyDetailsItemChanged)
    Q_PROPERTY(int recentSearchCount READ recentSearchCount NOTIFY recentSearchItemsChanged)

private:
    // The map store made when none is given, with what it works on. Declared first, so that it
    // outlives every card store below.
    struct OwnMapStore;
    std::unique_ptr<OwnMapStore> m_ownMapStore;

public:
    // The store over a map store of its own on the shared services (MapScreenServices::shared()),
    // running on `scheduler` for `flavour`.
    CardPresentationStore(UserDefaults& defaults, IdentityProviding& identity, rx::Scheduler& scheduler,
                          const QString& flavour, QObject* parent = nullptr);
    // The map screen's store over `mapStore` (not owned; it outlives this store).
    CardPresentationStore(MapStore& mapStore, const UserLocationDataSource& usersLocation,
                          UserDefaults& defaults, IdentityProviding& identity, QObject* parent = nullptr);
    ~CardPresentationStore() override;

    rx::Published<bool> isOnboardingShown{false};
    // Never none: the given map store or the store's own.
    MapStore* const mapStore;
    rx::Published<std::shared_ptr<PointOfInterestDetailsStore>> pointOfInterestDetailsStore;
    rx::Published<std::shared_ptr<POIParkingDetailsStore>> pOIParkingDetailsStore;
    rx::Published<std::shared_ptr<SearchDestinationStore>> searchDestinationStore;
    rx::Published<std::shared_ptr<const LocationSearchResult>> selectedSearchResult;
    rx::Published<std::shared_ptr<JourneySearchStore>> journeySearchStore;
    rx::Published<std::shared_ptr<JourneyDetailItem>> journeyDetailsItem;
    rx::Published<std::shared_ptr<TurnByTurnNavigationStore>> turnByTurnNavigationStore;
    rx::Published<std::shared_ptr<TurnByTurnNavigationViewState>> turnByTurnNavigationState;
    rx::Published<std::vector<std::shared_ptr<SearchDestinationListItem>>> recentSearchItems;
    rx::Published<std::vector<std::shared_ptr<SearchDestinationListItem>>>& searchRecents() override {
        return recentSearchItems;
    }
    rx::Published<std::shared_ptr<const LocationSearchResult>>& pickedPlace() override {
        return selectedSearchResult;
    }

    // Clears the journey state: drops the planner store, and clears the map's picked place and
    // trip ends. Nothing else.
    Q_INVOKABLE void reset();

    bool isOnboardingShownValue() const { return isOnboardingShown.get(); }
    MapStore* mapStoreObject() const { return mapStore; }
    PointOfInterestDetailsStore* pointOfInterestDetailsStoreObject() const {
        return pointOfInterestDetailsStore.get().get();
    }
    POIParkingDetailsStore* pOIParkingDetailsStoreObject() const {
        return pOIParkingDetailsStore.get().get();
    }
    SearchDestinationStore* searchDestinationStoreObject() const {
        return searchDestinationStore.get().get();
    }
    JourneySearchStore* journeySearchStoreObject() const { return journeySearchStore.get().get(); }
    TurnByTurnNavigationStore* turnByTurnNavigationStoreObject() const {
        return turnByTurnNavigationStore.get().get();
    }
    TurnByTurnNavigationViewState* turnByTurnNavigationStateObject() const {
        return turnByTurnNavigationState.get().get();
    }
    bool hasSelectedSearchResult() const { return selectedSearchResult.get() != nullptr; }
    QString selectedSearchResultName() const;
    QString selectedSearchResultAddress() const;
    bool hasJourneyDetailsItem() const { return journeyDetailsItem.get() != nullptr; }
    QVariant journeyDetailsItemHandle() const;
    int recentSearchCount() const { return int(recentSearchItems.get().size()); }

Q_SIGNALS:
    void isOnboardingShownChanged();
    void pointOfInterestDetailsStoreChanged();
    void pOIParkingDetailsStoreChanged();
    void searchDestinationStoreChanged();
    void selectedSearchResultChanged();
    void journeySearchStoreChanged();
    void journeyDetailsItemChanged();
    void turnByTurnNavigationStoreChanged();
    void turnByTurnNavigationStateChanged();
    void recentSearchItemsChanged();

private:
    // Over `own`'s map store and location when it is given, else over `mapStore` and `usersLocation`.
    CardPresentationStore(std::unique_ptr<OwnMapStore> own, MapStore* mapStore,
                          const UserLocationDataSource* usersLocation, UserDefaults& defaults,
                          IdentityProviding& identity, QObject* parent);
    void processLocalStorageData(UserDefaults& defaults, IdentityProviding& identity);
    void refreshDistances(const std::vector<std::shared_ptr<SearchDestinationListItem>>& items) const;

    const UserLocationDataSource& m_usersLocation;
    rx::CancellableSet m_cancellables;
};

} // namespace orvel
