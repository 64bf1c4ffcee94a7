#pragma once

#include "app/backend/AnyError.h"
#include "app/model/LocationSearchResult.h"
#include "app/model/POIParking.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/CurrentValueSubject.h"
#include "platform/reactive/Published.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace orvel {

class OrvelBannerStore;
class POIParkingAnnotation;
class POIParkingDetailsDataSource;
class ParkingTimeStore;
class UserLocationDataSource;
namespace rx {
class Scheduler;
}

// The store of the parking card: one car park or street segment for the chosen parking window,
// measured from the picked place when there is one, else from the traveller. Making it starts the
// details fetch; dropping it cancels the fetch. A failed load is published as `error` (cleared
// when the next load starts) and sent on `presentErrorAlertPublisher`; the record already shown
// stays. Each failure is also put in front of the traveller: a certificate-pinning failure raises
// the app-update alert (its action loads again), any other failure the retry banner of the banner
// store given by `setAlertStore`. A cancelled request is no failure and shows nothing.
// Main thread; answers are taken on a later turn of the scheduler.
class POIParkingDetailsStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the card coordinator")
    Q_PROPERTY(QString pointOfInterestId READ pointOfInterestIdValue CONSTANT)
    Q_PROPERTY(QString name READ name NOTIFY parkingChanged)
    Q_PROPERTY(bool hasParking READ hasParking NOTIFY parkingChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(bool isNotConnectedError READ isNotConnectedError NOTIFY errorChanged)

public:
    POIParkingDetailsStore(QString pointOfInterestId, POIParkingType parkingType,
                           ParkingTimeStore& parkingTimeStore, POIParkingDetailsDataSource& dataSource,
                           const UserLocationDataSource& usersLocationDataSource, rx::Scheduler& scheduler,
                           std::shared_ptr<const LocationSearchResult> selectedSearchResult,
                           QObject* parent = nullptr);
    ~POIParkingDetailsStore() override;

    const QString pointOfInterestId;
    const POIParkingType parkingType;
    const std::shared_ptr<const LocationSearchResult> selectedSearchResult;
    rx::Published<std::optional<POIParking>> parking;
    rx::Published<std::optional<AnyError>> error;
    // Every load's outcome for the card's alert or banner: nothing when a load starts, the error
    // when it fails.
    const rx::CurrentValueSubject<std::optional<AnyError>> presentErrorAlertPublisher{std::nullopt};
    // The running details fetch; empty once it ended.
    rx::AnyCancellable fetchDetailsCancellable;

    // The backend's id of the place: the marker's id without its one leading "<type>_" prefix.
    static QString backendId(const QString& pointOfInterestId, POIParkingType parkingType);

    // Fetches the details again for the current window, replacing a fetch still running.
    Q_INVOKABLE void fetchDetails();
    // The retry of the card's error view: the failure banner goes down first, then the details
    // load again.
    Q_INVOKABLE void retryFromErrorView();
    // The card's route button: a driving trip from the traveller to the loaded place, handed to
    // the web maps in the browser, else to the desktop's maps application from "Current location"
    // to the place's name. Nothing without the traveller's position or a loaded place.
    Q_INVOKABLE void openRoute() const;
    // The banner store that shows this card's load failures with a retry; none shows no banner.
    // Set it right after making the store: answers arrive on a later turn of the scheduler.
    void setAlertStore(OrvelBannerStore* alertStore) { m_alertStore = alertStore; }
    // Takes the live figures of a fresher marker of the same car park (price, bays, free bays) into
    // the loaded details; a figure the marker does not know (-1) keeps the loaded one. Nothing for
    // street parking or before the details have loaded.
    void updateParking(const POIParkingAnnotation& searchPoi);

    ParkingTimeStore& parkingTimeStore() const { return m_parkingTimeStore; }
    const UserLocationDataSource& usersLocationDataSource() const { return m_usersLocationDataSource; }

    QString pointOfInterestIdValue() const { return pointOfInterestId; }
    QString name() const { return parking.get() ? parking.get()->name : QString(); }
    bool hasParking() const { return parking.get().has_value(); }
    bool hasError() const { return error.get().has_value(); }
    bool isNotConnectedError() const;

Q_SIGNALS:
    void parkingChanged();
    void errorChanged();

private:
    ParkingTimeStore& m_parkingTimeStore;
    POIParkingDetailsDataSource& m_dataSource;
    const UserLocationDataSource& m_usersLocationDataSource;
    rx::Scheduler& m_scheduler;
    OrvelBannerStore* m_alertStore = nullptr;

    // Publishes a failed load and puts it in front of the traveller.
    void handleError(const AnyError& failure);
};

} // namespace orvel
