#pragma once

#include "app/model/OpeningHoursStatus.h"
#include "app/model/POIParking.h"
#include "app/parking/POIParkingDetailsStore.h"

#include <QColor>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("app/parking/POIParkingDetailsStore.h")

namespace orvel {

class AnalyticsUseCase;

// The texts of an opening-hours pair as the parking card writes them: "8:00am - 6:00pm",
// "8:00 - 9:00am" (one marker when both ends share it), "24hrs" for an all-day entry.
QString parkingDisplayOpenTime(const Hour& hour);
QString parkingDisplayTimes(const Hour& hour);
// The day and times after the status of an hours line: " • Monday 8:00am - 6:00pm", or
// " • Monday • 24hrs" for an all-day entry. The card's header and the car park list share it.
QString parkingHoursLine(const OpeningHour& entry);

// One price of a rate band: "Free" for 0, nothing for -1 (no price published), else the shared
// price text ("$12", "$12.50", "$1,234").
QString parkingRatePriceText(float price);

// The link the call button hands to the desktop: "tel:" and the number as stored, every character
// other than digits, letters and "+" percent-encoded, so blanks, parentheses and letters
// ("13PARKING", kept as written) still make a valid link.
QUrl parkingCallUrl(const QString& number);

// The availability headline: with free bays, "12 of 100 spaces free" ("12 spaces free" without a
// total); without, the kind's text, followed by " • 250 spaces" when the total is known. -1 stands
// for an unknown figure.
QString parkingAvailabilityTitle(qint64 freeBays, qint64 totalBays, ParkingAvailabilityType kind);

// The days of a restriction: "Mon-Fri" when the days follow one another through the week, a
// single day alone, otherwise the days listed ("Mon, Wed, Fri"), so no day the band does not
// cover is claimed. Each day is capitalised ("MONDAY" reads "Monday"); repeats are shown once.
QString parkingRestrictionDays(const std::vector<QString>& days);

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
    // The availability section: the headline, its kind ("vacancies", "full", "not_provided") for
    // the colour and the live icon, and the time the figures were shown.
    Q_PROPERTY(QString availabilityText READ availabilityText NOTIFY changed)
    Q_PROPERTY(QString availabilityKind READ availabilityKind NOTIFY changed)
    // The kind's colour in the appearance given by `dark`.
    Q_PROPERTY(QColor availabilityColor READ availabilityColor NOTIFY changed)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(QString lastUpdatedText READ lastUpdatedText NOTIFY changed)
    // A street segment's restrictions: [{days, times, name, notes, separator}].
    Q_PROPERTY(QVariantList restrictions READ restrictions NOTIFY changed)
    Q_PROPERTY(QStringList goodToKnow READ goodToKnow NOTIFY changed)
    // The contact section: only for a record with a number to call.
    Q_PROPERTY(bool showsContact READ showsContact NOTIFY changed)
    Q_PROPERTY(QString phoneDisplayText READ phoneDisplayText NOTIFY changed)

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
    QString availabilityKind() const;
    QColor availabilityColor() const;
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    QString lastUpdatedText() const { return m_lastUpdatedText; }
    QVariantList restrictions() const;
    QStringList goodToKnow() const;
    bool showsContact() const;
    QString phoneDisplayText() const;

    // The call button: the stored number handed to the desktop as a "tel:" link. A link nothing
    // can open is reported on screen.
    Q_INVOKABLE void call() const;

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
    QString m_lastUpdatedText;
    bool m_dark = false;
};

} // namespace orvel
