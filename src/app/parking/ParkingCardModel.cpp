/*
 * Turns the loaded parking record into the texts, lists and colours the card binds to.
 * setDetailsStore() subscribes to the store and to its time window, and each of those signals runs
 * refresh(), which copies the record and rebuilds the texts that depend on the window and the
 * clock. The other getters compute their values from that copy when they are read. A single
 * changed() signal announces them together, so bindings re-read them all after a refresh. The free
 * functions hold the formatting rules and keep no state.
 */
#include "ParkingCardModel.h"

#include "POIParkingDetailsStore.h"
#include "ParkingTimeStore.h"
#include "app/common/AnalyticsManager.h"
#include "app/common/DebugLog.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelDateFormatters.h"
#include "app/common/OrvelStringFormatters.h"
#include "app/common/PhoneNumberFormatter.h"
#include "app/common/UrlOpener.h"
#include "app/kit/OrvelColors.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/Text.h"

#include <QUrl>

#include <QVariantMap>

namespace orvel {

namespace {

// parkingDisplayOpenTime() applies the same midnight rule when it compares the am and pm markers,
// so the two must change together.
QString closeText(const QString& closeTime) {
    return closeTime == QStringLiteral("00:00") ? QStringLiteral("12:00am") : tohhmma(closeTime);
}

bool endsWith(const QString& text, const char* marker) {
    return text.endsWith(QLatin1String(marker));
}

// Monday 0 .. Sunday 6 for a day's name or its short form ("MON", "tues", "Friday").
std::optional<int> weekdayIndex(const QString& day) {
    static const char* const names[] = {"monday", "tuesday",  "wednesday", "thursday",
                                        "friday", "saturday", "sunday"};
    const QString lower = day.trimmed().toLower();
    // Shorter texts are refused because an empty one would match Monday and "t" fits both Tuesday
    // and Thursday. From three letters on, a text fits one day at most.
    if (lower.size() < 3)
        return std::nullopt;
    for (int i = 0; i < 7; ++i)
        if (QLatin1String(names[i]).startsWith(lower))
            return i;
    return std::nullopt;
}

// Every day known and each the day after the one before it, through the end of the week.
bool followOneAnother(const QStringList& days) {
    std::optional<int> previous;
    for (const QString& day : days) {
        const auto index = weekdayIndex(day);
        // The modulo lets a run cross the week's end: after Sunday (6) the expected day is (6 + 1)
        // % 7 = 0, Monday. Friday (4) followed by Monday fails, as 5 was expected. One unknown day
        // fails the whole list.
        if (!index || (previous && *index != (*previous + 1) % 7))
            return false;
        previous = index;
    }
    return true;
}

} // namespace

QString parkingDisplayOpenTime(const Hour& hour) {
    const QString open = tohhmma(hour.openTime);
    // Equal times are kept out of the midnight case, since 00:00 to 00:00 is an all-day entry and
    // not a closing at midnight.
    const QString close = hour.closeTime == QStringLiteral("00:00") && hour.closeTime != hour.openTime
                              ? QStringLiteral("12:00am")
                              : tohhmma(hour.closeTime);
    // The opening time loses its marker when the closing time carries the same one: 08:00 to 09:00
    // gives "8:00", while 08:00 to 18:00 keeps "8:00am". With 20:00 to 00:00 the close counts as
    // am, so "8:00pm" stays whole.
    if ((endsWith(open, "am") && endsWith(close, "am")) || (endsWith(open, "pm") && endsWith(close, "pm"))) {
        QString bare = open;
        return bare.remove(QStringLiteral("am")).remove(QStringLiteral("pm"));
    }
    return open;
}

QString parkingDisplayTimes(const Hour& hour) {
    // Equal times mean the whole day whatever the hour, so 09:00 to 09:00 is "24hrs" too.
    if (hour.openTime == hour.closeTime)
        return QStringLiteral("24hrs");
    return parkingDisplayOpenTime(hour) + QStringLiteral(" - ") + closeText(hour.closeTime);
}

QString parkingHoursLine(const OpeningHour& entry) {
    const QString bullet = QStringLiteral(" \u2022 ");
    const QString day = displayText(entry.openingHourType);
    // parkingDisplayTimes() would also answer "24hrs", but an all-day entry is set off by a bullet
    // where other times follow a blank, so it is handled here.
    if (entry.hour.openTime == entry.hour.closeTime)
        return bullet + day + bullet + QStringLiteral("24hrs");
    return bullet + day + QLatin1Char(' ') + parkingDisplayTimes(entry.hour);
}

QString parkingRatePriceText(float price) {
    // Comparing floats exactly works because 0 and -1 are both exact float values. Any other
    // number, negative ones included, goes on to the price formatter.
    if (price == 0.0f)
        return LocalizedString::ParkingDetail::title_free();
    if (price == -1.0f)
        return QString();
    return OrvelStringFormatters::Output::getPriceString(price);
}

QUrl parkingCallUrl(const QString& number) {
    // The plus sign is exempt from encoding so that an international prefix survives: "+12 (3)"
    // becomes "tel:+12%20%283%29".
    return QUrl::fromEncoded("tel:" + QUrl::toPercentEncoding(number, "+"), QUrl::StrictMode);
}

QString parkingAvailabilityTitle(qint64 freeBays, qint64 totalBays, ParkingAvailabilityType kind) {
    // A positive count of free bays wins over the kind, so a record marked full with 12 free bays
    // still reads as 12 free. Both 0 and the unknown -1 fall through to the kind's text.
    if (freeBays > 0) {
        QString title = QString::number(freeBays) + QLatin1Char(' ');
        if (totalBays > 0)
            title += QStringLiteral("of ") + QString::number(totalBays) + QLatin1Char(' ');
        return title + LocalizedString::TransportType::title_parking_parking_price_space();
    }
    QString base;
    switch (kind) {
    case ParkingAvailabilityType::vacancies:
        base = LocalizedString::TransportType::title_parking_parking_price();
        break;
    case ParkingAvailabilityType::full:
        base = LocalizedString::TransportType::title_parking_parking_full();
        break;
    case ParkingAvailabilityType::not_provided:
        base = LocalizedString::TransportType::title_parking_not_provided();
        break;
    }
    // A total of 0 is left out just like an unknown one.
    if (totalBays > 0)
        base += QStringLiteral(" \u2022 ") + QString::number(totalBays) + QStringLiteral(" spaces");
    return base;
}

QString parkingRestrictionDays(const std::vector<QString>& days) {
    QStringList shown;
    for (const QString& day : days) {
        // The case is evened out before the repeat check, so "MONDAY" and "Monday" count once.
        // "Mon" and "Monday" remain two entries.
        const QString text = capitalized(day.toLower());
        if (!shown.contains(text))
            shown.append(text);
    }
    // value(0) gives an empty text for an empty list, so this one return covers both no day and a
    // single day.
    if (shown.size() <= 1)
        return shown.value(0);
    // Two neighbouring days already make a range: "Sat" and "Sun" read "Sat-Sun". The given order
    // counts, so "Tue" before "Mon" is listed as "Tue, Mon".
    if (followOneAnother(shown))
        return shown.constFirst() + QLatin1Char('-') + shown.constLast();
    return shown.join(QStringLiteral(", "));
}

ParkingCardModel::ParkingCardModel(QObject* parent)
    : QObject(parent)
    , m_analytics(&AnalyticsManager::sharedInstance()) {}

void ParkingCardModel::cardShown() {
    // setAnalytics() accepts null, and then nothing is logged.
    if (m_analytics)
        m_analytics->trackState(QStringLiteral("orvel:map:poi_details"), QMap<QString, QString>{});
}

void ParkingCardModel::setDetailsStore(POIParkingDetailsStore* store) {
    if (m_store == store)
        return;
    // The old links include those to the previous store's time window, which may live on after the
    // switch and would keep triggering refreshes for a card no longer shown.
    for (const auto& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_store = store;
    if (store) {
        ParkingTimeStore* window = &store->parkingTimeStore();
        // The window's two dates are followed as well as the record, because the status and the
        // hours line change with them while the record stays the same.
        m_connections << connect(store, &POIParkingDetailsStore::parkingChanged, this,
                                 &ParkingCardModel::refresh)
                      << connect(window, &ParkingTimeStore::startDateChanged, this,
                                 &ParkingCardModel::refresh)
                      << connect(window, &ParkingTimeStore::endDateChanged, this, &ParkingCardModel::refresh);
    }
    Q_EMIT detailsStoreChanged();
    // This runs for a null store too, which is how the previous place's record and texts are
    // cleared.
    refresh();
}

void ParkingCardModel::refresh() {
    m_parking = m_store ? m_store->parking.get() : std::nullopt;
    // The texts are emptied first, so a missing store, record or hours entry cannot leave those of
    // the previous place standing.
    m_statusKey.clear();
    m_hoursText.clear();
    m_lastUpdatedText.clear();
    if (m_parking && m_store) {
        const ParkingTimeStore& window = m_store->parkingTimeStore();
        const QDateTime start = window.startDate.get();
        const QDateTime end = window.endDate.get();
        // The time is read once, so the opening status and the last-updated text refer to the same
        // moment.
        const QDateTime now = window.clock().now();
        // The entry is looked up for the start of the window alone. When none is found, the status
        // key and the hours line both stay empty.
        if (const auto entry = startParkingDateWorkingHours(start, m_parking->openingHours)) {
            m_statusKey = toRaw(openTimeStatus(start, end, m_parking->openingHours, now));
            m_hoursText = parkingHoursLine(*entry);
        }
        // The figures are as fresh as the moment they are shown.
        m_lastUpdatedText = LocalizedString::ParkingDetail::last_updated_information() + QLatin1Char(' ') +
                            OrvelDateFormatters::Output::timeOut(now, openingHoursTimeZone());
    }
    Q_EMIT changed();
}

QString ParkingCardModel::entryHeightText() const {
    if (!m_parking || !m_parking->clearance)
        return QString();
    // Whole heights keep their decimal: 2 reads "2.0m".
    return LocalizedString::ParkingDetail::entry_height() + QLatin1Char(' ') +
           printfText("%.1f", m_parking->clearance->height) + QLatin1Char('m');
}

QVariantList ParkingCardModel::weekHours() const {
    QVariantList rows;
    if (!m_parking)
        return rows;
    for (const OpeningHour& entry : m_parking->openingHours)
        rows.append(QVariantMap{{QStringLiteral("day"), displayText(entry.openingHourType)},
                                {QStringLiteral("times"), parkingDisplayTimes(entry.hour)}});
    return rows;
}

QVariantList ParkingCardModel::rates() const {
    QVariantList bands;
    if (!m_parking)
        return bands;
    for (const ParkingOption& option : m_parking->parkingOptions) {
        QVariantList prices;
        for (const Price& price : option.prices)
            prices.append(QVariantMap{{QStringLiteral("label"), price.label},
                                      {QStringLiteral("price"), parkingRatePriceText(price.price)}});
        // A band of one price shows it beside its name, without the price's label.
        const bool single = option.prices.size() == 1;
        // The first price is read only when the band has exactly one, so a band without prices
        // gets an empty price and an empty list. The prices list is filled for a single-price band
        // as well.
        bands.append(QVariantMap{
            {QStringLiteral("name"), option.name},
            {QStringLiteral("notes"), option.notes.value_or(QString())},
            {QStringLiteral("singlePrice"), single},
            {QStringLiteral("price"), single ? parkingRatePriceText(option.prices.front().price) : QString()},
            {QStringLiteral("prices"), prices}});
    }
    return bands;
}

QString ParkingCardModel::availabilityText() const {
    if (!m_parking)
        return QString();
    // Missing figures become -1, which the title's tests for more than 0 treat as unknown.
    return parkingAvailabilityTitle(m_parking->freeBays.value_or(-1), m_parking->numOfBays.value_or(-1),
                                    m_parking->parkingAvailabilityType);
}

QString ParkingCardModel::availabilityKind() const {
    return m_parking ? toRaw(m_parking->parkingAvailabilityType) : QString();
}

QColor ParkingCardModel::availabilityColor() const {
    if (!m_parking)
        return QColor();
    switch (m_parking->parkingAvailabilityType) {
    case ParkingAvailabilityType::vacancies:
        return kit::OrvelColors::routeColor(OnStreetParking::availabilityLikely).resolved(m_dark);
    case ParkingAvailabilityType::full:
        return kit::OrvelColors::routeColor(OnStreetParking::busy).resolved(m_dark);
    case ParkingAvailabilityType::not_provided:
        // This kind leaves the switch for the neutral colour below, which also answers for a value
        // outside the enum.
        break;
    }
    return kit::OrvelColors::routeColor(OnStreetParking::notprovidedOnStreet).resolved(m_dark);
}

void ParkingCardModel::setDark(bool dark) {
    if (m_dark == dark)
        return;
    m_dark = dark;
    // The availability colour is resolved with this flag when it is read, so without the signal a
    // bound colour would keep the old appearance.
    Q_EMIT changed();
}

QVariantList ParkingCardModel::restrictions() const {
    QVariantList rows;
    // Only street segments have restrictions; rates() reads the same options without this check on
    // the type.
    if (!m_parking || m_parking->type != POIParkingType::on_street)
        return rows;
    const auto& options = m_parking->parkingOptions;
    // The last option is looked up inside the loop, so back() is not called on an empty list.
    for (const ParkingOption& option : options)
        rows.append(QVariantMap{{QStringLiteral("days"), parkingRestrictionDays(option.days)},
                                {QStringLiteral("times"), option.displayTimes()},
                                {QStringLiteral("name"), option.name},
                                {QStringLiteral("notes"), option.notes.value_or(QString())},
                                // No line under the last band, nor under one equal to it.
                                {QStringLiteral("separator"), !(option == options.back())}});
    return rows;
}

QStringList ParkingCardModel::goodToKnow() const {
    QStringList texts;
    if (m_parking)
        for (const QString& text : m_parking->goodToKnow)
            texts.append(text);
    return texts;
}

bool ParkingCardModel::showsContact() const {
    // A number the backend gave as null reads as empty: there is nothing to call.
    return m_parking && m_parking->phoneNumber && !m_parking->phoneNumber->trimmed().isEmpty();
}

QString ParkingCardModel::phoneDisplayText() const {
    return showsContact() ? PhoneNumberFormatter::formatDisplayPhoneNumber(*m_parking->phoneNumber)
                          : QString();
}

void ParkingCardModel::call() const {
    // The check also guarantees that the record and its number are present, which the dereference
    // below relies on.
    if (!showsContact())
        return;
    const QString number = *m_parking->phoneNumber;
    print(QStringLiteral("PhoneNumber"), number);
    // A link the desktop cannot open is reported on screen by the opener.
    UrlOpener::open(parkingCallUrl(number));
}

} // namespace orvel

#include "moc_ParkingCardModel.cpp"
