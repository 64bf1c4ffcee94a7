/*
 * Loads the stops of one run on construction and turns them into the rows, indexes and colour that
 * the timetable view reads. The constructor starts the only request; its result fills stops, whose
 * change signal also makes bindings re-read the count and both stop indexes. Those indexes are not
 * stored but worked out from the current list on each call. Row drawing follows the stop found by
 * time, while scrolling follows the stop found by id first.
 */
#include "DepartureTimetableStore.h"

#include "app/backend/DepartureTimetableDataSource.h"
#include "app/common/AnalyticsConstants.h"
#include "app/common/AnalyticsManager.h"
#include "app/common/DebugLog.h"
#include "app/common/HexColor.h"
#include "app/common/OrvelDateFormatters.h"
#include "platform/reactive/Scheduler.h"
#include "platform/reactive/WeakOwner.h"
#include "stops/ScheduledDepartureListItem.h"

#include <QVariantMap>

namespace orvel {

// routeHexColor reads the member because the parameter has been moved from by then; this relies on
// scheduledDeparture being declared before it. A null departure is allowed: the colour text and
// the path are then empty, and the request is still made.
DepartureTimetableStore::DepartureTimetableStore(std::shared_ptr<ScheduledDepartureListItem> departure,
                                                 DepartureTimetableDataSource& dataSource,
                                                 rx::Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduledDeparture(std::move(departure))
    , routeHexColor(scheduledDeparture ? scheduledDeparture->route.hexColor : QString()) {
    stops.setNotify([this] { Q_EMIT stopsChanged(); });
    isLoading.setNotify([this] { Q_EMIT isLoadingChanged(); });
    // Raised before the request starts, so the completion handler is the last to write it and the
    // flag cannot stay on after a finished load.
    isLoading = true;
    const QString path = scheduledDeparture ? scheduledDeparture->runUri : QString();
    m_request = dataSource.fetchDepartureTimetable(path).receiveOn(scheduler).sink(
        rx::weakly(this,
                   [](DepartureTimetableStore& self, const rx::Completion<AnyError>& completion) {
                       // A cancelled request is not reported as a failure. m_failed is set before
                       // its signal so that handlers read the new value, and isLoading drops last,
                       // so a view that reacts to the end of loading already sees whether it
                       // failed.
                       if (completion.failure && !completion.failure->isCancellation()) {
                           print(QStringLiteral("ERROR : ") + completion.failure->description());
                           self.m_failed = true;
                           Q_EMIT self.failedChanged();
                           self.presentErrorAlertPublisher.send(*completion.failure);
                       }
                       self.isLoading = false;
                   }),
        rx::weakly(this, [](DepartureTimetableStore& self, const DepartureTimetable& timetable) {
            self.stops = timetable.stops;
        }));
}

DepartureTimetableStore::~DepartureTimetableStore() {
    reset();
    print(QStringLiteral("deinit DepartureTimetableStore"));
}

void DepartureTimetableStore::reset() {
    m_request.cancel();
}

int DepartureTimetableStore::departureStopIndex(const std::vector<DepartureStop>& stops,
                                                const QDateTime& scheduled) {
    // Takes the first stop that leaves at or after the scheduled time, which relies on the list
    // being in travel order. With stops at 10:00, 10:05 and 10:10, a scheduled time of 10:05 gives
    // 1. If all stops are earlier, or the list is empty, the answer is 0, so 0 does not prove that
    // a stop was found.
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (!(stops[i].departureTime.date < scheduled))
            return static_cast<int>(i);
    }
    return 0;
}

int DepartureTimetableStore::currentStopIndex(const std::vector<DepartureStop>& stops,
                                              const QString& departureId, const QDateTime& scheduled) {
    // Ids are compared with whole parts: "12-345-6" yields "12", "345" and "6", so stop "345"
    // matches and stop "34" does not. Skipping empty parts keeps a stop with an empty id from
    // matching a doubled hyphen. If several parts name stops, the one earliest in the list wins,
    // whatever the order in the id.
    const QStringList parts = departureId.split(u'-', Qt::SkipEmptyParts);
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (parts.contains(stops[i].stopId))
            return static_cast<int>(i);
    }
    return departureStopIndex(stops, scheduled);
}

int DepartureTimetableStore::departureStopIndex() const {
    return scheduledDeparture ? departureStopIndex(stops.get(), scheduledDeparture->scheduledDepartureDate)
                              : 0;
}

int DepartureTimetableStore::currentStopIndex() const {
    return scheduledDeparture ? currentStopIndex(stops.get(), scheduledDeparture->departureId,
                                                 scheduledDeparture->scheduledDepartureDate)
                              : 0;
}

QColor DepartureTimetableStore::routeColor() const {
    return colorFromHex(routeHexColor);
}

// With 4 stops and boarding at 2, rows 0 and 1 are in the past, row 2 has the filled circle and a
// faded line into it, and row 3 has neither since 2 < 2 is false. A single stop takes the first
// branch, so its isLast stays false.
DepartureTimetableStore::RowFlags DepartureTimetableStore::rowFlags(int index, int count, int boarding) {
    RowFlags flags;
    if (index == 0) {
        flags.isFirst = true;
        flags.fillCircle = boarding == 0;
        flags.isInPast = boarding != 0;
    } else if (index == count - 1) {
        flags.isLast = true;
        flags.fillCircle = boarding == count - 1;
        flags.isPreviousInPast = count - 2 < boarding;
    } else {
        flags.fillCircle = index == boarding;
        flags.isInPast = index < boarding;
        flags.isPreviousInPast = index - 1 < boarding;
    }
    return flags;
}

QVariantMap DepartureTimetableStore::stopAt(int index) const {
    const auto& all = stops.get();
    // An index outside the list gives an empty map, which also covers rows asked for before the
    // stops arrive.
    if (index < 0 || index >= static_cast<int>(all.size()))
        return {};
    const DepartureStop& stop = all[static_cast<std::size_t>(index)];
    const RowFlags flags = rowFlags(index, stopsCount(), departureStopIndex());
    return {{QStringLiteral("id"), stop.stopId},
            {QStringLiteral("name"), stop.stopName},
            {QStringLiteral("time"),
             OrvelDateFormatters::Output::timeOut(stop.departureTime.date, stop.departureTime.timeZone)},
            {QStringLiteral("index"), index},
            {QStringLiteral("isFirst"), flags.isFirst},
            {QStringLiteral("isLast"), flags.isLast},
            {QStringLiteral("fillCircle"), flags.fillCircle},
            {QStringLiteral("isInPast"), flags.isInPast},
            {QStringLiteral("isPreviousInPast"), flags.isPreviousInPast}};
}

int DepartureTimetableStore::scrollTargetIndex() const {
    const int current = currentStopIndex();
    // With 5 stops, 1 to 3 are returned as they are, while 0 and 4 give -1. An empty list has a
    // current index of 0 and so gives -1 too.
    return current <= 0 || current >= stopsCount() - 1 ? -1 : current;
}

void DepartureTimetableStore::logShown() const {
    AnalyticsManager::sharedInstance().trackState(
        AnalyticsConstants::value(AnalyticsConstants::ScreenName::map_poi_timetable),
        QMap<QString, QString>{});
}

} // namespace orvel

#include "moc_DepartureTimetableStore.cpp"
