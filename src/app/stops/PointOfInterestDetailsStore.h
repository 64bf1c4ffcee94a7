#pragma once

#include "app/backend/AnyError.h"
#include "app/model/LocationSearchResult.h"
#include "app/model/PointOfInterest.h"
#include "app/stops/StopDataSources.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/CurrentValueSubject.h"
#include "platform/reactive/Published.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

Q_MOC_INCLUDE("stops/ScheduledDeparturesStore.h")
Q_MOC_INCLUDE("stops/DepartureTimetableStore.h")

namespace orvel {

class Clock;
class DepartureTimetableDataSource;
class DepartureTimetableStore;
class OrvelBannerStore;
class PointOfInterestDetailsDataSource;
class ScheduledDepartureListItem;
class ScheduledDeparturesConfiguration;
class ScheduledDeparturesDataSource;
class ScheduledDeparturesStore;
namespace rx {
class Scheduler;
}

// The chips' selection: a published list of routes that also reads as a plain list.
class PublishedRoutes : public rx::Published<std::vector<Route>> {
public:
    using rx::Published<std::vector<Route>>::Published;
    using rx::Published<std::vector<Route>>::operator=;
    bool empty() const { return get().empty(); }
    friend bool operator==(const PublishedRoutes& a, const std::vector<Route>& b) { return a.get() == b; }
};

// What a stop's stores work with: the backend operations, the polling configuration, time and
// the app's banner.
struct StopDetailsServices {
    PointOfInterestDetailsDataSource& details;
    ScheduledDeparturesDataSource& departures;
    DepartureTimetableDataSource& timetables;
    const ScheduledDeparturesConfiguration* configuration = nullptr; // none: the shared launch configuration
    rx::Scheduler& scheduler;
    const Clock* clock = nullptr; // none: the system clock
    OrvelBannerStore* alertStore = nullptr;
    // Whether a stop is one of the traveller's favourites; none keeps what the backend said.
    std::function<bool(const QString&)> isFavourited;
    // Whether the launch configuration offers favourites; none: ask the shared configuration.
    std::function<bool()> favouritesEnabled;
};

// The store of the stop card: the stop's details, the routes the traveller filters the departures
// by (the chips), the routes of the matching favourite, the stop as a journey end, the departures
// store, and the run timetable of the focused departure.
//
// Making it starts the details fetch; the departures follow the chips on their own (the first
// request on the next turn, whether or not the details have come). A failed details fetch is
// sent on presentErrorAlertPublisher and emits loadFailed, on which the card closes; the retry
// banner it raises runs the owner's retry action (given when the store is made, since the closed
// card cannot retry by itself); a cancelled request shows nothing; a pinning failure raises the
// update alert and the card stays.
// Focusing a departure makes one timetable store for it, kept until the focus moves to another
// departure or is cleared. Dropping the store cancels everything it and its stores started.
// Main thread; answers are taken on a later turn of the scheduler.
class PointOfInterestDetailsStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the card coordinator")
    Q_PROPERTY(QString pointOfInterestId READ pointOfInterestIdValue CONSTANT)
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY pointOfInterestChanged)
    Q_PROPERTY(QString name READ name NOTIFY pointOfInterestChanged)
    Q_PROPERTY(QString address READ address NOTIFY pointOfInterestChanged)
    Q_PROPERTY(bool hasAddress READ hasAddress NOTIFY pointOfInterestChanged)
    Q_PROPERTY(QString typeRaw READ typeRaw NOTIFY pointOfInterestChanged)
    Q_PROPERTY(bool isFavourite READ isFavourite NOTIFY pointOfInterestChanged)
    Q_PROPERTY(int disruptionCount READ disruptionCount NOTIFY pointOfInterestChanged)
    Q_PROPERTY(QString alertsButtonText READ alertsButtonText NOTIFY pointOfInterestChanged)
    // The stop's routes as chips: maps of "id", "name", "color", "nightService", "selected" and
    // "favourite".
    Q_PROPERTY(QVariantList routeChips READ routeChips NOTIFY routeChipsChanged)
    Q_PROPERTY(bool allRoutesSelected READ allRoutesSelected NOTIFY routeChipsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // The favourite button shows only where the launch configuration offers favourites.
    Q_PROPERTY(bool favouritesEnabled READ favouritesEnabled NOTIFY pointOfInterestChanged)
    // The retry button's title.
    Q_PROPERTY(QString actionTitle READ actionTitle CONSTANT)
    Q_PROPERTY(orvel::ScheduledDeparturesStore* departures READ departuresObject CONSTANT)
    Q_PROPERTY(
        orvel::DepartureTimetableStore* timetableStore READ timetableObject NOTIFY timetableStoreChanged)

public:
    // `retry` is what the failure banner's retry does: the card has closed by then, so its owner
    // opens it again on this stop (with a fresh store).
    PointOfInterestDetailsStore(QString pointOfInterestId, StopDetailsServices services,
                                std::vector<Route> selectedRoutesFilters, std::vector<Route> favouriteRoutes,
                                std::function<void()> retry, QObject* parent = nullptr);
    // The stop's three backend operations, the shared launch configuration and the system clock.
    PointOfInterestDetailsStore(QString pointOfInterestId, const StopDataSources& dataSources,
                                rx::Scheduler& scheduler, std::vector<Route> selectedRoutesFilters,
                                std::vector<Route> favouriteRoutes, std::function<void()> retry,
                                QObject* parent = nullptr);
    ~PointOfInterestDetailsStore() override;

    const QString pointOfInterestId;
    rx::Published<std::optional<PointOfInterest>> pointOfInterest;
    // Written by the chips; every assignment refetches the departures.
    PublishedRoutes selectedRoutesFilters;
    const std::vector<Route> favouriteRoutes;
    rx::Published<std::shared_ptr<const LocationSearchResult>> locationSearchResult;
    // The last details error; absent whenever a fetch starts.
    rx::CurrentValueSubject<std::optional<AnyError>> presentErrorAlertPublisher{std::nullopt};
    std::shared_ptr<ScheduledDeparturesStore> scheduledDeparturesStore;
    // The timetable of the focused departure; none without a focus.
    rx::Published<std::shared_ptr<DepartureTimetableStore>> timetableStore;
    // The running details fetch; empty once it ended.
    rx::AnyCancellable fetchDetailsCancellable;

    // The app's banner, for failures: the details' retry banner, a failed run's close banner and
    // the departures retry taking the banner down; none: no banner.
    void setAlertStore(OrvelBannerStore* alertStore) { m_services.alertStore = alertStore; }
    void setFavouriteLookup(std::function<bool(const QString&)> lookup) {
        m_services.isFavourited = std::move(lookup);
    }
    // Follows the traveller's favourite stops: each list (its current one first), taken on a later
    // turn, decides whether the loaded stop is a favourite and with which routes, so the card's
    // star and the chips' marks show an edit made anywhere while the card is open.
    void followFavouriteStops(rx::AnyPublisher<std::vector<PointOfInterest>, rx::Never> favouriteStops);

    // Fetches the stop's details again, replacing a fetch still running.
    Q_INVOKABLE void fetchDetails();
    // The chips: one route on or off (a last route off shows every route), or every route.
    Q_INVOKABLE void toggleRoute(const QString& routeId);
    Q_INVOKABLE void selectAllRoutes();
    // The stop's disruption sheet, titled by the kind of stop; logs the station-alerts event.
    Q_INVOKABLE void presentDisruptions() const;
    // The departures list's retry: takes the banner down, then refetches with the routes in force.
    Q_INVOKABLE void retryDepartures();
    // Logs the route-here event (the map screen plans the trip).
    Q_INVOKABLE void logRouteHere() const;
    // Logs the card's screen; called each time the card comes on screen.
    Q_INVOKABLE void logShown() const;

    QString pointOfInterestIdValue() const { return pointOfInterestId; }
    bool isLoaded() const { return pointOfInterest.get().has_value(); }
    QString name() const { return pointOfInterest.get() ? pointOfInterest.get()->name : QString(); }
    QString address() const;
    bool hasAddress() const { return pointOfInterest.get() && pointOfInterest.get()->address.has_value(); }
    QString typeRaw() const;
    bool isFavourite() const { return pointOfInterest.get() && pointOfInterest.get()->isFavourite; }
    int disruptionCount() const;
    QString alertsButtonText() const;
    QVariantList routeChips() const;
    bool allRoutesSelected() const { return selectedRoutesFilters.empty(); }
    bool isLoading() const { return m_isLoading; }
    QString actionTitle() const;
    bool favouritesEnabled() const;
    ScheduledDeparturesStore* departuresObject() const { return scheduledDeparturesStore.get(); }
    DepartureTimetableStore* timetableObject() const { return timetableStore.get().get(); }

    // The title of a stop's disruption button: stop alerts or station alerts by the kind.
    static QString alertsTitle(PointOfInterestType type);
    // One route's chip, as routeChips lists it; the favourite editor's route choice shows the same.
    static QVariantMap routeChip(const Route& route, bool selected, bool favourite);

Q_SIGNALS:
    void pointOfInterestChanged();
    void routeChipsChanged();
    void isLoadingChanged();
    // A failed details fetch was raised as the retry banner: the card closes.
    void loadFailed();
    void timetableStoreChanged();

private:
    void setUp(std::vector<Route> selected);
    void setLoading(bool loading);
    void handleError(const AnyError& error);
    void followFocus(const std::shared_ptr<ScheduledDepartureListItem>& focused);
    // The loaded stop with the favourite state of `favouriteStops`.
    void applyFavouriteStops();

    StopDetailsServices m_services;
    bool m_isLoading = false;
    std::function<void()> m_retryAction;
    rx::AnyCancellable m_focusCancellable;
    rx::AnyCancellable m_timetableErrors;
    rx::AnyCancellable m_favouritesCancellable;
    // The last list of favourite stops followed; none while not following.
    std::optional<std::vector<PointOfInterest>> m_favouriteStops;
};

} // namespace orvel
