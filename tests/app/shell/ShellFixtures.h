/*
 * Gives tests a set of real stores whose outside inputs are moved by hand. A test calls start() on
 * the world first, because the user store, the configuration store and the shared services do not
 * exist before it. It then feeds in a configuration, a session report or a network path, and runs
 * the virtual scheduler so that the stores see it. Backends that a test does not steer give out no
 * values. The stores keep working on the world's own members, so the world must outlive whatever
 * is built on it.
 */
#pragma once
// Stand-ins for the shell's tests: a configuration source and an identity service answered by
// hand, the real stores on top of them, all on virtual time.
#include "NoFavouritesBackend.h"
#include "SharedMapScreenServices.h"

#include "app/backend/DepartureTimetableDataSource.h"
#include "app/backend/IdentityProviding.h"
#include "app/backend/JourneySearchDataSource.h"
#include "app/backend/LaunchConfigurationDataSource.h"
#include "app/backend/LaunchConfigurationStore.h"
#include "app/backend/MapDataSource.h"
#include "app/backend/POIParkingDetailsDataSource.h"
#include "app/backend/ReachabilityService.h"
#include "app/backend/SearchDestinationDataSource.h"
#include "app/backend/UserStore.h"
#include "app/common/UserLocationDataSource.h"
#include "app/favourites/FavouriteManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/reactive/CurrentValueSubject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Sources.h"
#include "platform/reactive/VirtualScheduler.h"

#include <QTemporaryDir>

#include <memory>

namespace orvel::test {

// Holds one open fetch at a time. A test first lets the code under test fetch, then settles that
// fetch with answer() or fail(), both of which act on whatever subject is pending at that moment.
class ManualConfigurationSource final : public LaunchConfigurationDataSource {
public:
    // Each fetch waits for answer()/fail() of the test.
    rx::AnyPublisher<LaunchConfiguration, AnyError> fetchLaunchConfiguration() override {
        // Counts calls of this method, not subscriptions or answers, so tests can set it back to 0
        // and then check that one action caused exactly one fetch.
        ++fetches;
        // Each fetch gets a new subject, since one that has completed cannot carry another answer.
        // An earlier fetch that is still open can no longer be answered after this line.
        pending = rx::PassthroughSubject<LaunchConfiguration, AnyError>();
        return pending;
    }
    void answer(const LaunchConfiguration& configuration) {
        // The local handle keeps both calls on the same fetch. A subscriber that fetches again
        // while it receives the value replaces pending, and completing through the member would
        // then end the new fetch instead of the answered one.
        auto subject = pending;
        subject.send(configuration);
        subject.complete(rx::Completion<AnyError>::finished());
    }
    // A failure ends the fetch without a value before it.
    void fail(const AnyError& error) { pending.complete(rx::Completion<AnyError>::failed(error)); }

    int fetches = 0;
    rx::PassthroughSubject<LaunchConfiguration, AnyError> pending;
};

class ManualIdentity final : public IdentityProviding {
public:
    // Reporting no user is still a report: report(std::nullopt) sends a state that holds no user,
    // which differs from the empty outer optional that stands for a session not known yet.
    void report(std::optional<User> user) { states.send(CurrentUserState{std::move(user)}); }
    rx::AnyPublisher<std::optional<CurrentUserState>> currentUserStatePublisher() const override {
        return states;
    }
    rx::AnyPublisher<bool, AnyError> verifyPhoneNumber(const QString&) override {
        return rx::Just<AnyError>(true);
    }
    rx::AnyPublisher<bool, AnyError> signInWithCredentials(const QString&) override {
        return rx::Just<AnyError>(true);
    }
    rx::AnyPublisher<QString, AnyError> getToken(bool) override {
        return rx::Just<AnyError>(QStringLiteral("token"));
    }
    rx::AnyPublisher<bool, AnyError> updateUserProfile(const QString&, const QString&) override {
        return rx::Just<AnyError>(true);
    }
    // Only counts the call. The reported state stays as it is, so a test that wants a signed-out
    // session must also call report(std::nullopt).
    void logout() override { ++logouts; }
    rx::AnyPublisher<bool, AnyError> deleteAccount() override { return rx::Just<AnyError>(true); }

    // Starts empty, so the session is unknown until the first report(). Tests of the gate depend
    // on this start, because they check what happens before the session is known.
    rx::CurrentValueSubject<std::optional<CurrentUserState>> states{std::nullopt};
    int logouts = 0;
};

// The smallest configuration that lets the world's build through: the minimum is 1.0 and the build
// counts as 1.0.1. Tests take this value and change one field to get a refusal.
inline LaunchConfiguration passingConfiguration() {
    LaunchConfiguration configuration;
    configuration.ios.minVersion = QStringLiteral("1.0");
    return configuration;
}

inline User completeUser() {
    return User{QStringLiteral("u1"), QStringLiteral("+15550142"), QStringLiteral("ada@example.org"),
                QStringLiteral("Ada")};
}

// The map screen's backend answering nothing, and no position: what the root container's card
// store works on when the container is made without the map screen's services.
class NoMapBackend final : public MapDataSource,
                           public DepartureTimetableDataSource,
                           public POIParkingDetailsDataSource,
                           public SearchDestinationDataSource,
                           public JourneySearchDataSource,
                           public UserLocationDataSource {
public:
    rx::AnyPublisher<QByteArray, AnyError> fetchPointsOfInterest(const std::optional<QString>&, double,
                                                                 double, qint64, double) override {
        return rx::Empty<QByteArray, AnyError>();
    }
    rx::AnyPublisher<QByteArray, AnyError> fetchPOIParking(const std::optional<QString>&,
                                                           const std::optional<QString>&, double, double,
                                                           qint64, const OrvelApi::Bounds&, double,
                                                           double) override {
        return rx::Empty<QByteArray, AnyError>();
    }
    rx::AnyPublisher<DepartureTimetable, AnyError> fetchDepartureTimetable(const QString&) override {
        return rx::Empty<DepartureTimetable, AnyError>();
    }
    rx::AnyPublisher<QByteArray, AnyError> fetchPOIParkingDetails(const QString&, const QString&,
                                                                  const std::optional<QString>&,
                                                                  const std::optional<QString>&,
                                                                  std::optional<double>,
                                                                  std::optional<double>) override {
        return rx::Empty<QByteArray, AnyError>();
    }
    rx::AnyPublisher<QByteArray, AnyError> searchDestinationsData(const QString&,
                                                                  const std::optional<Coordinate>&) override {
        return rx::Empty<QByteArray, AnyError>();
    }
    rx::AnyPublisher<JourneyRoutes, AnyError> searchJourneyPlanner(const Coordinate&, const Coordinate&,
                                                                   const QString&,
                                                                   const std::optional<QDateTime>&,
                                                                   const std::optional<QDateTime>&,
                                                                   SortType) override {
        return rx::Empty<JourneyRoutes, AnyError>();
    }
    // Hands out a reference to the member, so the backend must live as long as anyone who watches
    // the position. The value starts empty and nothing here sends another.
    const rx::CurrentValueSubject<std::optional<Coordinate>>& usersLocation() const override {
        return m_location;
    }
    bool hasLocationPermissions() const override { return false; }

private:
    rx::CurrentValueSubject<std::optional<Coordinate>> m_location{std::nullopt};
};

// The stores the gate combines, on virtual time, with the network path reported by hand.
struct GateWorld {
    // Declared first and therefore destroyed last: the defaults file lies in this folder, and the
    // members below may use it until they are gone.
    QTemporaryDir dir;
    rx::VirtualScheduler scheduler;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    NotificationCenter notifications;
    ManualConfigurationSource configurationSource;
    ManualIdentity identity;
    // A plain pointer to an object that the reachability member below owns. It must be declared
    // before that member, whose initialiser wraps it in the unique_ptr, and it may be used only
    // while reachability lives.
    net::ManualNetworkPathSource* paths = new net::ManualNetworkPathSource();
    net::Reachability reachability{std::unique_ptr<net::NetworkPathSource>(paths)};
    ReachabilityService reachabilityService{reachability};
    std::unique_ptr<UserStore> userStore;
    std::unique_ptr<LaunchConfigurationStore> configurationStore;
    NoMapBackend mapBackend;
    NoFavouritesBackend favouritesBackend;
    // Built from the favourites backend and the scheduler, so both must stay declared above it.
    FavouriteManager favourites{favouritesBackend, favouritesBackend.stops(), scheduler};
    SystemClock clock;
    // The shared services while the world is started.
    std::unique_ptr<SharedMapScreenServices> sharedServices;

    // Version 1.0, build 1: "1.0.1" for the gate. The world's stores become the shared services.
    void start() {
        // The shared services were built on references to the two stores replaced below. They go
        // first, so that a second start() never leaves them referring to destroyed stores.
        sharedServices.reset();
        // The store is made anew, but identity, defaults and notifications are the world's own and
        // carry over. A second start() thus acts like another launch on the same saved settings.
        userStore = std::make_unique<UserStore>(identity, defaults, scheduler, notifications);
        configurationStore = std::make_unique<LaunchConfigurationStore>(
            configurationSource, QStringLiteral("1.0"), QStringLiteral("1"), scheduler,
            reachability.pathUpdates());
        // Both stores must exist by now, since they are dereferenced here. The one empty map
        // backend fills several of the service roles.
        sharedServices = std::make_unique<SharedMapScreenServices>(MapScreenServices{
            mapBackend, StopDataSources{favouritesBackend, favouritesBackend, mapBackend}, mapBackend,
            mapBackend, mapBackend, mapBackend, *configurationStore, favourites, *userStore, clock,
            [](const Coordinate&) { return rx::Empty<QByteArray, AnyError>(); }});
    }
    // Sends the path and runs the work that is due, so a caller can check the result straight
    // away. The scheduler runs everything pending, including work that has nothing to do with the
    // network.
    void network(bool available) {
        paths->send(net::NetworkPath{available ? net::PathStatus::satisfied : net::PathStatus::unsatisfied,
                                     std::nullopt});
        scheduler.runPending();
    }
};

} // namespace orvel::test
