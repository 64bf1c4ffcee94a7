/*
 * Keeps the picker's date and the two ends of the window in step through hooks that run on writes.
 * A write to pickerDate goes to the side being edited and then runs the rules on both ends. A
 * write to the side loads an end into pickerDate, which sets off the first hook in turn. The rules
 * write only the two ends and never pickerDate, so the chain stops there. done() runs the rules
 * again and hands both ends over.
 */
#include "ParkingSearchTimePickerState.h"

#include "app/model/OpeningHoursStatus.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"

namespace orvel {

namespace {
constexpr qint64 minimumStaySeconds = 1800;
}

ParkingSearchTimePickerState::ParkingSearchTimePickerState(QDateTime date, QDateTime arriving,
                                                           QDateTime leaving, SelectionType side,
                                                           QObject* parent)
    : QObject(parent)
    , pickerDate(std::move(date))
    , tmpArrivingDate(std::move(arriving))
    , tmpLeavingDate(std::move(leaving))
    , tmpDateSelectionType(side) {
    pickerDate.setNotify([this] { Q_EMIT pickerDateChanged(); });
    tmpArrivingDate.setNotify([this] {
        Q_EMIT tmpArrivingDateChanged();
        Q_EMIT rangeChanged();
    });
    // The departure raises no rangeChanged, because neither bound depends on it.
    tmpLeavingDate.setNotify([this] { Q_EMIT tmpLeavingDateChanged(); });
    tmpDateSelectionType.setNotify([this] {
        Q_EMIT tmpDateSelectionTypeChanged();
        Q_EMIT rangeChanged();
    });
    // The picker's date belongs to the side being edited.
    pickerDate.setDidSet([this](const QDateTime&) {
        if (tmpDateSelectionType.get() == SelectionType::arriving)
            tmpArrivingDate = pickerDate.get();
        else
            tmpLeavingDate = pickerDate.get();
        adjustPickedTimesIfNeeded();
    });
    // Switching sides shows the other side's date; the choice follows the side it left.
    tmpDateSelectionType.setDidSet([this](const SelectionType& previous) {
        pickerDate = previous == SelectionType::arriving ? tmpLeavingDate.get() : tmpArrivingDate.get();
    });
}

ParkingSearchTimePickerState::~ParkingSearchTimePickerState() = default;

void ParkingSearchTimePickerState::setWindow(ParkingTimeStore* window) {
    if (m_window == window)
        return;
    m_window = window;
    Q_EMIT windowChanged();
    // The arrival's range starts at the window's clock, so a new window moves it.
    Q_EMIT rangeChanged();
}

QDateTime ParkingSearchTimePickerState::currentTime() const {
    // An invalid date stands for "no window"; callers test for it before they compare.
    return m_window ? m_window->clock().now() : QDateTime();
}

QDateTime ParkingSearchTimePickerState::minimumDate() const {
    // An arrival of 10:00 makes 10:30 the earliest departure.
    if (tmpDateSelectionType.get() == SelectionType::leaving)
        return tmpArrivingDate.get().addSecs(minimumStaySeconds);
    return currentTime();
}

QDateTime ParkingSearchTimePickerState::maximumDate() const {
    const QDateTime lower = minimumDate();
    // Without a lower bound there is no upper one either, and stepPickerDate() then skips both
    // checks.
    return lower.isValid() ? Calendar(openingHoursTimeZone()).addingDays(lower, 7) : QDateTime();
}

// The arrival is raised first because that shortens the stay. At 10:10, a window of 10:00 to 10:35
// becomes 10:10 to 10:35, which is only 25 minutes, so the departure moves to 10:40.
void ParkingSearchTimePickerState::adjustPickedTimesIfNeeded() {
    if (const QDateTime now = currentTime(); now.isValid() && now > tmpArrivingDate.get())
        tmpArrivingDate = now;
    // Whole seconds, cut toward zero: 1,800 s is kept, 1,799.9 s is stretched.
    const qint64 stay = tmpArrivingDate.get().msecsTo(tmpLeavingDate.get()) / 1000;
    if (stay < minimumStaySeconds)
        tmpLeavingDate = tmpArrivingDate.get().addSecs(minimumStaySeconds);
}

void ParkingSearchTimePickerState::selectSide(SelectionType side) {
    if (side != tmpDateSelectionType.get())
        tmpDateSelectionType = side;
}

void ParkingSearchTimePickerState::stepPickerDate(int days, int hours, int minutes) {
    // A day step keeps the region's wall-clock time, across its daylight-saving changes too.
    QDateTime next = Calendar(openingHoursTimeZone()).addingDays(pickerDate.get(), days);
    // Hours and minutes are added as elapsed time, widened to qint64 before multiplying so that a
    // large step does not overflow an int.
    next = next.addSecs(qint64(hours) * 3600 + qint64(minutes) * 60);
    const QDateTime lower = minimumDate();
    const QDateTime upper = maximumDate();
    // A step past a bound lands on the bound: with an arrival of 10:00, a departure of 10:45
    // stepped back 30 minutes gives 10:30, not 10:15.
    if (lower.isValid() && next < lower)
        next = lower;
    if (upper.isValid() && next > upper)
        next = upper;
    pickerDate = next;
}

void ParkingSearchTimePickerState::now() {
    // With no clock to read, the arrival already held takes the place of the present time.
    const QDateTime now = currentTime().isValid() ? currentTime() : tmpArrivingDate.get();
    // Both ends take the same moment, so it does not matter which of them the side's hook loads.
    // Pressed at 10:00, the result is 10:00 to 10:30 with the picker on 10:00.
    tmpArrivingDate = now;
    tmpLeavingDate = now;
    // Always written, the same side too: from arriving the picker takes the leaving date (now),
    // from leaving the arrival (now), and the rules then stretch the departure.
    tmpDateSelectionType = SelectionType::arriving;
}

QString ParkingSearchTimePickerState::pickerDayText() const {
    return DateFormatter::display(QStringLiteral("EEE d MMM"), openingHoursTimeZone())
        .string(pickerDate.get());
}

bool ParkingSearchTimePickerState::usesTwelveHourClock(const QLocale& locale) {
    // Qt writes the day-half marker as "a", "ap" or "AP" in a time format.
    return locale.timeFormat(QLocale::ShortFormat).contains(QLatin1Char('a'), Qt::CaseInsensitive);
}

bool ParkingSearchTimePickerState::twelveHour() const {
    return usesTwelveHourClock(QLocale());
}

QString ParkingSearchTimePickerState::pickerHourText() const {
    // "HH" pads to two digits, so nine in the morning reads "09", but "9" on a 12-hour clock.
    return DateFormatter::display(twelveHour() ? QStringLiteral("h") : QStringLiteral("HH"),
                                  openingHoursTimeZone())
        .string(pickerDate.get());
}

QString ParkingSearchTimePickerState::pickerMinuteText() const {
    return DateFormatter::display(QStringLiteral("mm"), openingHoursTimeZone()).string(pickerDate.get());
}

QString ParkingSearchTimePickerState::pickerMeridiemText() const {
    if (!twelveHour())
        return {};
    return DateFormatter::display(QStringLiteral("a"), openingHoursTimeZone()).string(pickerDate.get());
}

void ParkingSearchTimePickerState::done() {
    adjustPickedTimesIfNeeded();
    if (!m_window)
        return;
    // The window reacts to each write separately: the first is seen with the old end, and the
    // second sees both new dates and settles the result.
    m_window->startDate = tmpArrivingDate.get();
    m_window->endDate = tmpLeavingDate.get();
}

} // namespace orvel

#include "moc_ParkingSearchTimePickerState.cpp"
