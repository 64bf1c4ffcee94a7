#pragma once

#include "app/model/Departures.h"
#include "app/model/PointOfInterest.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/Published.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace orvel {

class Clock;
namespace rx {
class Scheduler;
}

// Whether a departure is expected before, after or at its timetable time.
enum class OnSchedule { early, delayed, onSchedule };

// One row of a stop's departures: a departure joined with its route and disruptions, its clock
// texts, its early or delayed label, and a countdown that recounts itself at every change of the
// displayed minute. The countdown's tick is scheduled on the injected scheduler and reads the
// injected clock; dropping the row cancels its tick. Main thread.
class ScheduledDepartureListItem : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the departures store")
    Q_PROPERTY(QString departureId READ departureIdValue CONSTANT)
    Q_PROPERTY(QString routeName READ routeName CONSTANT)
    Q_PROPERTY(QColor routeColor READ routeColor CONSTANT)
    Q_PROPERTY(bool routeNightService READ routeNightService CONSTANT)
    Q_PROPERTY(QString placeText READ placeText CONSTANT)
    Q_PROPERTY(QString scheduledDepartureTime READ scheduledDepartureTimeValue CONSTANT)
    Q_PROPERTY(QString estimatedDepartureTime READ estimatedDepartureTimeValue CONSTANT)
    Q_PROPERTY(int disruptionCount READ disruptionCount CONSTANT)
    Q_PROPERTY(QString departingInTimeTitle READ departingInTimeTitleValue NOTIFY countdownChanged)
    Q_PROPERTY(QString departingInTimeSubtitle READ departingInTimeSubtitleValue NOTIFY countdownChanged)
    Q_PROPERTY(bool hasDeparted READ hasDepartedValue NOTIFY countdownChanged)
    Q_PROPERTY(bool departingNow READ departingNowValue NOTIFY countdownChanged)
    Q_PROPERTY(bool departingLater READ departingLaterValue NOTIFY countdownChanged)
    Q_PROPERTY(bool isEarly READ isEarly CONSTANT)
    Q_PROPERTY(bool isDelayed READ isDelayed CONSTANT)
    Q_PROPERTY(QString departingOnScheduleLabel READ departingOnScheduleLabelValue CONSTANT)
    Q_PROPERTY(QString countdownAccessibleName READ countdownAccessibleName NOTIFY countdownChanged)

public:
    ScheduledDepartureListItem(const ScheduledDeparture& departure, Route route,
                               std::vector<Disruption> disruptions, QDateTime requestReceiptDate,
                               rx::Scheduler& scheduler, const Clock& clock, QObject* parent = nullptr);
    ~ScheduledDepartureListItem() override;

    const QString departureId;
    const QString runUri; // "" when the departure carried none
    const std::optional<QString> departureArea;
    const std::optional<QString> routeDescription;
    const QDateTime scheduledDepartureDate;
    const QString scheduledDepartureTime;
    const QDateTime estimatedDepartureDate;
    const QString estimatedDepartureTime;
    const QDateTime requestReceiptDate;
    const qint64 initialDepartingInSec;
    const Route route;
    const std::vector<Disruption> disruptions;

    rx::Published<QString> departingInTimeTitle;
    rx::Published<QString> departingInTimeSubtitle;
    rx::Published<bool> hasDeparted{false};
    rx::Published<bool> departingNow{false};
    rx::Published<bool> departingLater{false};
    rx::Published<OnSchedule> onSchedule{OnSchedule::onSchedule};
    rx::Published<QString> departingOnScheduleLabel;

    // Equal rows name the same departure on the same route at the same two times; the countdown
    // is not compared.
    bool sameDeparture(const ScheduledDepartureListItem& other) const;
    // Everything a row draws or links to is the same: the departure and its times, clock texts,
    // run link, platform, direction, route, disruptions, label and the current countdown.
    bool showsSameAs(const ScheduledDepartureListItem& other) const;

    // The early or delayed label and its kind for a departure `scheduled` and expected
    // `estimated`: early or delayed once they differ by a whole minute.
    static std::pair<OnSchedule, QString> scheduleLabel(const QDateTime& scheduled,
                                                        const QDateTime& estimated);
    // The place line: departure area and direction joined by " • ", either alone, or "".
    static QString placeLine(const std::optional<QString>& area, const std::optional<QString>& direction);
    // Seconds until the next change of the displayed minute for `remaining` seconds left.
    static qint64 secondsToNextTick(qint64 remaining);

    QString departureIdValue() const { return departureId; }
    QString routeName() const { return route.name; }
    QColor routeColor() const;
    bool routeNightService() const { return route.nightService; }
    QString placeText() const { return placeLine(departureArea, routeDescription); }
    QString scheduledDepartureTimeValue() const { return scheduledDepartureTime; }
    QString estimatedDepartureTimeValue() const { return estimatedDepartureTime; }
    int disruptionCount() const { return static_cast<int>(disruptions.size()); }
    QString departingInTimeTitleValue() const { return departingInTimeTitle.get(); }
    QString departingInTimeSubtitleValue() const { return departingInTimeSubtitle.get(); }
    bool hasDepartedValue() const { return hasDeparted.get(); }
    bool departingNowValue() const { return departingNow.get(); }
    bool departingLaterValue() const { return departingLater.get(); }
    bool isEarly() const { return onSchedule.get() == OnSchedule::early; }
    bool isDelayed() const { return onSchedule.get() == OnSchedule::delayed; }
    QString departingOnScheduleLabelValue() const { return departingOnScheduleLabel.get(); }
    // What a screen reader reads for the countdown.
    QString countdownAccessibleName() const;

    // The disruption sheet of this departure: titled with the alerts text, subtitled with the
    // route and the scheduled time; logs the alerts event.
    Q_INVOKABLE void presentDisruptions() const;
    // "<alerts text> (n)".
    Q_INVOKABLE QString alertsButtonText() const;

Q_SIGNALS:
    // Any of the five countdown values changed (one signal per recount).
    void countdownChanged();

private:
    void updateDepartingInSec();

    rx::Scheduler& m_scheduler;
    const Clock& m_clock;
    rx::AnyCancellable m_timer;
};

} // namespace orvel
