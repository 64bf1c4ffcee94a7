/*
 * Listens to two channels of the map store and turns each delivery into something on screen.
 * Setting the store subscribes to both; an error then goes through handleError, which drops it,
 * raises the update alert or hands it to the installed banner with a retry closure. The view state
 * supplies, through a shared slot, the subject that a retry clears.
 */
#include "MapChromeHost.h"

#include "MapChrome.h"
#include "MapEventsSource.h"
#include "MapStore.h"
#include "app/common/AnalyticsConstants.h"
#include "app/common/AnalyticsManager.h"
#include "app/common/DebugLog.h"
#include "app/common/OrvelAlert.h"
#include "platform/reactive/AnyPublisher.h"

namespace orvel {

namespace {
// Built on the first call, so it can be set whatever the order of static initialisation. One
// presenter serves all hosts and stays empty until the shell sets it.
MapChromeHost::RetryBannerPresenter& bannerPresenter() {
    static MapChromeHost::RetryBannerPresenter presenter;
    return presenter;
}
} // namespace

void MapChromeHost::setRetryBannerPresenter(RetryBannerPresenter presenter) {
    bannerPresenter() = std::move(presenter);
}

MapChromeHost::MapChromeHost(QObject* parent)
    : QObject(parent) {}

MapChromeHost::~MapChromeHost() = default;

void MapChromeHost::setStore(MapStore* store) {
    // Setting the same store again must not resubscribe, as that would replay its current error
    // and raise the alert or banner twice.
    if (m_store == store)
        return;
    m_errors.cancel();
    m_legendRequests.cancel();
    // Assigned before subscribing, because the replay can reach handleError at once and the retry
    // copies m_store there.
    m_store = store;
    if (m_store) {
        QPointer<MapChromeHost> self(this);
        // The error channel replays its current value, so a failure already there is handled now.
        m_errors = m_store->presentErrorAlertPublisher.sink([self](const std::optional<AnyError>& error) {
            if (self)
                self->handleError(error);
        });
        m_legendRequests = m_store->presentParkingLegendPublisher.sink(
            [](Unit) { MapChrome::presentLegendSheet(FilterPOIType::parking); });
    }
    Q_EMIT storeChanged();
}

void MapChromeHost::setViewState(QObject* viewState) {
    if (m_viewState == viewState)
        return;
    m_viewState = viewState;
    // A null view state, or one without the interface, empties the slot. The write goes into the
    // shared object, so retries already handed out see the change too.
    auto* source = qobject_cast<MapEventsSource*>(viewState);
    *m_loadingErrors = source ? LoadingErrors(source->mapEvents().mapLoadingError) : std::nullopt;
    Q_EMIT viewStateChanged();
}

void MapChromeHost::appeared() const {
    if (!m_store)
        return;
    const bool cycling = m_store->mapType.get() != MapStoreType::publicTransport || m_store->preferCycleStyle;
    const auto screen =
        cycling ? AnalyticsConstants::ScreenName::bike_map_home : AnalyticsConstants::ScreenName::map_home;
    AnalyticsManager::sharedInstance().trackState(AnalyticsConstants::value(screen),
                                                  QMap<QString, QString>{});
}

void MapChromeHost::handleError(const std::optional<AnyError>& error) {
    // A request that was cancelled (a newer one replaced it) failed nothing.
    if (!error || error->isCancellation())
        return;
    // Copies, so the retries outlive this host.
    const QPointer<MapStore> store = m_store;
    const std::shared_ptr<const LoadingErrors> errors = m_loadingErrors;
    // A pinning failure means this app version cannot talk to the backend any more.
    if (error->isCancelledURLError()) {
        OrvelAlert::appUpdateAlert(
            OrvelAlert::OrvelAlertId::mapView,
            [store] {
                if (store)
                    store->retryFetchPointsOfInterest();
            },
            false);
        return;
    }
    // Calling an empty std::function throws, so the failure is only logged.
    if (!bannerPresenter()) {
        print(QStringLiteral("Map fetch failed and no banner is installed"));
        return;
    }
    bannerPresenter()(*error, [store, errors] { retry(store, *errors); });
}

// The two halves are independent: with the store gone nothing is fetched, yet the panel is still
// withdrawn.
void MapChromeHost::retry(const QPointer<MapStore>& store, const LoadingErrors& loadingErrors) {
    if (store) {
        if (store->lastFilterActive.get() == FilterPOIType::parking)
            store->retryFetchPOIParking(false, false);
        else
            store->retryFetchPointsOfInterest();
    }
    if (loadingErrors)
        loadingErrors->send(std::nullopt);
}

} // namespace orvel

#include "moc_MapChromeHost.cpp"
