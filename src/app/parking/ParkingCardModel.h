#pragma once

#include "app/model/OpeningHoursStatus.h"
#include "app/model/POIParking.h"
#include "app/parking/POIParkingDetailsStore.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("app/parking/POIParkingDetailsStore.h")

namespace orvel {

class AnalyticsUseCase;

// The texts of an opening-hours pair as the parking card writes them: "8:00am - 6:00pm",
// "8:00 - 9:00am" (one marker when both ends share it), "24hrs" for an all-day entry.
QString parkingDisplayOpenTime(const Hour& hour);
QString parkingDisplayTimes(const Hour& hour);

// What the parking card's header and content read from the open card's store: the place, its
// entry height, the hours line for the chosen window, the week's hours, the rate bands and the
// live figures. Follows the loaded record and the chosen window.
class ParkingCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvel::POIParkingDetailsStore* detailsStore READ detailsStore WRITE setDetailsStore NOTIFY
                   detailsStoreChanged)
    Q_PROPERTY(bool hasParking READ hasParking NOTIFY changed)
    Q_PROPERTY(bool isOnStreet READ isOnStreet NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(bool showsAddress READ showsAddress NOTIFY changed)
    Q_PROPERTY(QString address READ address NOTIFY changed)
    Q_PROPERTY(QString entryHeightText READ entryHeightText NOTIFY changed)
    Q_PROPERTY(bool hasHours READ hasHours NOTIFY changed)
    // "open", "closes_soon" or "closed" for the chosen window.
    Q_PROPERTY(QString statusKey READ statusKey NOTIFY changed)
    Q_PROPERTY(QString hoursText READ hoursText NOTIFY changed)
    // The week: [{day, times}] in the record's order.
    Q_PROPERTY(QVariantList weekHours READ weekHours NOTIFY changed)
    // The rate bands: [{name, notes, times, prices: [{label, price}]}].
    Q_PROPERTY(QVariantList rates READ rates NOTIFY changed)
    Q_PROPERTY(QString availabilityText READ availabilityText NOTIFY changed)

public:
    explicit ParkingCardModel(QObject* parent = nullptr);

    POIParkingDetailsStore* detailsStore() const { return m_store; }
    void setDetailsStore(POIParkingDetailsStore* store);

    bool hasParking() const { return m_parking.has_value(); }
    bool isOnStreet() const { return m_parking && m_parking->type == POIParkingType::on_street; }
    QString name() const { return m_parking ? m_parking->name : QString(); }
    bool showsAddress() const { return m_parking && m_parking->address != m_parking->name; }
    QString address() const { return m_parking ? m_parking->address.value_or(QString()) : QString(); }
    QString entryHeightText() const;
    bool hasHours() const { return m_parking && !m_parking->openingHours.empty(); }
    QString statusKey() const { return m_statusKey; }
    QString hoursText() const { return m_hoursText; }
    QVariantList weekHours() const;
    QVariantList rates() const;
    QString availabilityText() const;

    // The card came on screen: its screen state is logged.
    Q_INVOKABLE void cardShown();
    // Where cardShown() logs; the app's analytics unless a test sets another.
    void setAnalytics(AnalyticsUseCase* analytics) { m_analytics = analytics; }

Q_SIGNALS:
    void detailsStoreChanged();
    void changed();

private:
    void refresh();

    AnalyticsUseCase* m_analytics = nullptr;
    QPointer<POIParkingDetailsStore> m_store;
    QList<QMetaObject::Connection> m_connections;
    std::optional<POIParking> m_parking;
    QString m_statusKey;
    QString m_hoursText;
};

} // namespace orvel
