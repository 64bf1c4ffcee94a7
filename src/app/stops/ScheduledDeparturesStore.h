#pragma once

#include "app/backend/AnyError.h"
#include "app/model/Departures.h"
#include "app/model/PointOfInterest.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Published.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

Q_MOC_INCLUDE("stops/ScheduledDepartureListItem.h")
Q_MOC_INCLUDE("stops/ScheduledDeparturesListModel.h")

namespace orvel {

class Clock;
class ScheduledDepartureListItem;
class ScheduledDeparturesConfiguration;
class ScheduledDeparturesDataSource;
class ScheduledDeparturesListModel;
namespace rx {
class Scheduler;
}

// The next departures of one stop for the routes the traveller selected, kept fresh by polling.
//
// Every list of routes from the filter publisher (its current one first, on a later turn) sets
// `isLoading` and fetches. Each answer becomes rows with their routes and disruptions, limited to
// the requested routes, and arms a one-shot poll; a poll fetches with the same routes without a
// loading state. A 404 empties the list and keeps polling; any other failure is published in
// `error` and stops polling until the next filter change or retry. A cancelled request is no
// error. Dropping the store cancels its request, its filter subscription and its pending poll:
// closing the card stops the polling at once.
// Main thread; answers are taken on a later turn of the scheduler.
class ScheduledDeparturesStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the stop details store")
    Q_PROPERTY(bool isLoading READ isLoadingValue NOTIFY isLoadingChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    // The error state's text: no connection, or any other failure.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    Q_PROPERTY(int count READ count NOTIFY scheduledDeparturesChanged)
    Q_PROPERTY(orvel::ScheduledDeparturesListModel* departures READ departuresModel CONSTANT)
    Q_PROPERTY(orvel::ScheduledDepartureListItem* focusedDeparture READ focusedDeparture NOTIFY
                   onFocusScheduledDepartureChanged)

public:
    using Row = std::shared_ptr<ScheduledDepartureListItem>;
    static constexpr qint64 kLimit = 20;
    static constexpr double kMinimumPollingIntervalSec = 30.0;

    ScheduledDeparturesStore(QString pointOfInterestId, ScheduledDeparturesDataSource& dataSource,
                             const ScheduledDeparturesConfiguration& configuration,
                             rx::AnyPublisher<std::vector<Route>, rx::Never> routesFiltersPublisher,
                             rx::Scheduler& scheduler, const Clock& clock, QObject* parent = nullptr);
    ~ScheduledDeparturesStore() override;

    const QString pointOfInterestId;
    // Assigning true also clears `error`.
    rx::Published<bool> isLoading{false};
    rx::Published<std::vector<Row>> scheduledDepartures;
    // The departure the traveller focused; written by the views, never by the store.
    rx::Published<Row> onFocusScheduledDeparture;
    rx::Published<std::optional<AnyError>> error;
    // The route ids of the last fetch; polls fetch with them. Writable from outside.
    rx::Published<std::vector<QString>> filteredRouteIds;

    // Records the ids, stops the pending poll and requests the departures, replacing (and so
    // cancelling) a request still running.
    void fetchScheduledDepartures(const std::vector<QString>& routeIds);
    // The poll interval: 30 s, or the configured minimum when that is longer.
    double pollingIntervalSec() const;
    // Whether a poll is pending.
    bool isPolling() const { return static_cast<bool>(m_pollingTimer); }

    // The list's retry: loading, then a fetch with the routes in force.
    Q_INVOKABLE void refetch();
    // Focuses a row of the list (nullptr clears the focus).
    Q_INVOKABLE void focus(orvel::ScheduledDepartureListItem* row);
    Q_INVOKABLE void clearFocus() { onFocusScheduledDeparture = nullptr; }

    bool isLoadingValue() const { return isLoading.get(); }
    bool hasError() const { return error.get().has_value(); }
    QString errorText() const;
    int count() const { return static_cast<int>(scheduledDepartures.get().size()); }
    ScheduledDeparturesListModel* departuresModel() const { return m_model; }
    ScheduledDepartureListItem* focusedDeparture() const { return onFocusScheduledDeparture.get().get(); }

    // The rows of one answer: each departure with the first route of its id (none: left out) and
    // the answer's disruptions it names, in the answer's order, all with the same receipt time;
    // limited to `routeIds` unless that is empty.
    static std::vector<Row> makeRows(const ScheduledDepartures& answer, const std::vector<QString>& routeIds,
                                     const QDateTime& receipt, rx::Scheduler& scheduler, const Clock& clock);
    // `fresh` with each row that shows exactly what a `current` row shows replaced by that row,
    // so a poll that changes nothing keeps its row objects and the list sees only real changes.
    static std::vector<Row> keepUnchangedRows(const std::vector<Row>& current, std::vector<Row> fresh);

Q_SIGNALS:
    void isLoadingChanged();
    void errorChanged();
    void scheduledDeparturesChanged();
    void onFocusScheduledDepartureChanged();

private:
    void setUpNotifications();
    void pollScheduledDepartures();
    void fetchScheduledDeparturesForPolling();

    ScheduledDeparturesDataSource& m_dataSource;
    const ScheduledDeparturesConfiguration& m_configuration;
    rx::Scheduler& m_scheduler;
    const Clock& m_clock;
    ScheduledDeparturesListModel* m_model = nullptr;
    rx::AnyCancellable m_routesFiltersCancellable;
    rx::AnyCancellable m_fetchCancellable;
    rx::AnyCancellable m_pollingTimer;
};

} // namespace orvel
