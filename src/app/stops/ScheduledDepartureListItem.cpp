/*
 * Turns one departure from the backend into a list row with fixed texts and a countdown that
 * renews itself. The constructor copies the departure, derives the early or delayed label once,
 * and runs the first countdown step. Each step subtracts the time since the answer arrived from
 * the backend's count, publishes title, subtitle and flags together, and schedules the next step.
 * The row therefore never counts down a stored number, and a late timer causes no drift.
 */
#include "ScheduledDepartureListItem.h"

#include "app/common/AnalyticsConstants.h"
#include "app/common/AnalyticsManager.h"
#include "app/common/DurationFormatter.h"
#include "app/common/HexColor.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelDateFormatters.h"
#include "app/common/StringFormat.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Text.h"
#include "platform/reactive/Scheduler.h"
#include "stops/DisruptionAlerts.h"

#include <QPointer>

#include <chrono>
#include <cstdlib>
#include <limits>

namespace orvel {

namespace {

// Formats in the time zone that the time itself carries.
QString clockText(const DateTimeZone& time) {
    return OrvelDateFormatters::Output::timeOut(time.date, time.timeZone);
}

} // namespace

ScheduledDepartureListItem::ScheduledDepartureListItem(const ScheduledDeparture& departure, Route route_,
                                                       std::vector<Disruption> disruptions_,
                                                       QDateTime receipt, rx::Scheduler& scheduler,
                                                       const Clock& clock, QObject* parent)
    : QObject(parent)
    , departureId(departure.departureId)
    , runUri(departure.runUri.value_or(QString()))
    , departureArea(departure.departureArea)
    , routeDescription(departure.routeDescription)
    , scheduledDepartureDate(departure.scheduledDepartureTime.date)
    , scheduledDepartureTime(clockText(departure.scheduledDepartureTime))
    , estimatedDepartureDate(departure.estimatedDepartureTime.date)
    , estimatedDepartureTime(clockText(departure.estimatedDepartureTime))
    , requestReceiptDate(std::move(receipt))
    , initialDepartingInSec(departure.departingInSec)
    , route(std::move(route_))
    , disruptions(std::move(disruptions_))
    , m_scheduler(scheduler)
    , m_clock(clock) {
    // Depends only on the two dates, which do not change after construction, so the countdown has
    // no need to recompute it.
    auto [kind, label] = scheduleLabel(scheduledDepartureDate, estimatedDepartureDate);
    onSchedule = kind;
    departingOnScheduleLabel = label;
    // Starts the chain of timers, and reads the receipt date, the initial count and the estimated
    // time text, so it must come last.
    updateDepartingInSec();
}

ScheduledDepartureListItem::~ScheduledDepartureListItem() = default;

// The dates are part of the identity: the same departure with a new estimate counts as a different
// one.
bool ScheduledDepartureListItem::sameDeparture(const ScheduledDepartureListItem& other) const {
    return departureId == other.departureId && route.id == other.route.id &&
           scheduledDepartureDate == other.scheduledDepartureDate &&
           estimatedDepartureDate == other.estimatedDepartureDate;
}

// Adds the texts and the current countdown values to sameDeparture. Two rows for one departure can
// differ briefly when one has ticked and the other has not.
bool ScheduledDepartureListItem::showsSameAs(const ScheduledDepartureListItem& other) const {
    return sameDeparture(other) && runUri == other.runUri && departureArea == other.departureArea &&
           routeDescription == other.routeDescription && route == other.route &&
           disruptions == other.disruptions && scheduledDepartureTime == other.scheduledDepartureTime &&
           estimatedDepartureTime == other.estimatedDepartureTime &&
           departingOnScheduleLabel.get() == other.departingOnScheduleLabel.get() &&
           departingInTimeTitle.get() == other.departingInTimeTitle.get() &&
           departingInTimeSubtitle.get() == other.departingInTimeSubtitle.get() &&
           hasDeparted.get() == other.hasDeparted.get() && departingNow.get() == other.departingNow.get() &&
           departingLater.get() == other.departingLater.get();
}

std::pair<OnSchedule, QString> ScheduledDepartureListItem::scheduleLabel(const QDateTime& scheduled,
                                                                         const QDateTime& estimated) {
    // Positive when the vehicle is expected before its timetable time.
    const qint64 difference = estimated.secsTo(scheduled);
    // Part minutes are dropped, so a gap under 60 seconds counts as on schedule. Scheduled
    // 10:05:00 and estimated 10:02:30 give 150 seconds, hence 2 minutes early.
    const qint64 minutes = std::llabs(difference) / 60;
    if (difference > 0 && minutes > 0)
        return {OnSchedule::early,
                DurationFormatter::formatAsHoursMins(minutes) + u' ' + LocalizedString::Departure::early()};
    if (difference < 0 && minutes > 0)
        return {OnSchedule::delayed,
                DurationFormatter::formatAsHoursMins(minutes) + u' ' + LocalizedString::Departure::delayed()};
    return {OnSchedule::onSchedule, QString()};
}

QString ScheduledDepartureListItem::placeLine(const std::optional<QString>& area,
                                              const std::optional<QString>& direction) {
    if (area && direction)
        return *area + QStringLiteral(" \u2022 ") + *direction;
    if (area)
        return *area;
    if (direction)
        return *direction;
    return QString();
}

// Gives the wait until the shown minute may change. At 125 it is 5, reaching 120, which still
// reads 2 minutes; there the remainder is 0, so the wait is 1 and 119 reads 1 minute. At -125 it
// is 55, reaching -180, or 3 minutes ago.
qint64 ScheduledDepartureListItem::secondsToNextTick(qint64 remaining) {
    // remaining % 60 lies in -59..0 for a negative count, so no absolute value can overflow.
    const qint64 k = remaining >= 0 ? remaining % 60 : 60 + (remaining % 60);
    return k == 0 ? 1 : k;
}

QColor ScheduledDepartureListItem::routeColor() const {
    return colorFromHex(route.hexColor);
}

void ScheduledDepartureListItem::updateDepartingInSec() {
    // Whole seconds since the answer arrived, truncated toward zero.
    const qint64 elapsed = requestReceiptDate.msecsTo(m_clock.now()) / 1000;
    // An answer may carry any 64-bit count: the difference saturates instead of wrapping round.
    qint64 remaining = 0;
    // The sign of elapsed tells the direction of the overflow: subtracting a positive number can
    // only pass the minimum, a negative one only the maximum.
    if (__builtin_sub_overflow(initialDepartingInSec, elapsed, &remaining))
        remaining = elapsed > 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    // Whole minutes of |remaining|, taken before the sign so the 64-bit minimum stays in range.
    const qint64 minutes = remaining >= 0 ? remaining / 60 : -(remaining / 60);

    QString title;
    QString subtitle;
    bool departed = false;
    bool now = false;
    bool later = false;
    // The branches cover every value: 0 to 59 is now, 60 to 3599 shows minutes (3599 gives 59),
    // 3600 and up shows the clock time, -59 to -1 is departed without a count, and -60 and below
    // adds the minutes since.
    if (remaining >= 0 && remaining <= 59) {
        title = capitalized(LocalizedString::Shared::now());
        now = true;
    } else if (remaining >= 60 && remaining <= 3599) {
        title = QString::number(minutes);
        subtitle = LocalizedString::countedText(QStringLiteral("shared_mins"), minutes);
    } else if (remaining >= 3600) {
        const QString suffix = estimatedDepartureTime.right(2);
        // A twelve-hour text is split so that the marker becomes the subtitle: "10:05am" gives
        // "10:05" and "am". A text such as "22:05" stays whole, with no subtitle.
        if (estimatedDepartureTime.size() >= 2 &&
            (suffix.toLower() == QLatin1String("am") || suffix.toLower() == QLatin1String("pm"))) {
            title = estimatedDepartureTime.chopped(2);
            subtitle = suffix;
        } else {
            title = estimatedDepartureTime;
        }
        later = true;
    } else if (remaining >= -59) {
        title = LocalizedString::Departure::departed();
        departed = true;
    } else {
        title = LocalizedString::Departure::departed();
        subtitle = QString::number(minutes) + u' ' +
                   LocalizedString::countedText(QStringLiteral("shared_mins"), minutes) + u' ' +
                   LocalizedString::Shared::ago();
        departed = true;
    }
    // All five values are set before countdownChanged, so a reader woken by that signal sees one
    // consistent step.
    departingInTimeTitle = title;
    departingInTimeSubtitle = subtitle;
    hasDeparted = departed;
    departingNow = now;
    departingLater = later;
    Q_EMIT countdownChanged();

    // Scheduling goes on after departure to keep the minutes-ago text current. The guard makes a
    // timer that outlives the row do nothing.
    m_timer = m_scheduler.scheduleAfter(std::chrono::seconds(secondsToNextTick(remaining)),
                                        [guard = QPointer<ScheduledDepartureListItem>(this)] {
                                            if (guard)
                                                guard->updateDepartingInSec();
                                        });
}

QString ScheduledDepartureListItem::countdownAccessibleName() const {
    // The now case is tested first because its title alone would not make a full phrase after
    // "departing in".
    if (departingNow.get())
        return LocalizedString::Departure::departing_now();
    if (hasDeparted.get())
        return departingInTimeTitle.get() + u' ' + departingInTimeSubtitle.get();
    return LocalizedString::Departure::departing_in() + u' ' + departingInTimeTitle.get() + u' ' +
           departingInTimeSubtitle.get();
}

QString ScheduledDepartureListItem::alertsButtonText() const {
    return titleWithCount(LocalizedString::Disruptions::alerts(), static_cast<qint64>(disruptions.size()));
}

void ScheduledDepartureListItem::presentDisruptions() const {
    // The sheet names the timetable time, not the estimate, under the route name on a second line.
    const QString subtitle =
        route.name + u'\n' + LocalizedString::Departure::scheduled_at() + u' ' + scheduledDepartureTime;
    DisruptionAlerts::present(LocalizedString::Disruptions::alerts(), subtitle, disruptions);
    AnalyticsManager::sharedInstance().captureNamedEvent(AnalyticsConstants::NamedEvent::alerts_tapped,
                                                         alertsButtonText());
}

} // namespace orvel

#include "moc_ScheduledDepartureListItem.cpp"
