/*
 * Keeps the parking window, its summary text and the rate box's copy of both dates. A write to
 * either date first renews the summary, then a hook decides whether the window counts as the
 * traveller's own and copies the date across. refreshUnchosenWindow() moves a window nobody chose
 * up to the present and leaves a chosen one alone. The free functions turn presets and dates into
 * text. Days and minutes are compared in the region's time zone, whatever the device is set to.
 */
#include "ParkingTimeStore.h"

#include "app/common/LocalizedString.h"
#include "app/common/OrvelDateFormatters.h"
#include "app/model/OpeningHoursStatus.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/PercentEncoding.h"

#include <array>
#include <tuple>

namespace orvel {

namespace {

constexpr qint64 defaultWindowSeconds = 1800;

// This order is the order of the titles in parkingTimeList. parkingTimeTypeFromRaw() searches the
// same array, so a preset left out here would have no title in the list and could not be read back
// from its raw text.
constexpr std::array<ParkingTimeType, 6> allParkingTimeTypes{
    ParkingTimeType::oneHrFromNow,  ParkingTimeType::twoHrsFromNow, ParkingTimeType::threeHrsFromNow,
    ParkingTimeType::fourHrsForNow, ParkingTimeType::allDay,        ParkingTimeType::setTimesDay};

QString presetTitle(ParkingTimeType type) {
    namespace L = LocalizedString::ParkingTime;
    switch (type) {
    case ParkingTimeType::oneHrFromNow:
        return L::oneHrFromNow();
    case ParkingTimeType::twoHrsFromNow:
        return L::twoHrsFromNow();
    case ParkingTimeType::threeHrsFromNow:
        return L::threeHrsFromNow();
    case ParkingTimeType::fourHrsForNow:
        return L::fourHrsFromNow();
    case ParkingTimeType::allDay:
        return L::allDay();
    case ParkingTimeType::setTimesDay:
        return L::setTimesDay();
    }
    // Reached only by a value outside the enumerators. Leaving out a default case lets the
    // compiler warn when a new preset has no title.
    return {};
}

QStringList presetTitles() {
    QStringList titles;
    for (ParkingTimeType type : allParkingTimeTypes)
        titles.append(presetTitle(type));
    return titles;
}

} // namespace

QString toRaw(ParkingTimeType type) {
    switch (type) {
    case ParkingTimeType::oneHrFromNow:
        return QStringLiteral("oneHrFromNow");
    case ParkingTimeType::twoHrsFromNow:
        return QStringLiteral("twoHrsFromNow");
    case ParkingTimeType::threeHrsFromNow:
        return QStringLiteral("threeHrsFromNow");
    case ParkingTimeType::fourHrsForNow:
        // The raw text follows the enumerator's spelling, not the title's. Matching is exact, so
        // changing it changes which text is accepted.
        return QStringLiteral("fourHrsForNow");
    case ParkingTimeType::allDay:
        return QStringLiteral("allDay");
    case ParkingTimeType::setTimesDay:
        return QStringLiteral("setTimesDay");
    }
    return {};
}

// Compares against toRaw() so that both directions share one set of texts.
std::optional<ParkingTimeType> parkingTimeTypeFromRaw(QStringView raw) {
    for (ParkingTimeType type : allParkingTimeTypes) {
        if (raw == toRaw(type))
            return type;
    }
    return std::nullopt;
}

QString parkingRequestTimeText(const QDateTime& date, const std::optional<QTimeZone>& zone) {
    const QString text = OrvelDateFormatters::API::requestOut(zone).string(date);
    // "+" is taken out of the allowed set because a plus sign left bare in a query is often read
    // as a space.
    const auto allowed = UrlAllowedCharacters::urlQueryAllowed().removing(u"+");
    QString encoded = percentEncoded(text, allowed).value_or(QString());
    // Only the escaped plus is put in lower case; other escapes keep their form. If the encoding
    // fails, the result is an empty text.
    return encoded.replace(QStringLiteral("%2B"), QStringLiteral("%2b"));
}

QString parkingTimeRangeText(const QDateTime& start, const QDateTime& end, const QDateTime& now) {
    // "Today" and the clock texts are the region's, as the car parks' hours are.
    const Calendar calendar(openingHoursTimeZone());
    const QTimeZone zone = calendar.timeZone();
    // Both ends must fall on today: a window from 23:50 to 00:20 takes the form with dates, even
    // when it starts now.
    const bool bothToday = calendar.isDate(start, now, Calendar::Granularity::Day) &&
                           calendar.isDate(end, now, Calendar::Granularity::Day);
    if (!bothToday) {
        return QStringLiteral("Parking from ") +
               OrvelDateFormatters::Output::dateTimeParkingOut(start, zone) + QStringLiteral(" to ") +
               OrvelDateFormatters::Output::dateTimeParkingOut(end, zone);
    }
    // The same minute is enough: at 14:05:40 a start of 14:05:00 still counts as now.
    const bool startsNow = calendar.isDate(start, now, Calendar::Granularity::Minute);
    // Whole seconds, cut toward zero.
    const qint64 length = start.msecsTo(end) / 1000;
    // The cut to whole seconds puts 3,599.9 s here, as 59 minutes. Exactly 3,600 s reads as 1 hour
    // below, and anything longer falls through to the clock times.
    if (startsNow && length <= 3599) {
        // The window's own length in whole minutes (30 for every window the app makes itself);
        // a window that ends before it starts reads as none.
        const qint64 minutes = length > 0 ? length / 60 : 0;
        return QStringLiteral("Parking now for ") + QString::number(minutes) + QStringLiteral(" min");
    }
    if (startsNow && length == 3600)
        return QStringLiteral("Parking now for 1 hour");
    return QStringLiteral("Parking today from ") + OrvelDateFormatters::Output::timeParkingOut(start, zone) +
           QStringLiteral(" to ") + OrvelDateFormatters::Output::timeParkingOut(end, zone);
}

ParkingTimeStore::ParkingTimeStore(const Clock& clock, QObject* parent)
    : QObject(parent)
    , parkingTimeList(presetTitles())
    , m_clock(clock) {
    // One reading of the clock serves all four dates, so the window is exactly 1,800 s long. They
    // are set before the hooks are installed, so the first window is not judged as a written one.
    const QDateTime now = clock.now();
    startDate.set(now);
    endDate.set(now.addSecs(defaultWindowSeconds));
    tmpStartDate.set(now);
    tmpEndDate.set(now.addSecs(defaultWindowSeconds));
    startDate.setNotify([this] { Q_EMIT startDateChanged(); });
    endDate.setNotify([this] { Q_EMIT endDateChanged(); });
    tmpStartDate.setNotify([this] { Q_EMIT tmpStartDateChanged(); });
    tmpEndDate.setNotify([this] { Q_EMIT tmpEndDateChanged(); });
    parkingTimeType.setNotify([this] { Q_EMIT parkingTimeTypeChanged(); });
    parkingTimeRange.setNotify([this] { Q_EMIT parkingTimeRangeChanged(); });
    // The summary follows each write at once (it sees the new value with the other side as it
    // stands), then the rate box's copy takes the new value.
    startDate.publisher()
        .combineLatest(endDate.publisher())
        .map([this](const std::tuple<QDateTime, QDateTime>& window) {
            return calcParkingTimeRange(std::get<0>(window), std::get<1>(window));
        })
        .assign(parkingTimeRange)
        .store(cancellables);
    // When both dates are written in turn, this first judgement still uses the old end. The end's
    // hook judges again with both new dates, and that result stands.
    startDate.setDidSet([this](const QDateTime&) {
        noteWrittenWindow();
        tmpStartDate = startDate.get();
    });
    endDate.setDidSet([this](const QDateTime&) {
        noteWrittenWindow();
        tmpEndDate = endDate.get();
    });
}

ParkingTimeStore::~ParkingTimeStore() = default;

void ParkingTimeStore::resetTmpParkingTime() {
    tmpStartDate = startDate.get();
    tmpEndDate = endDate.get();
}

// Refreshing writes through the same hooks, and those writes must not count as a choice.
void ParkingTimeStore::noteWrittenWindow() {
    if (m_refreshing)
        return;
    // The default window written back from the present minute (the picker's Done on a window it
    // did not move, or after Now) still means "now"; any other is the traveller's and is kept.
    const bool startsNow = Calendar(openingHoursTimeZone())
                               .isDate(startDate.get(), m_clock.now(), Calendar::Granularity::Minute);
    // Written at 14:05:40, a window of 14:05:00 to 14:35:00 is not a choice, while 14:05:00 to
    // 15:05:00 is one.
    m_windowChosen = !(startsNow && startDate.get().msecsTo(endDate.get()) / 1000 == defaultWindowSeconds);
}

void ParkingTimeStore::refreshUnchosenWindow() {
    if (m_windowChosen)
        return;
    const QDateTime now = m_clock.now();
    const Calendar calendar(openingHoursTimeZone());
    // Within the same minute nothing is written, so repeated calls neither shift the window by
    // seconds nor raise signals.
    if (calendar.isDate(startDate.get(), now, Calendar::Granularity::Minute))
        return;
    // The flag covers both writes. Moving 14:05 to 14:35 up to 14:20 passes through 14:20 to
    // 14:35, a 15-minute window that would otherwise be marked as chosen. The rate box's copy
    // still follows each write.
    m_refreshing = true;
    startDate = now;
    endDate = now.addSecs(defaultWindowSeconds);
    m_refreshing = false;
}

// The clock is read on each call, so the wording fits the moment of the write that asked for it;
// time passing does not renew the summary by itself.
QString ParkingTimeStore::calcParkingTimeRange(const QDateTime& start, const QDateTime& end) const {
    return parkingTimeRangeText(start, end, m_clock.now());
}

} // namespace orvel

#include "moc_ParkingTimeStore.cpp"
