#pragma once

#include "app/backend/AnyError.h"
#include "app/model/LocationSearchResult.h"
#include "app/model/POIParking.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/Published.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace orvel {

class POIParkingAnnotation;
class POIParkingDetailsDataSource;
class ParkingTimeStore;
class UserLocationDataSource;
namespace rx {
class Scheduler;
}

// The store of the parking card: one car park or street segment for the chosen parking window,
// measured from the picked place when there is one, else from the traveller. Making it starts the
// details fetch; dropping it cancels the fetch.
// Main thread; answers are taken on a later turn of the scheduler.
class POIParkingDetailsStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the card coordinator")
    Q_PROPERTY(QString pointOfInterestId READ pointOfInterestIdValue CONSTANT)
    Q_PROPERTY(QString name READ name NOTIFY parkingChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    POIParkingDetailsStore(QString pointOfInterestId, POIParkingType parkingType, QString detailUrl,
                           ParkingTimeStore& parkingTimeStore, POIParkingDetailsDataSource& dataSource,
                           const UserLocationDataSource& usersLocationDataSource, rx::Scheduler& scheduler,
                           std::shared_ptr<const LocationSearchResult> selectedSearchResult,
                           QObject* parent = nullptr);
    ~POIParkingDetailsStore() override;

    const QString pointOfInterestId;
    const POIParkingType parkingType;
    const QString detailUrl;
    const std::shared_ptr<const LocationSearchResult> selectedSearchResult;
    rx::Published<std::optional<POIParking>> parking;
    rx::Published<std::optional<AnyError>> error;
    rx::Published<bool> isLoadingProperty{false};
    // The running details fetch; empty once it ended.
    rx::AnyCancellable fetchDetailsCancellable;

    // Fetches the details again for the current window, replacing a fetch still running.
    Q_INVOKABLE void fetchDetails();
    // Takes the live figures of a fresher marker of the same car park (price, bays, free bays) into
    // the loaded details. Nothing before the details have loaded.
    void updateParking(const POIParkingAnnotation& searchPoi);

    QString pointOfInterestIdValue() const { return pointOfInterestId; }
    QString name() const { return parking.get() ? parking.get()->name : QString(); }
    bool isLoading() const { return isLoadingProperty.get(); }

Q_SIGNALS:
    void parkingChanged();
    void isLoadingChanged();

private:
    ParkingTimeStore& m_parkingTimeStore;
    POIParkingDetailsDataSource& m_dataSource;
    const UserLocationDataSource& m_usersLocationDataSource;
    rx::Scheduler& m_scheduler;
};

} // namespace orvel
