/*
 * Edits a private copy of the store's date and kind until done() writes both back. setStore has to
 * come first: it fills the copy and fixes the first day, without which setMinuteIndex does
 * nothing. The day, hour and index setters compute a candidate date and pass it through
 * setPickerDate, which clamps it and signals. The limits follow the running clock, while the
 * indices count from the day fixed at opening.
 */
#include "planner/JourneyTimePickerState.h"

#include "app/common/LocalizedString.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Text.h"

namespace orvel {

JourneyTimePickerState::JourneyTimePickerState(QObject* parent)
    : QObject(parent) {}

void JourneyTimePickerState::setStore(JourneySearchStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    if (store) {
        m_pickerDate = store->selectedDate.get().value_or(store->clock().now());
        m_dateSelectionType = store->dateSelectionType.get();
        // Opened on 10 May at 14:30, the first day is 9 May, so index 0 stands for 9 May 00:00
        // even after the clock passes midnight.
        const Calendar calendar;
        m_firstDay = calendar.local(calendar.addingDays(store->clock().now(), -1)).date();
    }
    Q_EMIT storeChanged();
    Q_EMIT pickerDateChanged();
    Q_EMIT dateSelectionTypeChanged();
}

QDateTime JourneyTimePickerState::now() const {
    return m_store ? m_store->clock().now() : QDateTime();
}

// Both limits come from one reading of the clock, so lower can't pass upper, which std::clamp
// requires. At 10 May 14:30, 9 May 09:00 becomes 9 May 14:30. Without a store there is no clock
// and the date passes unchanged.
QDateTime JourneyTimePickerState::clamped(const QDateTime& date) const {
    const QDateTime current = now();
    if (!current.isValid())
        return date;
    const Calendar calendar;
    const QDateTime lower = calendar.addingDays(current, -1);
    const QDateTime upper = calendar.addingDays(current, 7);
    return std::clamp(date, lower, upper);
}

void JourneyTimePickerState::setDateSelectionType(int type) {
    if (type != int(DateSelectionType::departAt) && type != int(DateSelectionType::arriveBy))
        return;
    m_dateSelectionType = DateSelectionType(type);
    Q_EMIT dateSelectionTypeChanged();
    Q_EMIT pickerDateChanged(); // Now depends on the kind
}

bool JourneyTimePickerState::nowEnabled() const {
    return m_dateSelectionType == DateSelectionType::departAt && m_store &&
           !Calendar().isDate(m_pickerDate, now(), Calendar::Granularity::Minute);
}

QString JourneyTimePickerState::dayText() const {
    return DateFormatter::display(QStringLiteral("EEE MMM d")).string(m_pickerDate);
}

int JourneyTimePickerState::hour() const {
    return Calendar().local(m_pickerDate).time().hour();
}
int JourneyTimePickerState::minute() const {
    return Calendar().local(m_pickerDate).time().minute();
}

bool JourneyTimePickerState::canGoBackADay() const {
    if (!m_store)
        return false;
    // The sheet shows whole minutes: a day back stays open while it lands in the earliest time's
    // minute or later, so a date taken from the clock a moment ago can still go back a day (the
    // clamp then takes it to the earliest time itself).
    QDateTime earliest = Calendar().addingDays(now(), -1);
    // Drops the part below a minute: 14:30:42.500 loses 42500 ms and becomes 14:30:00.000.
    earliest = earliest.addMSecs(-(earliest.time().second() * 1000 + earliest.time().msec()));
    return Calendar().addingDays(m_pickerDate, -1) >= earliest;
}
// Needs no rounding to the minute, because the passing clock only moves this limit further away.
bool JourneyTimePickerState::canGoForwardADay() const {
    return m_store && Calendar().addingDays(m_pickerDate, 1) <= Calendar().addingDays(now(), 7);
}

QVariantList JourneyTimePickerState::segments() const {
    QVariantList segments;
    for (DateSelectionType type : allDateSelectionTypes())
        segments.append(QVariantMap{{QStringLiteral("type"), int(type)},
                                    {QStringLiteral("title"), capitalized(title(type))}});
    return segments;
}

void JourneyTimePickerState::setPickerDate(const QDateTime& date) {
    if (!date.isValid())
        return;
    m_pickerDate = clamped(date);
    Q_EMIT pickerDateChanged();
}

void JourneyTimePickerState::shiftDays(int days) {
    setPickerDate(Calendar().addingDays(m_pickerDate, days));
}

void JourneyTimePickerState::setHour(int hour) {
    if (hour < 0 || hour > 23)
        return;
    const Calendar calendar;
    QDateTime local = calendar.local(m_pickerDate);
    // Building the time from hour and minute alone resets the seconds to zero.
    local.setTime(QTime(hour, local.time().minute()));
    setPickerDate(local);
}

// With 9 May as the first day, 10 May 14:30 gives 1 * 1440 + 14 * 60 + 30 = 2310.
int JourneyTimePickerState::minuteIndex() const {
    const QDateTime local = Calendar().local(m_pickerDate);
    if (!m_firstDay.isValid() || !local.isValid())
        return 0;
    // A sheet left open past midnight can reach a tenth day; holding days at 8 keeps the index
    // within lastMinuteIndex, 12959.
    const qint64 days = std::clamp<qint64>(m_firstDay.daysTo(local.date()), 0, kIndexDays - 1);
    return int(days * 24 * 60 + local.time().hour() * 60 + local.time().minute());
}

void JourneyTimePickerState::setHourIndex(int index) {
    if (index < 0 || index > lastHourIndex())
        return;
    setMinuteIndex(index * 60 + minute());
}

// Reverses minuteIndex: 2310 / 1440 is day 1, 2310 / 60 % 24 is hour 14 and 2310 % 60 is minute
// 30. An index before the earliest time, such as 0, is accepted and then clamped.
void JourneyTimePickerState::setMinuteIndex(int index) {
    if (index < 0 || index > lastMinuteIndex() || !m_firstDay.isValid())
        return;
    QDateTime local = Calendar().local(m_pickerDate);
    local.setDate(m_firstDay.addDays(index / (24 * 60)));
    local.setTime(QTime(index / 60 % 24, index % 60));
    setPickerDate(local);
}

// Skips the clamp, since the current time lies inside the range; nowEnabled has already ruled out
// a missing store.
void JourneyTimePickerState::tapNow() {
    if (!nowEnabled())
        return;
    m_pickerDate = now();
    Q_EMIT pickerDateChanged();
}

void JourneyTimePickerState::done() {
    if (!m_store)
        return;
    // Compares with the clock at this moment, not at opening: 14:30:05 confirmed at 14:30:50
    // counts as now and clears the date.
    if (Calendar().isDate(m_pickerDate, now(), Calendar::Granularity::Minute))
        m_store->selectedDate = std::nullopt;
    else
        m_store->selectedDate = m_pickerDate;
    m_store->dateSelectionType = m_dateSelectionType;
}

} // namespace orvel

#include "moc_JourneyTimePickerState.cpp"
