/*
 * Gathers what the dashboard shows from the favourites manager, the map store and the launch
 * configuration, and announces changes through its signals. The manager and the map store can be
 * replaced or set to null at any time; each setter first drops its links to the old object, then
 * connects to the new one. Values from the map are copied into members or passed to the parking
 * list, while favourites are read from the manager whenever they are asked for. The feature
 * switches are functions, so each query sees their current answer.
 */
#include "DashboardController.h"

#include "app/backend/LaunchConfigurationStore.h"
#include "app/common/AnalyticsManager.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelStaticContent.h"
#include "app/common/UrlOpener.h"
#include "app/model/Favourites.h"
#include "favourites/FavouriteManager.h"
#include "map/MapStore.h"
#include "parking/OffStreetParkingListBinding.h"

#include <QUrl>
#include <QVariantMap>

namespace orvel {

DashboardController::Services DashboardController::Services::shared() {
    Services services;
    services.analytics = &AnalyticsManager::sharedInstance();
    // Read once when the services are made, unlike the two switches below, which ask the store on
    // each call.
    services.isOrvel = OrvelStaticContent::isOrvelFlavour();
    services.favouritesOn = [] { return LaunchConfigurationStore::sharedInstance().isFavouritesEnabled(); };
    services.offersOn = [] {
        return LaunchConfigurationStore::sharedInstance().isOffersAndDiscountsEnabled();
    };
    return services;
}

DashboardController::DashboardController(QObject* parent)
    : DashboardController(Services::shared(), parent) {
    // Only this constructor follows the launch configuration. With services passed in, a switch
    // that changes its answer does not cause a changed signal by itself.
    connect(&LaunchConfigurationStore::sharedInstance(), &LaunchConfigurationStore::hasCompletedChanged, this,
            &DashboardController::changed);
}

DashboardController::DashboardController(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_parkingList(std::make_unique<OffStreetParkingListModel>()) {}

DashboardController::~DashboardController() = default;

void DashboardController::setFavourites(FavouriteManager* manager) {
    if (m_favourites == manager)
        return;
    // Without this, the previous manager would go on triggering changed after being replaced.
    for (const auto& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_favourites = manager;
    if (manager) {
        for (auto signal :
             {&FavouriteManager::favouriteItemsChanged, &FavouriteManager::favouritePOIItemsChanged,
              &FavouriteManager::favouritePOIItemsStoreChanged, &FavouriteManager::statusChanged})
            m_connections.push_back(connect(manager, signal, this, &DashboardController::changed));
    }
    // Also emitted when the manager becomes null, since the places, the stop count and the problem
    // text then turn empty.
    Q_EMIT changed();
}

void DashboardController::setMapStore(MapStore* map) {
    if (m_mapStore == map)
        return;
    // The old store's subscriptions go first, so its values can no longer reach the flags reset
    // below.
    m_mapCancellables.clear();
    m_mapStore = map;
    // Reset before subscribing, so that a value delivered during the subscription is not
    // overwritten.
    m_zoomedOutForParking = false;
    m_noParkingInArea = false;
    if (map) {
        bindOffStreetParkingList(*m_parkingList, *map, m_mapCancellables);
        // The closures hold a QPointer, which turns null when the controller is destroyed; a value
        // arriving after that is ignored.
        QPointer<DashboardController> self(this);
        // The card mirrors the map's parking notices: every value the map publishes is copied.
        map->shouldShowZoomingToViewParkings.publisher()
            .sink([self](bool zoomedOut) {
                if (!self)
                    return;
                self->m_zoomedOutForParking = zoomedOut;
                Q_EMIT self->changed();
            })
            .store(m_mapCancellables);
        map->showNoParkingThisArea.publisher()
            .sink([self](bool empty) {
                if (!self)
                    return;
                self->m_noParkingInArea = empty;
                Q_EMIT self->changed();
            })
            .store(m_mapCancellables);
        map->hasUserLocation.publisher()
            .sink([self](bool known) {
                if (self)
                    self->m_parkingList->setHasUserLocation(known);
            })
            .store(m_mapCancellables);
        // The map's active filter drives parking mode: choosing parking hides the favourites strip
        // and the explore part, and any other filter lets them show again.
        map->filterActive.publisher()
            .sink([self](FilterPOIType filter) {
                if (self)
                    self->setParkingMode(filter == FilterPOIType::parking);
            })
            .store(m_mapCancellables);
    }
    Q_EMIT mapStoreChanged();
    Q_EMIT changed();
}

void DashboardController::setFilterMenu(ParkingFilterMenu* menu) {
    if (m_filterMenu == menu)
        return;
    m_filterMenu = menu;
    Q_EMIT filterMenuChanged();
}

void DashboardController::setParkingFilterPresenter(const ParkingFilterPresenter& presenter) {
    m_parkingFilterPresenter = presenter;
    QPointer<DashboardController> self(this);
    // Assigning here replaces the subscription to the previous presenter, so one tap on update is
    // handled once. The menu closes even when no filter copy arrives, but the map's filter changes
    // only when both a map store and a copy exist.
    m_filterApply = presenter.tapUpdate.sink([self](const std::shared_ptr<ParkingFilterStore>& copy) {
        if (!self)
            return;
        if (self->m_filterMenu)
            self->m_filterMenu->close();
        if (self->m_mapStore && copy)
            self->m_mapStore->updateParkingFilter(copy);
    });
    Q_EMIT parkingFilterPresenterChanged();
}

void DashboardController::setParkingMode(bool parking) {
    // Changing between two filters that are not parking leaves the mode as it is, and no signal is
    // sent.
    if (m_parkingMode == parking)
        return;
    m_parkingMode = parking;
    Q_EMIT changed();
}

bool DashboardController::showsStrip() const {
    // A switch function that was not supplied counts as off; testing it first also avoids calling
    // an empty std::function, which would throw.
    return !m_services.isOrvel && m_services.favouritesOn && m_services.favouritesOn() && !m_parkingMode;
}

bool DashboardController::showsFavouriteStops() const {
    return showsStrip() && stopCount() > 0;
}

bool DashboardController::showsExplore() const {
    // Unlike the strip, this does not depend on the flavour or on the favourites switch.
    return !m_parkingMode && m_services.offersOn && m_services.offersOn();
}

QVariantList DashboardController::places() const {
    QVariantList list;
    if (!m_favourites)
        return list;
    int index = 0;
    for (const FavouriteItem& item : m_favourites->favouriteItems.get())
        list.append(QVariantMap{{QStringLiteral("uniqueId"), item.uniqueId()},
                                {QStringLiteral("name"), item.name()},
                                {QStringLiteral("icon"), favouriteTypeIcon(item.type())},
                                {QStringLiteral("index"), index++}});
    return list;
}

int DashboardController::stopCount() const {
    return m_favourites ? int(m_favourites->favouritePOIItems.get().size()) : 0;
}

QString DashboardController::problem() const {
    // Errors are reported only while the strip is visible, so a hidden strip gives an empty text.
    if (!m_favourites || !showsStrip())
        return {};
    // A saving error is checked first and hides a fetching error present at the same time.
    if (m_favourites->hasSavingError())
        return LocalizedString::lookup(QStringLiteral("error_alert_generic_message"));
    if (m_favourites->hasFetchingError())
        return LocalizedString::lookup(QStringLiteral("error_generic_message"));
    return {};
}

void DashboardController::retry() {
    if (m_favourites)
        m_favourites->retry();
}

void DashboardController::openOfferDiscountLink(const QString& link) {
    const QUrl url(link, QUrl::StrictMode);
    // A link without a scheme, such as "offers/today", is dropped here: nothing opens and no tap
    // is recorded.
    if (link.isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return;
    // The result is not used: the tap is recorded whether or not the link opened, and UrlOpener
    // shows the alert for a refusal.
    UrlOpener::open(url);
    if (!m_services.analytics)
        return;
    m_services.analytics->trackEvent(AnalyticsConstants::AppEvent::offers_and_discounts_tapped);
    m_services.analytics->captureNamedEvent(AnalyticsConstants::NamedEvent::offers_and_discounts_tapped,
                                            LocalizedString::Dashboard::link_offers());
}

} // namespace orvel

#include "moc_DashboardController.cpp"
