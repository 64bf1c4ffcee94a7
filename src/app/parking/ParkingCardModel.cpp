#include "ParkingCardModel.h"

#include "POIParkingDetailsStore.h"
#include "ParkingTimeStore.h"
#include "app/common/AnalyticsManager.h"
#include "app/common/LocalizedString.h"
#include "platform/foundation/Clock.h"

#include <QVariantMap>

namespace orvel {

namespace {

QString closeText(const QString& closeTime) {
    return closeTime == QStringLiteral("00:00") ? QStringLiteral("12:00am") : tohhmma(closeTime);
}

bool endsWith(const QString& text, const char* marker) {
    return text.endsWith(QLatin1String(marker));
}

} // namespace

QString parkingDisplayOpenTime(const Hour& hour) {
    const QString open = tohhmma(hour.openTime);
    const QString close = hour.closeTime == QStringLiteral("00:00") && hour.closeTime != hour.openTime
                              ? QStringLiteral("12:00am")
                              : tohhmma(hour.closeTime);
    if ((endsWith(open, "am") && endsWith(close, "am")) || (endsWith(open, "pm") && endsWith(close, "pm"))) {
        QString bare = open;
        return bare.remove(QStringLiteral("am")).remove(QStringLiteral("pm"));
    }
    return open;
}

QString parkingDisplayTimes(const Hour& hour) {
    if (hour.openTime == hour.closeTime)
        return QStringLiteral("24hrs");
    return parkingDisplayOpenTime(hour) + QStringLiteral(" - ") + closeText(hour.closeTime);
}

ParkingCardModel::ParkingCardModel(QObject* parent)
    : QObject(parent)
    , m_analytics(&AnalyticsManager::sharedInstance()) {}

void ParkingCardModel::cardShown() {
    if (m_analytics)
        m_analytics->trackState(QStringLiteral("orvel:map:poi_details"), QMap<QString, QString>{});
}

void ParkingCardModel::setDetailsStore(POIParkingDetailsStore* store) {
    if (m_store == store)
        return;
    for (const auto& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_store = store;
    if (store) {
        ParkingTimeStore* window = &store->parkingTimeStore();
        m_connections << connect(store, &POIParkingDetailsStore::parkingChanged, this,
                                 &ParkingCardModel::refresh)
                      << connect(window, &ParkingTimeStore::startDateChanged, this,
                                 &ParkingCardModel::refresh)
                      << connect(window, &ParkingTimeStore::endDateChanged, this, &ParkingCardModel::refresh);
    }
    Q_EMIT detailsStoreChanged();
    refresh();
}

void ParkingCardModel::refresh() {
    m_parking = m_store ? m_store->parking.get() : std::nullopt;
    m_statusKey.clear();
    m_hoursText.clear();
    if (m_parking && m_store) {
        const ParkingTimeStore& window = m_store->parkingTimeStore();
        const QDateTime start = window.startDate.get();
        const QDateTime end = window.endDate.get();
        if (const auto entry = startParkingDateWorkingHours(start, m_parking->openingHours)) {
            m_statusKey = toRaw(openTimeStatus(start, end, m_parking->openingHours, window.clock().now()));
            const QString day = displayText(entry->openingHourType);
            const QString bullet = QStringLiteral(" \u2022 ");
            if (entry->hour.openTime == entry->hour.closeTime)
                m_hoursText = bullet + day + bullet + QStringLiteral("24hrs");
            else
                m_hoursText = bullet + day + QLatin1Char(' ') + parkingDisplayOpenTime(entry->hour) +
                              QStringLiteral(" - ") + closeText(entry->hour.closeTime);
        }
    }
    Q_EMIT changed();
}

QString ParkingCardModel::entryHeightText() const {
    if (!m_parking || !m_parking->clearance)
        return QString();
    return LocalizedString::ParkingDetail::entry_height() + QLatin1Char(' ') +
           QString::asprintf("%.1f", m_parking->clearance->height) + QLatin1Char('m');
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
            prices.append(
                QVariantMap{{QStringLiteral("label"), price.label},
                            {QStringLiteral("price"),
                             QStringLiteral("$") + QString::asprintf("%.2f", double(price.price))}});
        bands.append(QVariantMap{{QStringLiteral("name"), option.name},
                                 {QStringLiteral("notes"), option.notes.value_or(QString())},
                                 {QStringLiteral("times"), option.displayTimes()},
                                 {QStringLiteral("prices"), prices}});
    }
    return bands;
}

QString ParkingCardModel::availabilityText() const {
    if (!m_parking || !m_parking->freeBays || !m_parking->numOfBays || *m_parking->freeBays < 0 ||
        *m_parking->numOfBays <= 0)
        return QString();
    return QString::number(*m_parking->freeBays) + QStringLiteral(" of ") +
           QString::number(*m_parking->numOfBays) + QStringLiteral(" spaces");
}

} // namespace orvel
