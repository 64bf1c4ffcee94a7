/*
 * Holds the state shared by the cards of the map screen and passes its changes on as Qt signals.
 * The store either builds its own map store with what that needs or borrows one from the caller;
 * both routes meet in one private constructor. That constructor connects the notifications first
 * and then loads the stored recent searches, so that loading them already refreshes their
 * distances. The same step handles the first launch of the app.
 */
#include "cards/CardPresentationStore.h"

#include "app/backend/IdentityProviding.h"
#include "app/backend/LaunchConfigurationStore.h"
#include "app/common/DebugLog.h"
#include "app/common/OrvelConstants.h"
#include "app/common/UserLocationDataSource.h"
#include "app/map/MapStore.h"
#include "app/map/OfferDiscountStore.h"
#include "app/parking/ParkingTimeStore.h"
#include "cards/MapScreenServices.h"
#include "guidance/TurnByTurnNavigationStore.h"
#include "guidance/TurnByTurnNavigationViewState.h"
#include "parking/POIParkingDetailsStore.h"
#include "planner/JourneyDetailItem.h"
#include "planner/JourneyDetailsController.h"
#include "planner/JourneySearchStore.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/WeakOwner.h"
#include "search/SearchDestinationListItem.h"
#include "search/SearchDestinationStore.h"
#include "stops/PointOfInterestDetailsStore.h"

#include <QJsonObject>

namespace orvel {

// Bundles a map store with the objects it is constructed from, for the case where no map store is
// passed in.
struct CardPresentationStore::OwnMapStore {
    OwnMapStore(const MapScreenServices& services, UserDefaults& defaults, rx::Scheduler& scheduler,
                const QString& flavour)
        : usersLocation(services.usersLocation)
        , parkingTime(services.clock)
        , store(services.mapData, services.usersLocation, services.configuration,
                MapStoreType::publicTransport, parkingTime, offers, services.favouriteManager, defaults,
                scheduler, services.clock, flavour) {}

    const UserLocationDataSource& usersLocation;
    // The parking and offer stores are declared before the map store because its constructor
    // receives them. Members are destroyed in reverse order, so the map store also goes before
    // they do.
    ParkingTimeStore parkingTime;
    OfferDiscountStore offers;
    MapStore store;
};

CardPresentationStore::CardPresentationStore(UserDefaults& defaults, IdentityProviding& identity,
                                             rx::Scheduler& scheduler, const QString& flavour,
                                             QObject* parent)
    : CardPresentationStore(
          std::make_unique<OwnMapStore>(MapScreenServices::shared(), defaults, scheduler, flavour), nullptr,
          nullptr, defaults, identity, parent) {}

// The caller keeps ownership of the map store and the location source, and both must outlive this
// object.
CardPresentationStore::CardPresentationStore(MapStore& store, const UserLocationDataSource& usersLocation,
                                             UserDefaults& defaults, IdentityProviding& identity,
                                             QObject* parent)
    : CardPresentationStore(nullptr, &store, &usersLocation, defaults, identity, parent) {}

// Expects either an owned bundle or both pointers. The pointers are null when a bundle is given
// and are read only without one. After the move the parameter is empty, so the initialisers use
// m_ownMapStore, which must be initialised before the two members that depend on it.
CardPresentationStore::CardPresentationStore(std::unique_ptr<OwnMapStore> own, MapStore* store,
                                             const UserLocationDataSource* usersLocation,
                                             UserDefaults& defaults, IdentityProviding& identity,
                                             QObject* parent)
    : QObject(parent)
    , m_ownMapStore(std::move(own))
    , mapStore(m_ownMapStore ? &m_ownMapStore->store : store)
    , m_usersLocation(m_ownMapStore ? m_ownMapStore->usersLocation : *usersLocation) {
    // Each property gets a callback that emits its Qt change signal, so bindings follow plain
    // assignments made from C++.
    isOnboardingShown.setNotify([this] { Q_EMIT isOnboardingShownChanged(); });
    pointOfInterestDetailsStore.setNotify([this] { Q_EMIT pointOfInterestDetailsStoreChanged(); });
    pOIParkingDetailsStore.setNotify([this] { Q_EMIT pOIParkingDetailsStoreChanged(); });
    searchDestinationStore.setNotify([this] { Q_EMIT searchDestinationStoreChanged(); });
    selectedSearchResult.setNotify([this] { Q_EMIT selectedSearchResultChanged(); });
    journeySearchStore.setNotify([this] { Q_EMIT journeySearchStoreChanged(); });
    journeyDetailsItem.setNotify([this] { Q_EMIT journeyDetailsItemChanged(); });
    turnByTurnNavigationStore.setNotify([this] { Q_EMIT turnByTurnNavigationStoreChanged(); });
    turnByTurnNavigationState.setNotify([this] { Q_EMIT turnByTurnNavigationStateChanged(); });
    recentSearchItems.setNotify([this] { Q_EMIT recentSearchItemsChanged(); });

    // Subscribed before the stored items are loaded, so a list assigned during construction passes
    // through the same distance refresh as a later one.
    recentSearchItems.publisher()
        .sink(rx::weakly(this,
                         [](CardPresentationStore& self,
                            const std::vector<std::shared_ptr<SearchDestinationListItem>>& items) {
                             self.refreshDistances(items);
                         }))
        .store(m_cancellables);
    processLocalStorageData(defaults, identity);
}

// Defined here, where OwnMapStore is a complete type, because the unique pointer needs the full
// type to delete it.
CardPresentationStore::~CardPresentationStore() = default;

// Restores the recent searches, then settles the first-launch state. The constructor calls it
// last, once the notifications are in place.
void CardPresentationStore::processLocalStorageData(UserDefaults& defaults, IdentityProviding& identity) {
    // A stored value that is no list gives no items; an element that is no readable place is
    // skipped and logged, and the others are kept.
    if (const auto stored = defaults.array(QLatin1String(SearchDestinationListItem::recentSearchItemsKey))) {
        // The location is read once, so that all restored items are created with the same
        // position, or with none when it is unknown.
        const std::optional<Coordinate> location = m_usersLocation.usersLocation().value();
        auto items = recentSearchItems.get();
        for (const QVariant& element : *stored) {
            // An element must be a map whose "destinationResult" entry is itself a map. A stored
            // plain string, for example, becomes an invalid QVariant here, gives no result and is
            // skipped.
            const QVariant place = element.typeId() == QMetaType::QVariantMap
                                       ? element.toMap().value(QStringLiteral("destinationResult"))
                                       : QVariant();
            const auto result = place.typeId() == QMetaType::QVariantMap
                                    ? DestinationResult::mapJson(QJsonObject::fromVariantMap(place.toMap()))
                                    : std::nullopt;
            if (!result) {
                print(QStringLiteral("A stored recent search is unreadable and skipped"));
                continue;
            }
            items.push_back(std::make_shared<SearchDestinationListItem>(*result, location));
        }
        // The list is collected in a local and assigned once, so observers see one change instead
        // of one per item. With nothing to show, the property is not written.
        if (!items.empty())
            recentSearchItems = std::move(items);
    }

    // Read before the flag is stored below; otherwise the first launch would look like a later
    // one.
    const bool openedBefore = OrvelUserDefaults::isAppOpenAtLeastOne(defaults);
    // The value follows openedBefore: false on the first launch and true on later ones.
    isOnboardingShown = openedBefore;
    // Runs on the first launch only, so that the app does not start with a session left from
    // before its defaults existed.
    if (!openedBefore)
        identity.logout();
    OrvelUserDefaults::setIsAppOpenAtLeastOne(defaults, true);
}

// The method is const because it changes the items behind the pointers and not the store. Null
// entries are skipped, and an unknown location is passed on as an empty optional.
void CardPresentationStore::refreshDistances(
    const std::vector<std::shared_ptr<SearchDestinationListItem>>& items) const {
    const std::optional<Coordinate> current = m_usersLocation.usersLocation().value();
    for (const auto& item : items)
        if (item)
            item->refreshDistance(current);
}

// Ends the journey search and clears the map's selection and route ends. This store's own
// selectedSearchResult is left as it is, so the card's place survives a reset.
void CardPresentationStore::reset() {
    journeySearchStore = nullptr;
    mapStore->selectedSearchResult = nullptr;
    mapStore->fromToCoordinates = std::nullopt;
}

QVariant CardPresentationStore::journeyDetailsItemHandle() const {
    // Without an item this gives an invalid QVariant, not one that wraps a null pointer, so a
    // caller can test it with isValid().
    return journeyDetailsItem.get() ? QVariant::fromValue(journeyDetailsItem.get()) : QVariant();
}

QString CardPresentationStore::selectedSearchResultName() const {
    return selectedSearchResult.get() ? selectedSearchResult.get()->name() : QString();
}

QString CardPresentationStore::selectedSearchResultAddress() const {
    // A missing selection and a selection without an address both give an empty string, so the
    // caller needs no null check.
    return selectedSearchResult.get() ? selectedSearchResult.get()->address().value_or(QString()) : QString();
}

} // namespace orvel

#include "moc_CardPresentationStore.cpp"
