/*
 * Keeps the state behind one stop's card: it fetches the stop, decodes it, and turns it, with the
 * chosen routes and the traveller's favourites, into the values and chips that QML reads. Both
 * constructors end in setUp, which wires the change signals, makes the departures store and starts
 * the first fetch. Route choices flow from the chips through selectedRoutesFilters to the
 * departures store, and a focused departure flows back from it to followFocus, which makes or
 * drops the timetable store. Favourites and details can arrive in either order, so both paths
 * finish in applyFavouriteStops. Failures of the details, whether in fetching or decoding, meet in
 * handleError.
 */
#include "stops/PointOfInterestDetailsStore.h"

#include "app/backend/DepartureTimetableDataSource.h"
#include "app/backend/LaunchConfigurationStore.h"
#include "app/backend/PointOfInterestDetailsDataSource.h"
#include "app/backend/ScheduledDeparturesDataSource.h"
#include "app/common/AnalyticsConstants.h"
#include "app/common/AnalyticsManager.h"
#include "app/common/DebugLog.h"
#include "app/common/HexColor.h"
#include "app/common/LocalizedString.h"
#include "app/common/ModalPresenter.h"
#include "app/common/StringFormat.h"
#include "app/kit/DetailsLoadFailure.h"
#include "app/kit/OrvelBannerStore.h"
#include "app/kit/OrvelColors.h"
#include "app/model/GeoJSONDecoder.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Text.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/WeakOwner.h"
#include "stops/DepartureTimetableStore.h"
#include "stops/DisruptionAlerts.h"
#include "stops/ScheduledDepartureListItem.h"
#include "stops/ScheduledDeparturesConfiguration.h"
#include "stops/ScheduledDeparturesStore.h"

#include <QVariantMap>

#include <algorithm>

namespace orvel {

namespace {

// StopDetailsServices holds only a raw pointer to its clock, so the default one is a
// function-local static that outlives the stores using it.
const Clock& systemClock() {
    static const SystemClock clock;
    return clock;
}

// The values are positional and must follow the field order of StopDetailsServices. The null
// configuration and clock are placeholders that setUp replaces, while the null banner stays until
// setAlertStore is called.
StopDetailsServices servicesOf(const StopDataSources& sources, rx::Scheduler& scheduler) {
    return StopDetailsServices{sources.details,
                               sources.departures,
                               sources.timetables,
                               nullptr,
                               scheduler,
                               nullptr,
                               nullptr,
                               {},
                               {}};
}

// Compares ids alone, so a saved route still matches when its name or colour differs from the
// stop's current data.
bool hasRoute(const std::vector<Route>& routes, const QString& id) {
    return std::any_of(routes.begin(), routes.end(), [&](const Route& r) { return r.id == id; });
}

} // namespace

PointOfInterestDetailsStore::PointOfInterestDetailsStore(QString id, StopDetailsServices services,
                                                         std::vector<Route> selected,
                                                         std::vector<Route> favourites,
                                                         std::function<void()> retry, QObject* parent)
    : QObject(parent)
    , pointOfInterestId(std::move(id))
    , favouriteRoutes(std::move(favourites))
    , m_services(std::move(services))
    , m_retryAction(std::move(retry)) {
    // Runs in the body because setUp reads pointOfInterestId and m_services, which must both be
    // initialised by then.
    setUp(std::move(selected));
}

PointOfInterestDetailsStore::PointOfInterestDetailsStore(QString id, const StopDataSources& dataSources,
                                                         rx::Scheduler& scheduler,
                                                         std::vector<Route> selected,
                                                         std::vector<Route> favourites,
                                                         std::function<void()> retry, QObject* parent)
    : PointOfInterestDetailsStore(std::move(id), servicesOf(dataSources, scheduler), std::move(selected),
                                  std::move(favourites), std::move(retry), parent) {}

// The order matters: signals are connected before values change, the selection and the defaults
// are in place before the departures store takes them, and the details fetch starts last.
void PointOfInterestDetailsStore::setUp(std::vector<Route> selected) {
    // The chips are built from the stop's routes and favourite marks as well as the selection, so
    // a change of stop has to announce both signals.
    pointOfInterest.setNotify([this] {
        Q_EMIT pointOfInterestChanged();
        Q_EMIT routeChipsChanged();
    });
    selectedRoutesFilters.setNotify([this] { Q_EMIT routeChipsChanged(); });
    timetableStore.setNotify([this] { Q_EMIT timetableStoreChanged(); });
    selectedRoutesFilters = std::move(selected);

    // Both pointers are dereferenced when the departures store is made below, so the defaults must
    // be filled in first.
    if (!m_services.clock)
        m_services.clock = &systemClock();
    if (!m_services.configuration)
        m_services.configuration = &ScheduledDeparturesConfiguration::shared();
    scheduledDeparturesStore = std::make_shared<ScheduledDeparturesStore>(
        pointOfInterestId, m_services.departures, *m_services.configuration,
        selectedRoutesFilters.publisher(), m_services.scheduler, *m_services.clock);
    // Each focus change of the departures store ends in followFocus, with a null row meaning that
    // the focus was cleared.
    m_focusCancellable = scheduledDeparturesStore->onFocusScheduledDeparture.publisher().sink(rx::weakly(
        this, [](PointOfInterestDetailsStore& self, const std::shared_ptr<ScheduledDepartureListItem>& row) {
            self.followFocus(row);
        }));
    fetchDetails();
}

// Subscriptions are cancelled while the members are still whole, since the members and the QObject
// base are destroyed only after this body has run.
PointOfInterestDetailsStore::~PointOfInterestDetailsStore() {
    fetchDetailsCancellable.cancel();
    m_focusCancellable.cancel();
    m_timetableErrors.cancel();
    m_favouritesCancellable.cancel();
    print(QStringLiteral("deinit PointOfInterestDetailsStore"));
}

void PointOfInterestDetailsStore::setLoading(bool loading) {
    // A refetch during a running fetch sets true over true, so QML gets no needless signal.
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void PointOfInterestDetailsStore::fetchDetails() {
    // The old request ends before the state is reset, so a late answer from it cannot overwrite
    // what the new fetch brings.
    fetchDetailsCancellable.cancel();
    presentErrorAlertPublisher.send(std::nullopt);
    setLoading(true);
    fetchDetailsCancellable =
        m_services.details.fetchPointOfInterestDetails(pointOfInterestId)
            .receiveOn(m_services.scheduler)
            .sink(
                rx::weakly(this,
                           [](PointOfInterestDetailsStore& self, const rx::Completion<AnyError>& completion) {
                               // Loading ends on success and failure alike, and before
                               // handleError, whose loadFailed can make the owner close the card.
                               self.setLoading(false);
                               if (completion.failure)
                                   self.handleError(*completion.failure);
                           }),
                rx::weakly(this, [](PointOfInterestDetailsStore& self, const QByteArray& body) {
                    auto decoded = GeoJSONDecoder::decodePointOfInterest(body);
                    // A body that arrived but cannot be decoded takes the same path as a failed
                    // request, and a stop loaded earlier stays in place.
                    if (!decoded.ok()) {
                        self.handleError(AnyError(decoded.error()));
                        return;
                    }
                    const auto& feature = decoded.value();
                    PointOfInterest stop = feature.properties;
                    // The lookup, when set, overrides the backend's favourite flag; without one
                    // the decoded flag stands.
                    if (self.m_services.isFavourited)
                        stop.isFavourite = self.m_services.isFavourited(self.pointOfInterestId);
                    // The routes come from the list given at construction, which may be older than
                    // the list being followed; applyFavouriteStops below corrects them.
                    stop.favouritedRoutes = self.favouriteRoutes;
                    // The stop is copied rather than moved because the journey end built next
                    // still reads its id, name and address.
                    self.pointOfInterest = stop;
                    self.locationSearchResult = std::make_shared<const DestinationResult>(
                        stop.id, feature.geometry, stop.name, stop.address, QString());
                    // The favourites may have changed while the stop loaded.
                    self.applyFavouriteStops();
                }));
}

// A list that comes before the details is stored and applied when the fetch completes; one that
// comes later updates the shown stop at once.
void PointOfInterestDetailsStore::followFavouriteStops(
    rx::AnyPublisher<std::vector<PointOfInterest>, rx::Never> favouriteStops) {
    m_favouritesCancellable = favouriteStops.receiveOn(m_services.scheduler)
                                  .sink(rx::weakly(this, [](PointOfInterestDetailsStore& self,
                                                            const std::vector<PointOfInterest>& stops) {
                                      self.m_favouriteStops = stops;
                                      self.applyFavouriteStops();
                                  }));
}

void PointOfInterestDetailsStore::applyFavouriteStops() {
    const auto& shown = pointOfInterest.get();
    // Needs both a loaded stop and a received list. A missing list differs from an empty one: the
    // first changes nothing, the second clears the favourite state.
    if (!shown || !m_favouriteStops)
        return;
    // Looks for the id the card was opened with, not the id inside the decoded stop.
    const auto saved =
        std::find_if(m_favouriteStops->begin(), m_favouriteStops->end(),
                     [&](const PointOfInterest& stop) { return stop.id == pointOfInterestId; });
    const bool isFavourite = saved != m_favouriteStops->end();
    const std::vector<Route> routes = isFavourite ? saved->favouritedRoutes : std::vector<Route>{};
    // Assigning would signal a change and rebuild the chips, so a list that leaves this stop's
    // flag and routes as they were ends here.
    if (shown->isFavourite == isFavourite && shown->favouritedRoutes == routes)
        return;
    // The published value is read through a const reference, so the change is made on a copy and
    // assigned once, letting flag and routes change together.
    PointOfInterest updated = *shown;
    updated.isFavourite = isFavourite;
    updated.favouritedRoutes = routes;
    pointOfInterest = std::move(updated);
}

// Hands the failure to presentDetailsLoadFailure with three ways out: sending the error to the
// alert publisher, fetching again, or the banner with the owner's retry. Its result tells which
// one was shown.
void PointOfInterestDetailsStore::handleError(const AnyError& error) {
    // A failure shown as the retry banner closes the card (its owner closes it on loadFailed); the
    // banner's retry is the owner's, which opens the card on this stop again with a fresh store.
    const auto shown = presentDetailsLoadFailure(
        error, [this](const AnyError& failure) { presentErrorAlertPublisher.send(failure); },
        [guard = QPointer<PointOfInterestDetailsStore>(this)] {
            // The retry may be chosen after this store is gone; QPointer is null by then and the
            // call does nothing.
            if (guard)
                guard->fetchDetails();
        },
        m_services.alertStore, m_retryAction);
    // Only the retry banner closes the card; after any other outcome it stays open on this store.
    if (shown == DetailsLoadFailureShown::retryBanner)
        Q_EMIT loadFailed();
}

void PointOfInterestDetailsStore::followFocus(const std::shared_ptr<ScheduledDepartureListItem>& focused) {
    // Clearing the focus also ends the error subscription, so a dropped timetable can no longer
    // raise a banner. The inner check avoids a signal when there was no timetable.
    if (!focused) {
        m_timetableErrors.cancel();
        if (timetableStore.get())
            timetableStore = nullptr;
        return;
    }
    // One timetable per focused departure: the same departure keeps its store (and its request).
    const auto& current = timetableStore.get();
    // The comparison is by departureId, not by row object, so a new row for the same departure
    // keeps the existing store and the row it was made with.
    if (current && current->scheduledDeparture->departureId == focused->departureId)
        return;
    auto store =
        std::make_shared<DepartureTimetableStore>(focused, m_services.timetables, m_services.scheduler);
    // A failed run shows the close banner; the list stays empty.
    m_timetableErrors = store->presentErrorAlertPublisher.sink(
        rx::weakly(this, [](PointOfInterestDetailsStore& self, const AnyError& error) {
            // The banner is read when the error arrives, so one set or removed after the focus
            // still takes effect. Its action dismisses the modal that shows the run.
            if (self.m_services.alertStore)
                self.m_services.alertStore->showGenericBanner(
                    error, [] { ModalPresenter::dismissModalPublisher().send(Unit{}); },
                    kit::BannerType::Type::Close);
        }));
    // Published after the error subscription is in place, so whoever reacts to the new store finds
    // its failures already handled.
    timetableStore = store;
}

// The new selection is computed from the current one and the stop's own routes; until the stop has
// loaded, that list of routes is empty.
void PointOfInterestDetailsStore::toggleRoute(const QString& routeId) {
    const auto& stop = pointOfInterest.get();
    std::vector<Route> selection = toggledRouteSelection(selectedRoutesFilters.get(), routeId,
                                                         stop ? stop->routes : std::vector<Route>{}, false);
    if (selection != selectedRoutesFilters.get()) // an unknown route refetches nothing
        selectedRoutesFilters = std::move(selection);
}

void PointOfInterestDetailsStore::selectAllRoutes() {
    // An empty selection stands for all routes, which is also what allRoutesSelected and the
    // show-all chip test. Unlike toggleRoute, this assigns without comparing first.
    selectedRoutesFilters = std::vector<Route>{};
}

QString PointOfInterestDetailsStore::address() const {
    const auto& stop = pointOfInterest.get();
    // The result is empty both before loading and for a stop without an address; isLoaded and
    // hasAddress tell the two apart.
    return stop && stop->address ? *stop->address : QString();
}

QString PointOfInterestDetailsStore::typeRaw() const {
    const auto& stop = pointOfInterest.get();
    return stop ? toRaw(stop->type) : QString();
}

int PointOfInterestDetailsStore::disruptionCount() const {
    const auto& stop = pointOfInterest.get();
    return stop ? static_cast<int>(stop->disruptions.size()) : 0;
}

QString PointOfInterestDetailsStore::alertsTitle(PointOfInterestType type) {
    switch (type) {
    case PointOfInterestType::train_station:
    case PointOfInterestType::tarni_station:
        return LocalizedString::Disruptions::station_alerts();
    // Every kind not listed above, including one added to the enum later, gets the stop wording.
    default:
        return LocalizedString::Disruptions::stop_alerts();
    }
}

// Empty until the stop has loaded. presentDisruptions also logs this text, so a change of wording
// changes the analytics event.
QString PointOfInterestDetailsStore::alertsButtonText() const {
    const auto& stop = pointOfInterest.get();
    if (!stop)
        return QString();
    return titleWithCount(alertsTitle(stop->type), static_cast<qint64>(stop->disruptions.size()));
}

// Gives no chips before loading, then the show-all chip followed by the stop's routes in their own
// order, so a stop with three routes yields four chips.
QVariantList PointOfInterestDetailsStore::routeChips() const {
    QVariantList chips;
    const auto& stop = pointOfInterest.get();
    if (!stop)
        return chips;
    const auto& selection = selectedRoutesFilters.get();
    QVariantMap all;
    // This chip stands for no single route, so showAll, not the id, is what identifies it. Its
    // keys must match those of routeChip, because QML reads both kinds from one list.
    all.insert(QStringLiteral("id"), QString());
    all.insert(QStringLiteral("showAll"), true);
    all.insert(QStringLiteral("name"),
               LocalizedString::lookup(QStringLiteral("routes_show_all")) + u' ' + titlePlural(stop->type));
    // The show-all chip takes the colour of the kind of stop, with separate light and dark values;
    // a route chip uses one colour for both.
    const kit::ThemedColor typeColour = kit::OrvelColors::transportColor(stop->type);
    all.insert(QStringLiteral("color"), typeColour.light);
    all.insert(QStringLiteral("colorDark"), typeColour.dark);
    all.insert(QStringLiteral("nightService"), false);
    all.insert(QStringLiteral("selected"), selection.empty());
    all.insert(QStringLiteral("favourite"), false);
    chips.append(all);
    for (const Route& route : stop->routes) {
        // A favourite saved without particular routes covers the whole stop. With routes A and B,
        // a favourite stop with no saved routes marks both chips, while one saved with only A
        // marks A alone.
        const bool favourite =
            stop->favouritedRoutes.empty() ? stop->isFavourite : hasRoute(stop->favouritedRoutes, route.id);
        chips.append(routeChip(route, hasRoute(selection, route.id), favourite));
    }
    return chips;
}

QVariantMap PointOfInterestDetailsStore::routeChip(const Route& route, bool selected, bool favourite) {
    QVariantMap chip;
    chip.insert(QStringLiteral("id"), route.id);
    chip.insert(QStringLiteral("showAll"), false);
    chip.insert(QStringLiteral("name"), route.name);
    const QColor colour = colorFromHex(route.hexColor);
    chip.insert(QStringLiteral("color"), colour);
    chip.insert(QStringLiteral("colorDark"), colour);
    chip.insert(QStringLiteral("nightService"), route.nightService);
    chip.insert(QStringLiteral("selected"), selected);
    chip.insert(QStringLiteral("favourite"), favourite);
    return chip;
}

void PointOfInterestDetailsStore::presentDisruptions() const {
    const auto& stop = pointOfInterest.get();
    // Before the stop has loaded there is neither a sheet nor an analytics event.
    if (!stop)
        return;
    DisruptionAlerts::present(alertsTitle(stop->type), stop->name, stop->disruptions);
    AnalyticsManager::sharedInstance().captureNamedEvent(
        AnalyticsConstants::NamedEvent::station_alerts_tapped, alertsButtonText());
}

void PointOfInterestDetailsStore::retryDepartures() {
    // The banner is hidden before the refetch, so that hiding cannot take down one raised for the
    // new request.
    if (OrvelBannerStore* banner = m_services.alertStore)
        banner->hideBanner();
    scheduledDeparturesStore->refetch();
}

void PointOfInterestDetailsStore::logRouteHere() const {
    AnalyticsManager::sharedInstance().captureNamedEvent(
        AnalyticsConstants::NamedEvent::route_to_poi_button_tapped, LocalizedString::Shared::route());
}

void PointOfInterestDetailsStore::logShown() const {
    AnalyticsManager::sharedInstance().trackState(
        AnalyticsConstants::value(AnalyticsConstants::ScreenName::map_poi_details), QMap<QString, QString>{});
}

// A supplied function wins over the shared launch configuration. The answer is not cached, and QML
// is told to read it again only through pointOfInterestChanged.
bool PointOfInterestDetailsStore::favouritesEnabled() const {
    if (m_services.favouritesEnabled)
        return m_services.favouritesEnabled();
    return LaunchConfigurationStore::sharedInstance().isFavouritesEnabled();
}

QString PointOfInterestDetailsStore::actionTitle() const {
    return capitalized(LocalizedString::Error::poi_action_title());
}

} // namespace orvel

#include "moc_PointOfInterestDetailsStore.cpp"
