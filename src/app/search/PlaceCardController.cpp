/*
 * Works out what a place card shows from the picked place, the dropped-pin and origin flags and
 * the saved favourites. The getters cache nothing: they compute from the current members, and
 * placeChanged tells the views to read them all again. A place arrives through setPlace, called
 * directly or by the subscription that setCardStore makes. A second subscription, made by
 * setFavouriteManager, emits the same signal when the saved places change.
 */
#include "search/PlaceCardController.h"

#include "app/backend/LaunchConfigurationStore.h"
#include "app/common/AnalyticsManager.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelStaticContent.h"
#include "app/model/Favourites.h"
#include "favourites/FavouriteManager.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/WeakOwner.h"
#include "search/SearchCardHost.h"

namespace orvel {

namespace {

const QString& droppedPinTitle() {
    return LocalizedString::Map::FindingOnMap::dropped_pin();
}

} // namespace

PlaceCardController::PlaceCardController(QObject* parent)
    : QObject(parent) {}

FavouriteManager* PlaceCardController::favouriteManager() const {
    return m_favourites.data();
}

void PlaceCardController::setFavouriteManager(FavouriteManager* manager) {
    if (m_favourites == manager)
        return;
    m_favourites = manager;
    // Drops the subscription to the previous manager before a new one is made. The first list
    // delivered by the new one is skipped, because the emit at the end of this setter already
    // makes the views read the present state.
    m_cancellables.clear();
    // The favourite mark follows the saved places.
    if (manager)
        manager->favouriteItems.publisher()
            .dropFirst()
            .sink(rx::weakly(this, [](PlaceCardController& self,
                                      const std::vector<FavouriteItem>&) { Q_EMIT self.placeChanged(); }))
            .store(m_cancellables);
    Q_EMIT placeChanged();
}

PlaceCardController::~PlaceCardController() = default;

void PlaceCardController::setCardStore(QObject* cardStore) {
    if (m_cardStore == cardStore)
        return;
    m_cardStore = cardStore;
    // The store has its own set, so changing it leaves the favourites subscription running.
    m_storeCancellables.clear();
    // The cast yields null for a null object or one that does not implement SearchCardStore. The
    // object is still remembered then, but nothing is followed and the current place stays.
    if (auto* store = qobject_cast<SearchCardStore*>(cardStore)) {
        store->pickedPlace()
            .publisher()
            .sink(rx::weakly(
                this, [](PlaceCardController& self,
                         const std::shared_ptr<const LocationSearchResult>& place) { self.setPlace(place); }))
            .store(m_storeCancellables);
    }
    Q_EMIT cardStoreChanged();
}

void PlaceCardController::setPlace(std::shared_ptr<const LocationSearchResult> place) {
    // There is no equality check, so setting the same place again still refreshes the card. Null
    // is accepted and empties the title and content.
    m_place = std::move(place);
    Q_EMIT placeChanged();
}

void PlaceCardController::setIsDroppedPin(bool value) {
    if (m_isDroppedPin == value)
        return;
    m_isDroppedPin = value;
    Q_EMIT placeChanged();
}

void PlaceCardController::setSearchForOrigin(bool value) {
    if (m_searchForOrigin == value)
        return;
    m_searchForOrigin = value;
    Q_EMIT placeChanged();
}

QString PlaceCardController::title() const {
    if (!m_place)
        return {};
    const QString name = m_place->name();
    if (!m_isDroppedPin)
        return name;
    const auto address = m_place->address();
    // A pin named "Cafe" at "1 High St" is titled "Cafe"; one whose name is also "1 High St" gets
    // the dropped-pin title, as the address then belongs on the second line.
    if (!name.isEmpty() && (!address || name != *address))
        return name;
    return droppedPinTitle();
}

QString PlaceCardController::content() const {
    if (!m_place)
        return {};
    const QString name = m_place->name();
    const auto address = m_place->address();
    // Asking title() keeps the two lines in agreement: "Cafe" has the address below it, while the
    // dropped-pin title has the name, or the address if the name is empty.
    if (!m_isDroppedPin || title() != droppedPinTitle())
        return address.value_or(QString());
    if (!name.isEmpty())
        return name;
    return address.value_or(QString());
}

bool PlaceCardController::hasContent() const {
    // A dropped pin has content even while content() is still empty. For a search result an
    // address that is present but empty also counts.
    return m_place && (m_isDroppedPin || m_place->address().has_value());
}

bool PlaceCardController::isLoading() const {
    if (!m_place || !m_isDroppedPin)
        return false;
    const auto address = m_place->address();
    return (!address || address->isEmpty()) && m_place->name().isEmpty();
}

bool PlaceCardController::showsFavouriteButton() const {
    if (!m_place || OrvelStaticContent::isOrvelFlavour() ||
        !LaunchConfigurationStore::sharedInstance().isFavouritesEnabled())
        return false;
    if (!m_isDroppedPin)
        return true;
    // A pin cannot be saved while it is loading, nor when its id is merely its name.
    return !isLoading() && m_place->id() != m_place->name();
}

bool PlaceCardController::isFavourited() const {
    // The QPointer turns null when the manager is destroyed, so this also covers a manager that
    // has gone.
    if (!m_place || !m_favourites)
        return false;
    for (const FavouriteItem& item : m_favourites->favouriteItems.get())
        if (item.id() == m_place->id())
            return true;
    return false;
}

QString PlaceCardController::pinIcon() const {
    // The icon depends on the object picked, not on isFavourited(): a search result for a saved
    // place keeps the pin icon. A null place casts to null and gets the pin icon too.
    if (const auto* favourite = dynamic_cast<const FavouriteItem*>(m_place.get()))
        return favouriteTypeIcon(favourite->type());
    return OrvelStaticContent::isPellFlavour() ? QStringLiteral("drop_pin_ic_pell")
                                               : QStringLiteral("drop_pin_ic");
}

QString PlaceCardController::routeText() const {
    if (m_isDroppedPin && m_searchForOrigin)
        return LocalizedString::lookup(QStringLiteral("journey_select_location")).toUpper();
    return LocalizedString::lookup(QStringLiteral("shared_route")).toUpper();
}

bool PlaceCardController::routeShowsIcon() const {
    // Must stay the opposite of the condition in routeText(), so that the icon goes with the
    // shared_route text.
    return !(m_isDroppedPin && m_searchForOrigin);
}

void PlaceCardController::trackAppearance() const {
    AnalyticsManager::sharedInstance().trackState(QStringLiteral("orvel:map:search_result"),
                                                  QMap<QString, QString>{});
}

void PlaceCardController::trackRouteTapped() const {
    AnalyticsUseCase& analytics = AnalyticsManager::sharedInstance();
    analytics.trackEvent(AnalyticsConstants::AppEvent::route_button_tapped);
    // Sends the localised shared_route text instead of routeText(), so the value does not vary
    // with the two flags.
    analytics.captureNamedEvent(AnalyticsConstants::NamedEvent::route_button_tapped,
                                LocalizedString::lookup(QStringLiteral("shared_route")).toUpper());
}

} // namespace orvel

#include "moc_PlaceCardController.cpp"
