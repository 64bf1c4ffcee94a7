#pragma once

#include "ParkingETAInfo.h"
#include "app/model/OpeningHoursStatus.h"
#include "app/model/POIParkingAnnotation.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

Q_MOC_INCLUDE("app/parking/ParkingTimeStore.h")

namespace orvel {

class ParkingTimeStore;

// The price a row of the car park list shows for the window: the currency sign ("unit_price", "$")
// and the no-price text for an unknown cost; the no-hours text without hours or when the place
// is not open for the whole window; else the sign and the cost with one decimal ("$12.5", "$4.0",
// "$0.0").
QString offStreetRowPriceText(float cost, bool hasHours, OpenTimeStatus status);

// The text of a distance line: walking, the time the distance takes at 1.1111 m/s ("12 min ");
// any other way, the distance ("999m ", "12.3km ").
QString buildEtaText(double distance, JourneyLegType type);

// The distance line of one car park: walking from a chosen destination, else driving from the
// traveller; the eta's distance and text when the car park (if any) has one; no price.
ParkingETAInfo makeParkingDistanceInfo(const POIParkingAnnotation* parking, bool hasDestination);

// The dashboard's list of off-street car parks in view, in the map store's order, one row per
// car park with its price and hours for the chosen window and its distance line. Feed it with
// setParkings() whenever the map store's list changes (see OffStreetParkingListBinding.h);
// a change of the window redraws every row.
class OffStreetParkingListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvel::ParkingTimeStore* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool hasDestination READ hasDestination WRITE setHasDestination NOTIFY hasDestinationChanged)
    Q_PROPERTY(
        bool hasUserLocation READ hasUserLocation WRITE setHasUserLocation NOTIFY hasUserLocationChanged)
    Q_PROPERTY(int count READ rowCountValue NOTIFY countChanged)

public:
    enum Role {
        PointIdRole = Qt::UserRole + 1,
        NameRole,
        AddressRole,
        ShowsAddressRole,
        PriceTextRole,
        HasHoursRole,
        StatusKeyRole,
        HoursTextRole,
        EtaTextRole,
        EtaWalkingRole,
        ShowsEtaRole,
    };
    Q_ENUM(Role)

    using ParkingList = std::vector<std::shared_ptr<POIParkingAnnotation>>;

    explicit OffStreetParkingListModel(QObject* parent = nullptr);

    void setParkings(ParkingList parkings);
    const ParkingList& parkings() const { return m_parkings; }
    ParkingTimeStore* window() const { return m_window; }
    void setWindow(ParkingTimeStore* window);
    bool hasDestination() const { return m_hasDestination; }
    void setHasDestination(bool value);
    bool hasUserLocation() const { return m_hasUserLocation; }
    void setHasUserLocation(bool value) {
        if (m_hasUserLocation == value)
            return;
        m_hasUserLocation = value;
        Q_EMIT hasUserLocationChanged();
    }
    int rowCountValue() const { return int(m_parkings.size()); }

    // The car park of a row; none past the end.
    std::shared_ptr<POIParkingAnnotation> parkingAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void windowChanged();
    void hasDestinationChanged();
    void hasUserLocationChanged();
    void countChanged();

private:
    void redrawAll();

    ParkingList m_parkings;
    QPointer<ParkingTimeStore> m_window;
    QMetaObject::Connection m_startConnection;
    QMetaObject::Connection m_endConnection;
    bool m_hasDestination = false;
    bool m_hasUserLocation = false;
};

} // namespace orvel
