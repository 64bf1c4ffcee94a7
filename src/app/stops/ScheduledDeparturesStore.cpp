/*
 * Keeps one stop's departures current by running a cycle of fetch, row building, publishing and a
 * delayed next fetch. A new route filter or a retry enters the cycle with the loading state set,
 * while a poll enters it silently, and all of them go through the same fetch. That fetch first
 * cancels the pending timer, and the handlers of its result decide whether a new one is armed.
 * Published values drive the Qt signals and the list model through hooks that are installed before
 * the filter subscription starts.
 */
#include "stops/ScheduledDeparturesStore.h"

#include "app/backend/ScheduledDeparturesDataSource.h"
#include "app/common/DebugLog.h"
#include "app/common/LocalizedString.h"
#include "platform/foundation/Clock.h"
#include "platform/reactive/Scheduler.h"
#include "platform/reactive/WeakOwner.h"
#include "stops/ScheduledDepartureListItem.h"
#include "stops/ScheduledDeparturesConfiguration.h"
#include "stops/ScheduledDeparturesListModel.h"

#include <QStringList>

#include <algorithm>
#include <chrono>

namespace orvel {

ScheduledDeparturesStore::ScheduledDeparturesStore(
    QString id, ScheduledDeparturesDataSource& dataSource,
    const ScheduledDeparturesConfiguration& configuration,
    rx::AnyPublisher<std::vector<Route>, rx::Never> routesFilters, rx::Scheduler& scheduler,
    const Clock& clock, QObject* parent)
    : QObject(parent)
    , pointOfInterestId(std::move(id))
    , m_dataSource(dataSource)
    , m_configuration(configuration)
    , m_scheduler(scheduler)
    , m_clock(clock) {
    // Must come first: the subscription below writes published values, whose hooks need the model
    // to exist.
    setUpNotifications();
    m_routesFiltersCancellable =
        routesFilters.receiveOn(scheduler)
            .map([](const std::vector<Route>& routes) {
                std::vector<QString> ids;
                ids.reserve(routes.size());
                for (const Route& route : routes)
                    ids.push_back(route.id);
                return ids;
            })
            .sink(rx::weakly(this, [](ScheduledDeparturesStore& self, const std::vector<QString>& ids) {
                print(QStringLiteral("Sink Route Filters : ") +
                      textualRepresentation(QStringList(ids.begin(), ids.end())));
                // Set before the fetch, because assigning true clears the error of the previous
                // attempt.
                self.isLoading = true;
                self.fetchScheduledDepartures(ids);
            }));
}

ScheduledDeparturesStore::~ScheduledDeparturesStore() {
    // The poll, the request and the filter subscription end with the store.
    m_pollingTimer.cancel();
    m_fetchCancellable.cancel();
    m_routesFiltersCancellable.cancel();
}

void ScheduledDeparturesStore::setUpNotifications() {
    m_model = new ScheduledDeparturesListModel(this);
    isLoading.setNotify([this] { Q_EMIT isLoadingChanged(); });
    // Only the change to true clears the error, so a failed fetch can publish its error and then
    // end the loading state without losing it.
    isLoading.setDidSet([this](const bool&) {
        if (isLoading.get())
            error = std::nullopt;
    });
    error.setNotify([this] { Q_EMIT errorChanged(); });
    scheduledDepartures.setNotify([this] {
        // The model is merged before the signal goes out, so whoever reacts to the signal finds
        // the model already showing the new rows.
        m_model->setRows(scheduledDepartures.get());
        Q_EMIT scheduledDeparturesChanged();
    });
    onFocusScheduledDeparture.setNotify([this] { Q_EMIT onFocusScheduledDepartureChanged(); });
}

void ScheduledDeparturesStore::fetchScheduledDepartures(const std::vector<QString>& routeIds) {
    // Recorded before the request is made, so a later poll or retry repeats this selection even if
    // this request fails.
    filteredRouteIds = routeIds;
    m_pollingTimer.cancel();
    QStringList ids;
    for (const QString& routeId : routeIds)
        ids.append(routeId);
    rx::Scheduler& scheduler = m_scheduler;
    const Clock& clock = m_clock;
    // Assigning cancels the request still running, so its answer is never applied.
    m_fetchCancellable =
        m_dataSource.fetchScheduledDepartures(pointOfInterestId, ids, kLimit)
            .receiveOn(scheduler)
            .map([routeIds, &scheduler, &clock](const ScheduledDepartures& answer) {
                return makeRows(answer, routeIds, clock.now(), scheduler, clock);
            })
            .sink(rx::weakly(this,
                             [](ScheduledDeparturesStore& self, const rx::Completion<AnyError>& completion) {
                                 // On success the poll was already armed when the rows arrived, so
                                 // only the loading state is left to end.
                                 if (!completion.failure) {
                                     self.isLoading = false;
                                     return;
                                 }
                                 const AnyError& failure = *completion.failure;
                                 // Here a 404 means there are no departures to list, not a
                                 // failure: the old rows go and no error is shown.
                                 if (failure.isStatusCode(404)) {
                                     self.scheduledDepartures = std::vector<Row>{};
                                     self.pollScheduledDepartures();
                                 } else if (failure.isCancellation()) {
                                     // Stopped before it finished: nothing to show, keep polling.
                                     self.pollScheduledDepartures();
                                 } else {
                                     self.error = failure;
                                 }
                                 self.isLoading = false;
                             }),
                  rx::weakly(this, [](ScheduledDeparturesStore& self, const std::vector<Row>& rows) {
                      print(QStringLiteral("Sink Scheduled Departures : ") + QString::number(rows.size()));
                      // Swaps in the existing row objects before publishing, so the model's
                      // comparison by pointer finds unchanged departures unchanged.
                      self.scheduledDepartures = keepUnchangedRows(self.scheduledDepartures.get(), rows);
                      self.pollScheduledDepartures();
                  }));
}

std::vector<ScheduledDeparturesStore::Row>
ScheduledDeparturesStore::keepUnchangedRows(const std::vector<Row>& current, std::vector<Row> fresh) {
    // Rows that show the same thing have the same departure id, so each fresh row is compared only
    // with the current rows of its id (the first of them that matches, in the current order)
    // rather than with every current row.
    struct ById {
        bool operator()(const Row* a, const Row* b) const { return (*a)->departureId < (*b)->departureId; }
        bool operator()(const Row* a, const QString& id) const { return (*a)->departureId < id; }
        bool operator()(const QString& id, const Row* b) const { return id < (*b)->departureId; }
    };
    // Points into the current rows instead of copying them, so those must stay untouched until
    // this function returns.
    std::vector<const Row*> byId;
    byId.reserve(current.size());
    for (const Row& old : current)
        if (old)
            byId.push_back(&old);
    // A stable sort keeps rows with the same id in their current order, which makes the first
    // match below the earliest one.
    std::stable_sort(byId.begin(), byId.end(), ById());
    for (Row& row : fresh) {
        if (!row)
            continue;
        const auto [first, last] = std::equal_range(byId.begin(), byId.end(), row->departureId, ById());
        const auto same =
            std::find_if(first, last, [&row](const Row* old) { return (*old)->showsSameAs(*row); });
        // The fresh duplicate is released here and stops ticking: one live row per departure.
        if (same != last)
            row = **same;
    }
    return fresh;
}

std::vector<ScheduledDeparturesStore::Row>
ScheduledDeparturesStore::makeRows(const ScheduledDepartures& answer, const std::vector<QString>& routeIds,
                                   const QDateTime& receipt, rx::Scheduler& scheduler, const Clock& clock) {
    std::vector<Row> rows;
    rows.reserve(answer.departures.size());
    for (const ScheduledDeparture& departure : answer.departures) {
        // Without a route there is nothing to name or colour the row with, so such a departure is
        // skipped.
        const auto route = std::find_if(answer.routes.begin(), answer.routes.end(),
                                        [&](const Route& r) { return r.id == departure.routeId; });
        if (route == answer.routes.end())
            continue;
        if (!routeIds.empty() && std::find(routeIds.begin(), routeIds.end(), route->id) == routeIds.end())
            continue;
        std::vector<Disruption> disruptions;
        // Looping over the answer's disruptions rather than the departure's ids adds a disruption
        // once even if the departure names it twice, and passes over ids the answer does not
        // contain.
        for (const Disruption& disruption : answer.disruptions) {
            const auto& named = departure.disruptionIds;
            if (std::find(named.begin(), named.end(), disruption.id) != named.end())
                disruptions.push_back(disruption);
        }
        rows.push_back(std::make_shared<ScheduledDepartureListItem>(departure, *route, std::move(disruptions),
                                                                    receipt, scheduler, clock));
    }
    return rows;
}

// The configuration is read again each time a poll is armed. A configured 45 gives 45 seconds,
// while 10 or no value gives 30.
double ScheduledDeparturesStore::pollingIntervalSec() const {
    const auto configured = m_configuration.minimumPollingIntervalSec();
    if (!configured)
        return kMinimumPollingIntervalSec;
    return std::max(static_cast<double>(*configured), kMinimumPollingIntervalSec);
}

void ScheduledDeparturesStore::pollScheduledDepartures() {
    // Cancelling first keeps at most one poll pending, however often this is called.
    m_pollingTimer.cancel();
    // Converts fractional seconds to whole nanoseconds for the scheduler: 30.0 becomes
    // 30,000,000,000.
    const auto interval = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(pollingIntervalSec()));
    m_pollingTimer = m_scheduler.scheduleAfter(interval, rx::weakly(this, [](ScheduledDeparturesStore& self) {
                                                   self.fetchScheduledDeparturesForPolling();
                                               }));
}

// Leaves the loading state alone, so the list stays as it is while the request runs.
void ScheduledDeparturesStore::fetchScheduledDeparturesForPolling() {
    print(QStringLiteral("POLLING DEPARTURES"));
    fetchScheduledDepartures(filteredRouteIds.get());
}

void ScheduledDeparturesStore::refetch() {
    isLoading = true;
    fetchScheduledDepartures(filteredRouteIds.get());
}

// A row whose departure is no longer in the list changes nothing: the earlier focus stays.
void ScheduledDeparturesStore::focus(ScheduledDepartureListItem* row) {
    if (!row) {
        onFocusScheduledDeparture = nullptr;
        return;
    }
    // The list may show an equal row kept from an earlier answer: the departure counts, not the
    // object.
    for (const Row& candidate : scheduledDepartures.get()) {
        if (candidate.get() == row || candidate->departureId == row->departureId) {
            // Stores the list's own shared pointer, not the raw one passed in, so the focused row
            // stays alive even after a later answer drops it from the list.
            onFocusScheduledDeparture = candidate;
            return;
        }
    }
}

// Empty without an error. A failure that carries no transport error, such as a bad status code,
// gets the general text.
QString ScheduledDeparturesStore::errorText() const {
    const auto& failure = error.get();
    if (!failure)
        return QString();
    const net::UrlError* transport = failure->urlError();
    if (transport && transport->kind == net::UrlError::Kind::notConnectedToInternet)
        return LocalizedString::Error::poi_api_timeout();
    return LocalizedString::Error::poi_api_error();
}

} // namespace orvel

#include "moc_ScheduledDeparturesStore.cpp"
