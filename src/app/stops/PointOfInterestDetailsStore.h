#pragma once

#include "app/backend/AnyError.h"
#include "app/model/PointOfInterest.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/Published.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class PointOfInterestDetailsDataSource;
class ScheduledDeparturesStore;
namespace rx {
class Scheduler;
}

// The store of the stop card: which stop, its details once loaded, the routes the traveller
// filters the departures by and the routes of the matching favourite. Making it starts the
// details fetch and makes its departures store. Dropping it cancels both.
// Main thread; answers are taken on a later turn of the scheduler.
class PointOfInterestDetailsStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the card coordinator")
    Q_PROPERTY(QString pointOfInterestId READ pointOfInterestIdValue CONSTANT)
    Q_PROPERTY(QString name READ name NOTIFY pointOfInterestChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    PointOfInterestDetailsStore(QString pointOfInterestId, PointOfInterestDetailsDataSource& dataSource,
                                rx::Scheduler& scheduler, std::vector<Route> selectedRoutesFilters,
                                std::vector<Route> favouriteRoutes, QObject* parent = nullptr);
    ~PointOfInterestDetailsStore() override;

    const QString pointOfInterestId;
    const std::vector<Route> selectedRoutesFilters;
    const std::vector<Route> favouriteRoutes;
    rx::Published<std::optional<PointOfInterest>> pointOfInterest;
    rx::Published<std::optional<AnyError>> error;
    rx::Published<bool> isLoadingProperty{false};
    std::shared_ptr<ScheduledDeparturesStore> scheduledDeparturesStore;
    // The running details fetch; empty once it ended.
    rx::AnyCancellable fetchDetailsCancellable;

    // Fetches the stop's details again, replacing a fetch still running.
    Q_INVOKABLE void fetchDetails();

    QString pointOfInterestIdValue() const { return pointOfInterestId; }
    QString name() const { return pointOfInterest.get() ? pointOfInterest.get()->name : QString(); }
    bool isLoading() const { return isLoadingProperty.get(); }

Q_SIGNALS:
    void pointOfInterestChanged();
    void isLoadingChanged();

private:
    PointOfInterestDetailsDataSource& m_dataSource;
    rx::Scheduler& m_scheduler;
};

} // namespace orvel
