/*
 * Builds the card stores, the coordinator and the actions on top of a MapStoreWorld, with a
 * hand-answered backend in place of the network. A fetch made through ManualCardBackend lands as a
 * PendingRequest in the deque of its kind, where the test finds it by index, checks what was
 * asked, and answers it, fails it or leaves it open. CardWorld owns the pieces and gives them one
 * scheduler, one map store and one set of favourites. A test creates the world, prepares state if
 * it needs to, calls start(), sends events into viewState and runs turns before it looks at
 * results.
 */
#pragma once
// The card layer over a real map store on virtual time. Every backend request of the cards waits
// until the test answers or fails it, and records whether it was cancelled before that.
#include "AcceptingIdentity.h"
#include "app/map/store/MapStoreFixtures.h"

#include "app/backend/DepartureTimetableDataSource.h"
#include "app/backend/IdentityProviding.h"
#include "app/backend/JourneySearchDataSource.h"
#include "app/backend/POIParkingDetailsDataSource.h"
#include "app/backend/PointOfInterestDetailsDataSource.h"
#include "app/backend/ReachabilityService.h"
#include "app/backend/ScheduledDeparturesDataSource.h"
#include "app/backend/SearchDestinationDataSource.h"
#include "app/backend/UserStore.h"
#include "app/kit/OrvelBannerStore.h"
#include "cards/CardPresentationStateCoordinator.h"
#include "cards/CardPresentationStore.h"
#include "cards/CardPresentationViewState.h"
#include "cards/MapPresentationActions.h"
#include "cards/MapScreenServices.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/NetworkPathSource.h"
#include "platform/net/Reachability.h"
#include "platform/reactive/Sources.h"

#include <QString>

#include <deque>
#include <memory>

namespace orvel::test {

// One request waiting for the test's answer.
struct PendingRequest {
    QString what;
    // Copies of the subject reach the same subscribers: publisher() subscribes to a copy, yet
    // respond() and fail() on the queued entry still get through to it.
    rx::PassthroughSubject<QByteArray, AnyError> answer;
    // The flags are shared pointers so that the teardown closure, the const methods and copies of
    // this struct see the same two values.
    std::shared_ptr<bool> finished = std::make_shared<bool>(false);
    std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);

    // Captures copies of the subject and flags instead of `this`, so the publisher does not depend
    // on where the PendingRequest is stored or how long it lives.
    rx::AnyPublisher<QByteArray, AnyError> publisher() const {
        auto subject = answer;
        auto done = finished;
        auto dropped = cancelled;
        return rx::AnyPublisher<QByteArray, AnyError>::create(
            [subject, done, dropped](rx::Subscriber<QByteArray, AnyError> subscriber) {
                // The subscription sits in a shared_ptr so that the teardown closure below can own
                // it. It lasts as long as that closure does.
                auto inner = std::make_shared<rx::AnyCancellable>(subject.sink(
                    [subscriber](rx::Completion<AnyError> completion) {
                        subscriber.complete(std::move(completion));
                    },
                    [subscriber](const QByteArray& body) { subscriber.send(body); }));
                return rx::AnyCancellable([inner, done, dropped] {
                    // Teardown also runs after a normal completion, so it counts as a cancellation
                    // only while no answer was given. A request answered first and dropped later
                    // keeps `cancelled` false.
                    if (!*done)
                        *dropped = true;
                    inner->cancel();
                });
            });
    }
    // `finished` is raised before anything is sent, because a subscriber may drop its subscription
    // while it handles the body. Answering after a cancellation is allowed: `cancelled` stays
    // true, since nothing resets it.
    void respond(const QByteArray& body) const {
        *finished = true;
        answer.send(body);
        answer.complete(rx::Completion<AnyError>::finished());
    }
    // Failing with a UrlError of kind `cancelled` does not set the `cancelled` flag. The flag
    // reports that the subscriber let go, the error is what the source reports.
    void fail(const AnyError& error) const {
        *finished = true;
        answer.complete(rx::Completion<AnyError>::failed(error));
    }
};

// Plays all six data source interfaces in one object, so start() can pass the same `backend` for
// each role and a test reads the traffic in one place.
class ManualCardBackend final : public PointOfInterestDetailsDataSource,
                                public ScheduledDeparturesDataSource,
                                public DepartureTimetableDataSource,
                                public POIParkingDetailsDataSource,
                                public SearchDestinationDataSource,
                                public JourneySearchDataSource {
public:
    rx::AnyPublisher<QByteArray, AnyError> fetchPointOfInterestDetails(const QString& id) override {
        return add(stopDetails, id);
    }
    // A stop's departures and run timetables are asked for and never answered.
    rx::AnyPublisher<ScheduledDepartures, AnyError>
    fetchScheduledDepartures(const QString& id, const QStringList&, qint64) override {
        // Just the stop id is kept; the route ids and the time are ignored. A test that cares
        // about route filters has to look at the departures store instead.
        departureRequests.push_back(id);
        return silentDepartures;
    }
    rx::AnyPublisher<DepartureTimetable, AnyError> fetchDepartureTimetable(const QString&) override {
        return silentTimetables;
    }
    rx::AnyPublisher<QByteArray, AnyError> fetchPOIParkingDetails(const QString& parkingId, const QString&,
                                                                  const std::optional<QString>&,
                                                                  const std::optional<QString>&,
                                                                  std::optional<double>,
                                                                  std::optional<double>) override {
        return add(parkingDetails, parkingId);
    }
    rx::AnyPublisher<QByteArray, AnyError> searchDestinationsData(const QString& text,
                                                                  const std::optional<Coordinate>&) override {
        return add(searches, text);
    }
    // Journey searches are neither recorded nor left waiting: the empty publisher gives a planner
    // no routes.
    rx::AnyPublisher<JourneyRoutes, AnyError> searchJourneyPlanner(const Coordinate&, const Coordinate&,
                                                                   const QString&,
                                                                   const std::optional<QDateTime>&,
                                                                   const std::optional<QDateTime>&,
                                                                   SortType) override {
        return rx::Empty<JourneyRoutes, AnyError>();
    }
    // Overrides nothing; the coordinator gets it as a closure. The recorded text has five fixed
    // decimals, latitude first, so (-37.81, 144.96) is found as "-37.81000,144.96000".
    rx::AnyPublisher<QByteArray, AnyError> searchPlaceData(const Coordinate& coordinate) {
        return add(placeLookups, QString::number(coordinate.latitude, 'f', 5) + QLatin1Char(',') +
                                     QString::number(coordinate.longitude, 'f', 5));
    }

    // Requests stay listed after they are answered or cancelled, so the size counts the calls so
    // far and an index is the order of asking: a retry after one failed fetch is entry 1.
    // Appending to a deque also leaves references to earlier entries valid.
    std::deque<PendingRequest> stopDetails;
    std::vector<QString> departureRequests;
    rx::PassthroughSubject<ScheduledDepartures, AnyError> silentDepartures;
    rx::PassthroughSubject<DepartureTimetable, AnyError> silentTimetables;
    std::deque<PendingRequest> parkingDetails;
    std::deque<PendingRequest> searches;
    std::deque<PendingRequest> placeLookups;

private:
    // The request is queued when the fetch is called, not when its publisher is subscribed to.
    // `cancelled`, in contrast, can turn true only after a subscription.
    static rx::AnyPublisher<QByteArray, AnyError> add(std::deque<PendingRequest>& list, const QString& what) {
        list.push_back(PendingRequest{what, {}});
        return list.back().publisher();
    }
};

using FakeIdentity = AcceptingIdentity;

inline User signedInUser() {
    return User{QStringLiteral("u1"), QStringLiteral("+15550142"), QStringLiteral("ada@example.org"),
                QStringLiteral("Ada")};
}

// A place collection with one place.
inline QByteArray placeCollection(const char* id, const char* address, double latitude, double longitude) {
    // GeoJSON puts longitude before latitude, the reverse of the parameters. Seventeen significant
    // digits bring a double back exactly. The id and address go in unescaped, so they must not
    // hold quotes or backslashes. The fixed "Backend name" differs from the address, which lets a
    // test see which of the two a card took.
    return QByteArray(
               R"({"type":"FeatureCollection","features":[{"type":"Feature","geometry":{"type":"Point",)"
               R"("coordinates":[)") +
           QByteArray::number(longitude, 'g', 17) + ',' + QByteArray::number(latitude, 'g', 17) +
           R"(]},"properties":{"id":")" + id + R"(","name":"Backend name","address":")" + address +
           R"(","type":"location"}}]})";
}

inline const QByteArray emptyCollection = R"({"type":"FeatureCollection","features":[]})";

// The whole card layer. The coordinator and the actions are made by start(), so a test can prepare
// the map store and the user first.
struct CardWorld : MapStoreWorld {
    // The base is initialised before the member, so it gets its copy of `flavour` before the
    // string is moved away.
    explicit CardWorld(QString flavour = QStringLiteral("pell"))
        : MapStoreWorld(true, flavour)
        , flavourName(std::move(flavour)) {}

    // The order follows the dependencies: the coordinator takes the card store and the view state,
    // and the actions take all three. Call it once per world, because a second call would replace
    // the card store while the old coordinator still works on it.
    void start() {
        cardStore = std::make_unique<CardPresentationStore>(*store, location, defaults, identity);
        viewState = std::make_unique<CardPresentationViewState>(scheduler);
        coordinator = std::make_unique<CardPresentationStateCoordinator>(
            *cardStore, *viewState,
            CardCoordinatorServices{
                scheduler, banner, userStore, favourites, notifications,
                StopDataSources{backend, backend, backend}, backend, backend, backend, location,
                [this](const Coordinate& c) { return backend.searchPlaceData(c); },
                [this] {
                    ++guidanceMapStores;
                    // The guidance map store is given references to these two, so the deleter
                    // captures their shared pointers and keeps them alive until the map store has
                    // been deleted.
                    auto window = std::make_shared<ParkingTimeStore>(clock);
                    auto offers = std::make_shared<OfferDiscountStore>();
                    auto* map = new MapStore(data, location, *configuration, MapStoreType::cycling, *window,
                                             *offers, favourites, defaults, scheduler, clock, flavourName);
                    return std::shared_ptr<MapStore>(map, [window, offers](MapStore* m) { delete m; });
                },
                [this] { return darkAppearance; }});
        actions = std::make_unique<MapPresentationActions>(
            *cardStore, *viewState, *coordinator,
            MapPresentationActions::Services{scheduler, userStore, favourites, location,
                                             [this] { return arrivalMeters; },
                                             flavourName == QLatin1String("orvel")});
        // Delivers what construction queued, so a test's first turn() holds the effects of its own
        // events.
        scheduler.runPending();
    }

    // This world's backend, position, configuration, favourites and session, as the map screen
    // takes them.
    MapScreenServices services() {
        return MapScreenServices{data,
                                 StopDataSources{backend, backend, backend},
                                 backend,
                                 backend,
                                 backend,
                                 location,
                                 *configuration,
                                 favourites,
                                 userStore,
                                 clock,
                                 [this](const Coordinate& c) { return backend.searchPlaceData(c); }};
    }

    // One turn of the main loop.
    void turn() { scheduler.runTurn(); }
    // Use turn() where the order of effects matters and this where just the end state does.
    void settleAll() { scheduler.runPending(); }

    QString flavourName;
    FakeIdentity identity;
    NotificationCenter notifications;
    UserStore userStore{identity, defaults, scheduler, notifications};
    // Not owned through this pointer: `reachability` takes ownership on the next line. It must
    // stay declared before `reachability`, whose initialiser reads it.
    net::ManualNetworkPathSource* paths = new net::ManualNetworkPathSource();
    net::Reachability reachability{std::unique_ptr<net::NetworkPathSource>(paths)};
    ReachabilityService reachabilityService{reachability};
    OrvelBannerStore banner{reachabilityService, scheduler};
    ManualCardBackend backend;
    // Read through a closure, as is `darkAppearance`, so a test may change either after start().
    double arrivalMeters = 30;
    bool darkAppearance = false;
    int guidanceMapStores = 0;
    // Declared last and in order of dependency. Members are destroyed in reverse, so the actions
    // and the coordinator go before the stores they use, and those before the backend and services
    // above.
    std::unique_ptr<CardPresentationStore> cardStore;
    std::unique_ptr<CardPresentationViewState> viewState;
    std::unique_ptr<CardPresentationStateCoordinator> coordinator;
    std::unique_ptr<MapPresentationActions> actions;
};

// A search result at the given position, named after its id.
inline std::shared_ptr<const DestinationResult> place(const char* id, double latitude = -37.8,
                                                      double longitude = 144.9) {
    return std::make_shared<const DestinationResult>(QString::fromLatin1(id),
                                                     Geometry::fromPosition(latitude, longitude),
                                                     QStringLiteral("Place ") + QLatin1String(id),
                                                     QStringLiteral("1 Main St"), QStringLiteral("location"));
}

} // namespace orvel::test
