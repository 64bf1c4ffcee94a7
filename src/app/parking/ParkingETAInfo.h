#pragma once

#include "app/model/JourneyRoutes.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvel {

// The parking card's distance line: how far the car park is (metres, -1 when unknown), how the
// traveller gets there from where they are looking (walking from a picked place, driving
// otherwise), its text and the price (-1 when unknown).
struct ParkingETAInfo {
    Q_GADGET
    QML_VALUE_TYPE(parkingETAInfo)
    Q_PROPERTY(bool nearbyDestination MEMBER nearbyDestination)
    Q_PROPERTY(double distance MEMBER distance)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(float cost MEMBER cost)
    Q_PROPERTY(bool walking READ walking)

public:
    bool nearbyDestination = false;
    JourneyLegType transportType = JourneyLegType::drive;
    double distance = -1;
    QString text;
    float cost = -1;

    bool walking() const { return transportType == JourneyLegType::walk; }
    friend bool operator==(const ParkingETAInfo&, const ParkingETAInfo&) = default;
};

} // namespace orvel
