#pragma once

#include "app/backend/AnyError.h"
#include "app/model/Departures.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

Q_MOC_INCLUDE("stops/ScheduledDepartureListItem.h")

namespace orvel {

class DepartureTimetableDataSource;
class ScheduledDepartureListItem;
namespace rx {
class Scheduler;
}

// The stop-by-stop timetable of the run behind one focused departure: fetched once, at creation,
// never polled or retried. Answers how many stops there are, the stop the departure leaves from
// by its scheduled time, and the stop to bring into view (the one named in the departure's id,
// else the one by time). A failed load is sent once on presentErrorAlertPublisher and published
// as `failed`. Dropping the store cancels its request. Main thread.
class DepartureTimetableStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the stop details store")
    Q_PROPERTY(bool isLoading READ isLoadingValue NOTIFY isLoadingChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    Q_PROPERTY(int stopsCount READ stopsCount NOTIFY stopsChanged)
    Q_PROPERTY(int departureStopIndex READ departureStopIndex NOTIFY stopsChanged)
    Q_PROPERTY(int currentStopIndex READ currentStopIndex NOTIFY stopsChanged)
    Q_PROPERTY(QColor routeColor READ routeColor CONSTANT)
    Q_PROPERTY(orvel::ScheduledDepartureListItem* departure READ departureObject CONSTANT)

public:
    DepartureTimetableStore(std::shared_ptr<ScheduledDepartureListItem> scheduledDeparture,
                            DepartureTimetableDataSource& dataSource, rx::Scheduler& scheduler,
                            QObject* parent = nullptr);
    ~DepartureTimetableStore() override;

    const std::shared_ptr<ScheduledDepartureListItem> scheduledDeparture;
    const QString routeHexColor;
    rx::Published<std::vector<DepartureStop>> stops;
    rx::Published<bool> isLoading{false};
    rx::PassthroughSubject<AnyError> presentErrorAlertPublisher;

    int stopsCount() const { return static_cast<int>(stops.get().size()); }
    int departureStopIndex() const;
    int currentStopIndex() const;
    // Cancels the request.
    void reset();

    // One stop as the timetable row reads it: "id", "name", "time" (clock text), and the row's
    // drawing flags "isFirst", "isLast", "fillCircle", "isInPast", "isPreviousInPast".
    Q_INVOKABLE QVariantMap stopAt(int index) const;
    // The row to bring into view once the list shows: the current stop, or -1 when that is the
    // first or the last stop (the list starts there anyway).
    Q_INVOKABLE int scrollTargetIndex() const;
    // Logs the timetable's screen; called each time it comes on screen.
    Q_INVOKABLE void logShown() const;

    // How row `index` of `count` is drawn when the traveller boards at `boarding`: the stops
    // before the boarding stop are faded, the line into it is faded, its circle is filled.
    struct RowFlags {
        bool isFirst = false, isLast = false, fillCircle = false, isInPast = false, isPreviousInPast = false;
        friend bool operator==(const RowFlags&, const RowFlags&) = default;
    };
    static RowFlags rowFlags(int index, int count, int boarding);

    bool isLoadingValue() const { return isLoading.get(); }
    bool failed() const { return m_failed; }
    QColor routeColor() const;
    ScheduledDepartureListItem* departureObject() const { return scheduledDeparture.get(); }

    // The index rules on their own.
    static int departureStopIndex(const std::vector<DepartureStop>& stops, const QDateTime& scheduled);
    static int currentStopIndex(const std::vector<DepartureStop>& stops, const QString& departureId,
                                const QDateTime& scheduled);

Q_SIGNALS:
    void isLoadingChanged();
    void stopsChanged();
    void failedChanged();

private:
    rx::AnyCancellable m_request;
    bool m_failed = false;
};

} // namespace orvel
