#pragma once

#include "app/model/PointOfInterest.h"
#include "platform/reactive/AnyCancellable.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "FavouriteManager.h"
Q_MOC_INCLUDE("stops/ScheduledDepartureListItem.h")

namespace orvel {

class FavouriteManager;
class FavouritePointOfInterestDetailsStore;
class ScheduledDepartureListItem;
class ScheduledDeparturesStore;

// One favourite stop on the dashboard: its route chips (the chosen routes, else every route), the
// filled chip, and the first departure of its departures store. A chip switches the departures to
// its route; the stop's saved route filter stays as it is. Main thread.
class FavouriteStopRowController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvel::FavouriteManager* manager READ manager WRITE setManager NOTIFY stopChanged)
    // The stop's position in the manager's favourite stops.
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY stopChanged)
    Q_PROPERTY(QString stopId READ stopId NOTIFY stopChanged)
    Q_PROPERTY(QString stopName READ stopName NOTIFY stopChanged)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
    Q_PROPERTY(int activeFilter READ activeFilter NOTIFY chipsChanged)
    Q_PROPERTY(orvel::ScheduledDepartureListItem* departure READ departure NOTIFY departureChanged)
    Q_PROPERTY(bool hasDepartures READ hasDepartures NOTIFY stopChanged)

public:
    explicit FavouriteStopRowController(QObject* parent = nullptr);
    ~FavouriteStopRowController() override;

    FavouriteManager* manager() const { return m_manager; }
    void setManager(FavouriteManager* manager);
    int index() const { return m_index; }
    void setIndex(int index);
    QString stopId() const { return m_stop.id; }
    QString stopName() const { return m_stop.name; }
    // The routes shown as chips: the chosen ones, or every route of the stop.
    const std::vector<Route>& chipRoutes() const;
    QVariantList chips() const;
    int activeFilter() const { return m_activeFilter; }
    ScheduledDepartureListItem* departure() const { return m_departure.get(); }
    bool hasDepartures() const { return static_cast<bool>(m_departures); }

    // A chip: the departures of that route only, fetched afresh (the placeholder shows meanwhile).
    Q_INVOKABLE void doFocusOnRoute(int position);

Q_SIGNALS:
    void stopChanged();
    void chipsChanged();
    void departureChanged();

private:
    void rebind();

    QPointer<FavouriteManager> m_manager;
    int m_index = -1;
    PointOfInterest m_stop;
    std::shared_ptr<ScheduledDeparturesStore> m_departures;
    std::shared_ptr<ScheduledDepartureListItem> m_departure;
    int m_activeFilter = 0;
    rx::AnyCancellable m_departuresToken;
    QMetaObject::Connection m_stopsConnection;
    QMetaObject::Connection m_storesConnection;
};

} // namespace orvel
