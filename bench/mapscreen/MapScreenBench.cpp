// The map screen's hot paths on a real MapView (1280x800, offscreen) driven by the map store and
// the map view controller wired as the app wires them, against the sample backend on loopback.
//
// - A camera change until the new stops are drawn: region, debounce (virtual time), fetch over
//   HTTPS, decoding, annotation update and a complete frame. Peer: the same path with the answer
//   decoded by QJsonDocument.
// - A parking refetch of 5,000 places until they are drawn: the store's parking pipeline on a data
//   source answering a generated collection, the controller's clustered source and street lines,
//   a complete frame. Peer: the same decoding and drawing with the clusters of every zoom made by
//   a hash grid instead of the cluster index.
// - One pan step from cached tiles with every layer on. Baseline: the same pan over the bare base
//   map, which shows what the map screen's own layers add.
#include "Backend.h"
#include "QtJsonStops.h"

#include "app/backend/CertificatePinning.h"
#include "app/backend/IdentityProvider.h"
#include "app/backend/LaunchConfigurationStore.h"
#include "app/backend/NetworkManager.h"
#include "app/backend/NetworkRequestManager.h"
#include "app/backend/OrvelApi.h"
#include "app/backend/UserStore.h"
#include "app/common/AnalyticsUseCase.h"
#include "app/common/Bundle.h"
#include "app/common/DebugLog.h"
#include "app/common/OrvelLocationManager.h"
#include "app/favourites/FavouriteManager.h"
#include "app/kit/OrvelColors.h"
#include "app/kit/Theme.h"
#include "app/map/MapLayerBuilders.h"
#include "app/map/MapSourceFeatures.h"
#include "app/map/MapStore.h"
#include "app/map/MapStyleImages.h"
#include "app/map/MapViewController.h"
#include "app/map/OfferDiscountStore.h"
#include "app/model/ModelSupport.h"
#include "app/parking/ParkingTimeStore.h"
#include "app/stops/ScheduledDeparturesConfiguration.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/identity/IdentityClient.h"
#include "platform/location/FixedLocationSource.h"
#include "platform/location/LocationManager.h"
#include "platform/map/MapView.h"
#include "platform/net/HttpClient.h"
#include "platform/reactive/MainLoopScheduler.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Sources.h"
#include "platform/reactive/VirtualScheduler.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <unordered_map>

using namespace orvel;
using namespace orvel::bench;

namespace {

constexpr int kExtraStops = 8500; // with the region's own, about 2,000 stops in a 1280x800 view at 14.5
constexpr double kStopZoom = 14.5;
constexpr int kParkingPlaces = 5000;
constexpr double kParkingZoom = 13.5; // clusters up to zoom 13, so the clustered layers draw
constexpr int kDeadlineMs = 20000;
const map::LatLng kCentre{-37.8124517, 144.9595111};

class SilentAnalytics final : public AnalyticsUseCase {
public:
    void trackEvent(AnalyticsConstants::AppEvent) override {}
    void trackEvent(AnalyticsConstants::NamedEvent, const std::optional<QVariantMap>&) override {}
    void trackState(const QString&, const std::optional<QMap<QString, QString>>&) override {}
    void trackScreen(AnalyticsConstants::ScreenName) override {}
};

// ---- the sample backend and the app's backend client, once per process ---------------------------

backend::Backend& sampleBackend() {
    static std::unique_ptr<backend::Backend> instance = [] {
        backend::BackendOptions o;
        o.flavour = "orvel";
        o.quiet = true;
        o.extraStops = kExtraStops;
        auto b = std::make_unique<backend::Backend>(o);
        std::string error;
        if (!b->start(error)) {
            std::fprintf(stderr, "mapscreen bench: the sample backend did not start: %s\n", error.c_str());
            std::exit(1);
        }
        return b;
    }();
    return *instance;
}

// The backend client as the composition root makes it: the shared HTTPS client pinned to the
// sample backend's key, the identity service, the session store and the request manager.
struct BackendClient {
    BackendClient()
        : origin(QStringLiteral("https://127.0.0.1:%1").arg(sampleBackend().httpsPort())) {
        OrvelApi::setOriginForTesting(origin);
        configureBackendHttpClient(http);
        identityClient = std::make_unique<identity::IdentityClient>(
            http, QUrl(origin + QStringLiteral("/identity/v1")),
            identity::IdentityOptions{"key", "orvel-sample", "/identity/v1"}, defaults, clock,
            rx::MainLoopScheduler::shared());
        provider = std::make_unique<IdentityProvider>(*identityClient, defaults);
        userStore = std::make_unique<UserStore>(*provider, defaults, rx::MainLoopScheduler::shared(), center);
        manager = std::make_unique<NetworkManager>(
            std::make_shared<NetworkRequestManager>(http, rx::MainLoopScheduler::shared()), *userStore,
            *provider, clock, rx::MainLoopScheduler::shared());
    }

    QString origin;
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("client.json"))};
    SystemClock clock;
    NotificationCenter center;
    net::HttpClient http;
    std::unique_ptr<identity::IdentityClient> identityClient;
    std::unique_ptr<IdentityProvider> provider;
    std::unique_ptr<UserStore> userStore;
    std::unique_ptr<NetworkManager> manager;
};

// Made once and kept to the end of the process: its network objects must not outlive the
// application object in static destruction.
BackendClient& backendClient() {
    static BackendClient* client = new BackendClient;
    return *client;
}

// Runs both schedulers until `done` holds: the virtual one of the stores and the map, and the
// main loop that carries the network answers.
bool pumpUntil(rx::VirtualScheduler& scheduler, const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    QTimer wake; // the loop never sleeps longer than this while an answer is on its way
    wake.start(5);
    for (;;) {
        scheduler.runUntilIdle();
        if (done())
            return true;
        if (clock.elapsed() > kDeadlineMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// The event loop's turn between two frames, untimed, as the app's main loop gives it. Without it,
// the network thread of the backend client polls without pause while the main thread never
// takes its events, and takes a core from the measured work. Returns the turn's time in ms: the
// work the app leaves for after a frame (freeing what the frame replaced) shows there.
double betweenFrames(benchmark::State& state) {
    state.PauseTiming();
    QElapsedTimer turn;
    turn.start();
    QCoreApplication::processEvents();
    const double ms = static_cast<double>(turn.nsecsElapsed()) / 1e6;
    state.ResumeTiming();
    return ms;
}

// ---- one map screen -------------------------------------------------------------------------------

// What the store fetches from: the backend client, or a generated parking answer when one is set.
class LoopbackMapData final : public MapDataSource {
public:
    rx::AnyPublisher<QByteArray, AnyError> fetchPointsOfInterest(const std::optional<QString>& type,
                                                                 double latitude, double longitude,
                                                                 qint64 radius, double zoom) override {
        ++stopFetches;
        return backendClient().manager->fetchPointsOfInterest(type, latitude, longitude, radius, zoom);
    }
    rx::AnyPublisher<QByteArray, AnyError> fetchPOIParking(const std::optional<QString>& startTime,
                                                           const std::optional<QString>& endTime,
                                                           double latitude, double longitude, qint64 radius,
                                                           const OrvelApi::Bounds& bounds, double zoom,
                                                           double vehicleHeight) override {
        if (parkingAnswer)
            return rx::Just<AnyError>(*parkingAnswer);
        return backendClient().manager->fetchPOIParking(startTime, endTime, latitude, longitude, radius,
                                                        bounds, zoom, vehicleHeight);
    }
    int stopFetches = 0;
    std::optional<QByteArray> parkingAnswer; // answered instead of the backend when set
};

// The map screen's objects as the app wires them, on virtual time: the store on the launch
// configuration, the position and favourites services, and the controller on a 1280x800 MapView
// loading the sample backend's style.
struct MapScreen {
    explicit MapScreen(MapDataSource* dataSource = nullptr)
        : data(dataSource ? *dataSource : loopback) {
        configuration = std::make_unique<LaunchConfigurationStore>(
            *backendClient().manager, QStringLiteral("1.0"), QStringLiteral("1"), scheduler);
        if (!pumpUntil(scheduler, [this] { return configuration->hasCompleted.get(); }))
            std::fprintf(stderr, "mapscreen bench: no launch configuration\n");
        store = std::make_unique<MapStore>(data, location, *configuration, MapStoreType::publicTransport,
                                           parkingTime, offers, favourites, defaults, scheduler, clock,
                                           QStringLiteral("orvel"));
        view.setScheduler(scheduler);
        view.setSize({1280, 800});
        view.setPixelRatio(1);
        controller = std::make_unique<MapViewController>(scheduler, location, &analytics, &notifications);
        controller->setStore(store.get());
        controller->setAppFlavour(QStringLiteral("orvel"));
        controller->setFavouritesSource({[this] { return favourites.favouritePOIItems.get(); },
                                         [this] { return favourites.favouriteItems.get(); }});
        controller->setAvailableTopSpace(800);
        controller->viewDidLoad(view);
        loaded = pumpUntil(scheduler,
                           [this] { return !view.isStyleLoading() && view.style().sourceExists("region"); });
        settle();
    }
    ~MapScreen() { controller.reset(); }

    // Lets deliveries, loads and camera animations finish.
    void settle() {
        scheduler.runUntilIdle();
        scheduler.advanceBy(std::chrono::seconds(2));
        scheduler.runUntilIdle();
    }

    // Moves the camera and waits until the store has published the stops of the new region and the
    // controller has handed them to the map; then draws the complete frame.
    bool moveAndDrawStops(map::LatLng centre) {
        const int before = stopDeliveries;
        view.setCamera({.center = centre, .zoom = kStopZoom});
        scheduler.advanceBy(std::chrono::milliseconds(200)); // the store's debounce
        if (!pumpUntil(scheduler, [&] { return stopDeliveries > before; }))
            return false;
        scheduler.runUntilIdle(); // the controller's delivery
        benchmark::DoNotOptimize(view.renderStatic());
        return true;
    }

    int stopsInView() {
        int count = 0;
        if (store->pointAnnotationManager)
            for (const auto& a : store->pointAnnotationManager->annotations()) {
                const QPointF p = view.coordinateToPoint({a.point.latitude, a.point.longitude});
                count += p.x() >= 0 && p.y() >= 0 && p.x() < 1280 && p.y() < 800;
            }
        return count;
    }

    QTemporaryDir dir;
    rx::VirtualScheduler scheduler;
    SystemClock clock;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    SilentAnalytics analytics;
    NotificationCenter notifications;
    LocationAuthorization authorization;
    OrvelLocationManager location{
        std::make_unique<LocationManager>(std::make_shared<FixedLocationSource>(scheduler, Location{}),
                                          authorization),
        &analytics};
    LoopbackMapData loopback;
    MapDataSource& data;
    std::unique_ptr<LaunchConfigurationStore> configuration;
    FixedDeparturesConfiguration departuresConfiguration;
    FavouriteManager favourites{*backendClient().manager,
                                FavouriteStopServices{*backendClient().manager, *backendClient().manager,
                                                      departuresConfiguration, clock},
                                scheduler};
    ParkingTimeStore parkingTime{clock};
    OfferDiscountStore offers;
    std::unique_ptr<MapStore> store;
    map::MapView view;
    std::unique_ptr<MapViewController> controller;
    bool loaded = false;
    int stopDeliveries = 0;
    rx::AnyCancellable stopWatch;

    void watchStops() {
        stopWatch = store->pointAnnotations.publisher().dropFirst().sink(
            [this](const std::optional<MapStore::PointOfInterestList>&) { ++stopDeliveries; });
    }
};

// Two camera centres about 1.4 km apart: each change moves far enough for a new fetch, and the two
// answers differ, so every change redraws.
const map::LatLng kStopCentres[2] = {{kCentre.latitude, kCentre.longitude - 0.008},
                                     {kCentre.latitude, kCentre.longitude + 0.008}};

// After `moves` changes alternating from the second centre, ends on the first one. A change to the
// centre the camera is already on would fetch nothing and wait out the deadline for stops that never
// come, so the camera moves only when it is on the second centre.
void endOnFirstCentre(MapScreen& screen, int moves) {
    if (moves % 2 == 0)
        (void)screen.moveAndDrawStops(kStopCentres[0]);
}

void BM_CameraChangeToDrawnStops(benchmark::State& state) {
    MapScreen screen;
    screen.watchStops();
    if (!screen.loaded || !screen.moveAndDrawStops(kStopCentres[1])) {
        state.SkipWithError("the map screen did not load its style or stops");
        return;
    }
    const int fetchesBefore = screen.loopback.stopFetches;
    int i = 0;
    for (auto _ : state) {
        if (!screen.moveAndDrawStops(kStopCentres[i++ % 2])) {
            state.SkipWithError("no stops arrived");
            break;
        }
    }
    state.counters["fetches_per_change"] =
        benchmark::Counter(screen.loopback.stopFetches - fetchesBefore, benchmark::Counter::kAvgIterations);
    endOnFirstCentre(screen, i); // the counts below are those of one view, whatever the runs
    state.counters["stops_in_answer"] = static_cast<double>(
        screen.store->pointAnnotations.get() ? screen.store->pointAnnotations.get()->size() : 0);
    state.counters["stops_in_view"] = screen.stopsInView();
}
BENCHMARK(BM_CameraChangeToDrawnStops)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- peer: the stops decoded with Qt's JSON classes ------------------------------------------------

// Both readers must read the same stops from a real answer, or the comparison means nothing.
bool stopReadersAgree() {
    httplib::Client client("127.0.0.1", sampleBackend().httpPort());
    const auto answer =
        client.Get("/api/points-of-interest?type=all&location=-37.81245,144.95951&radius=3000&zoom=14.5");
    if (!answer || answer->status != 200)
        return false;
    const QByteArray body = QByteArray::fromStdString(answer->body);
    const auto model = PointOfInterestAnnotation::pointAnnotationsFromData(body);
    const auto qt = qtStopMarkers(body);
    return !model.empty() &&
           std::equal(model.begin(), model.end(), qt.begin(), qt.end(), [](const auto& a, const auto& b) {
               const PointAnnotation& x = a->pointAnnotation;
               const PointAnnotation& y = b->pointAnnotation;
               return a->pointID == b->pointID && a->type == b->type && x.id == y.id &&
                      x.point.latitude == y.point.latitude && x.point.longitude == y.point.longitude &&
                      x.userInfo == y.userInfo && x.iconImage == y.iconImage;
           });
}

// Fetches what the store asks for, decodes it with Qt's JSON classes and publishes the stops on the
// store itself; the store's own answer never comes.
class QtJsonMapData final : public MapDataSource {
public:
    // Set once the screen exists; fetches before that are left unanswered.
    rx::VirtualScheduler* scheduler = nullptr;
    MapStore* store = nullptr;

    rx::AnyPublisher<QByteArray, AnyError> fetchPointsOfInterest(const std::optional<QString>& type,
                                                                 double latitude, double longitude,
                                                                 qint64 radius, double zoom) override {
        if (!scheduler || !store)
            return m_never;
        m_fetch = backendClient()
                      .manager->fetchPointsOfInterest(type, latitude, longitude, radius, zoom)
                      .receiveOn(*scheduler)
                      .map([](const QByteArray& body) { return qtStopMarkers(body); })
                      .sink([](const rx::Completion<AnyError>&) {},
                            [this](const MapStore::PointOfInterestList& stops) {
                                store->pointAnnotations = stops;
                            });
        return m_never;
    }
    rx::AnyPublisher<QByteArray, AnyError> fetchPOIParking(const std::optional<QString>&,
                                                           const std::optional<QString>&, double, double,
                                                           qint64, const OrvelApi::Bounds&, double,
                                                           double) override {
        return m_never;
    }

private:
    rx::AnyCancellable m_fetch;
    rx::PassthroughSubject<QByteArray, AnyError> m_never;
};

void BM_CameraChangeToDrawnStops_QJsonDocumentPeer(benchmark::State& state) {
    QtJsonMapData data;
    MapScreen screen(&data);
    data.scheduler = &screen.scheduler;
    data.store = screen.store.get();
    screen.watchStops();
    if (!screen.loaded || !screen.moveAndDrawStops(kStopCentres[1])) {
        state.SkipWithError("the map screen did not load its style or stops");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        if (!screen.moveAndDrawStops(kStopCentres[i++ % 2])) {
            state.SkipWithError("no stops arrived");
            break;
        }
    }
    endOnFirstCentre(screen, i);
    state.counters["stops_in_view"] = screen.stopsInView();
}
BENCHMARK(BM_CameraChangeToDrawnStops_QJsonDocumentPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

// The base map alone, as the map item draws the sample backend's style.
struct BaseMap {
    BaseMap() {
        view.setScheduler(scheduler);
        view.setSize({1280, 800});
        view.setPixelRatio(1);
        view.setCamera({.center = kCentre, .zoom = kParkingZoom});
        view.loadStyleUri(
            QUrl(backendClient().origin + QStringLiteral("/map/styles/public-transport-light.json")));
        loaded = pumpUntil(scheduler,
                           [this] { return !view.isStyleLoading() && view.style().sourceExists("region"); });
    }
    rx::VirtualScheduler scheduler;
    map::MapView view;
    bool loaded = false;
};

// ---- parking refetch --------------------------------------------------------------------------------

const char* const kAvailability[] = {"vacancies", "full", "not_provided"};

// `count` parking places spread over `box` in the backend's wire format, one in four an on-street
// segment. `variant` changes every id and position, so two collections never count as the same.
QByteArray parkingCollection(const CoordinateBounds& box, int count, unsigned variant) {
    std::mt19937 rng(variant);
    std::uniform_real_distribution<double> lat(box.sw.latitude, box.ne.latitude);
    std::uniform_real_distribution<double> lon(box.sw.longitude, box.ne.longitude);
    QByteArray t = R"({"type":"FeatureCollection","features":[)";
    for (int i = 0; i < count; ++i) {
        if (i)
            t += ',';
        const bool street = i % 4 == 0;
        const double y = lat(rng), x = lon(rng);
        const QString geometry =
            street ? QStringLiteral(R"({"type":"LineString","coordinates":[[%1,%2],[%3,%4],[%5,%6]]})")
                         .arg(x, 0, 'f', 6)
                         .arg(y, 0, 'f', 6)
                         .arg(x + 0.0004, 0, 'f', 6)
                         .arg(y, 0, 'f', 6)
                         .arg(x + 0.0008, 0, 'f', 6)
                         .arg(y + 0.0001, 0, 'f', 6)
                   : QStringLiteral(R"({"type":"Point","coordinates":[%1,%2]})")
                         .arg(x, 0, 'f', 6)
                         .arg(y, 0, 'f', 6);
        t += QStringLiteral(R"({"type":"Feature","geometry":%1,"properties":{"type":"%2","id":"v%3p%4",)"
                            R"("parking-availability":"%5","address":"%4 Main St","cost":%6,"free-bays":%7,)"
                            R"("name":"Car park %4","number-of-bays":200,)"
                            R"("property-identifier":"point_of_interest_parking",)"
                            R"("suburb":"Centre","detail-url":"/p/%4","opening-hours":{)"
                            R"("mon":{"openTime":"07:00","closeTime":"19:00"},)"
                            R"("tue":{"openTime":"07:00","closeTime":"19:00"},)"
                            R"("wed":{"openTime":"07:00","closeTime":"19:00"},)"
                            R"("thu":{"openTime":"07:00","closeTime":"19:00"},)"
                            R"("fri":{"openTime":"07:00","closeTime":"19:00"},)"
                            R"("sat":{"openTime":"00:00","closeTime":"00:00"},)"
                            R"("sun":{"openTime":"00:00","closeTime":"00:00"}}}})")
                 .arg(geometry, QLatin1String(street ? "on_street" : "off_street"))
                 .arg(variant)
                 .arg(i)
                 .arg(QLatin1String(kAvailability[i % 3]))
                 .arg(static_cast<double>(i % 50) / 2.0)
                 .arg(i % 40)
                 .toUtf8();
    }
    return t + "]}";
}

// A map screen showing parking: the filter chosen, the store answered by generated collections.
struct ParkingScreen : MapScreen {
    ParkingScreen() {
        watchStops();
        view.setCamera({.center = kCentre, .zoom = kParkingZoom});
        settle();
        // The stops of the first region come over the network: their answer is awaited here, or
        // it would be decoded, and its thousands of stops published, inside a timed refetch.
        if (!pumpUntil(scheduler, [this] { return stopDeliveries > 0; }))
            std::fprintf(stderr, "mapscreen bench: the first stops did not arrive\n");
        const CoordinateBounds box = store->mapRegion.get()->visibleCoordinateBounds;
        collections[0] = parkingCollection(box, kParkingPlaces, 1);
        collections[1] = parkingCollection(box, kParkingPlaces, 2);
        loopback.parkingAnswer = collections[0];
        parkingWatch = store->pOIParkingAnnotations.publisher().dropFirst().sink(
            [this](const std::optional<MapStore::ParkingList>&) { ++parkingDeliveries; });
        store->lastFilterActive = FilterPOIType::parking;
        store->filterActive = FilterPOIType::parking;
        settle();
    }

    // Fetches the given collection again and draws the complete frame that shows it.
    bool refetchAndDraw(int which) {
        loopback.parkingAnswer = collections[which];
        const int before = parkingDeliveries;
        store->retryFetchPOIParking(false, true);
        if (!pumpUntil(scheduler, [&] { return parkingDeliveries > before; }))
            return false;
        scheduler.runUntilIdle(); // the controller's delivery
        benchmark::DoNotOptimize(view.renderStatic());
        return true;
    }

    std::size_t drawnPlaces() {
        const auto parking = view.style().source(kParkingSourceId);
        const auto street = view.style().source(kOnStreetSourceId);
        return (parking && parking->data ? parking->data->features.size() : 0) +
               (street && street->data ? street->data->features.size() : 0);
    }

    QByteArray collections[2];
    int parkingDeliveries = 0;
    rx::AnyCancellable parkingWatch;
};

void BM_ParkingRefetchToDrawnLayers(benchmark::State& state) {
    ParkingScreen screen;
    if (!screen.loaded || !screen.refetchAndDraw(1) || screen.drawnPlaces() != kParkingPlaces) {
        state.SkipWithError("the parking places were not drawn");
        return;
    }
    int i = 0;
    double afterFrame = 0;
    for (auto _ : state) {
        if (!screen.refetchAndDraw(i++ % 2)) {
            state.SkipWithError("no parking arrived");
            break;
        }
        afterFrame += betweenFrames(state);
    }
    state.counters["places_drawn"] = static_cast<double>(screen.drawnPlaces());
    state.counters["after_frame_ms"] = benchmark::Counter(afterFrame, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ParkingRefetchToDrawnLayers)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer: the same answers read by the same reader and drawn by the same layers, with the clusters
// of every zoom made by bucketing the points into radius-sized cells of a hash grid instead of the
// cluster index; the cells of the zoom in view go to a plain source.
struct GridClusteredParking : BaseMap {
    static constexpr double kRadius = 28; // as the clustered source
    static constexpr int kMaxZoom = 13;

    GridClusteredParking() {
        if (!loaded)
            return;
        registerPointImages(view.style(), false);
        const CoordinateBounds box{toCoordinate(view.pointToCoordinate({1280, 0})),
                                   toCoordinate(view.pointToCoordinate({0, 800}))};
        collections[0] = parkingCollection(box, kParkingPlaces, 1);
        collections[1] = parkingCollection(box, kParkingPlaces, 2);
        polygon = {{box.ne.latitude, box.sw.longitude},
                   {box.sw.latitude, box.sw.longitude},
                   {box.sw.latitude, box.ne.longitude},
                   {box.ne.latitude, box.ne.longitude}};
    }

    map::FeatureList clusters(const map::FeatureList& points) const {
        struct Cell {
            int count = 0;
            double x = 0, y = 0, minCost = 0, maxCost = 0;
            std::size_t first = 0;
        };
        map::FeatureList shown;
        for (int z = 0; z <= kMaxZoom; ++z) {
            const double cell = kRadius / map::mercator::worldSize(z);
            std::unordered_map<long long, Cell> cells;
            for (std::size_t i = 0; i < points.size(); ++i) {
                const QPointF p = points[i].geometry.parts[0][0];
                Cell& c = cells[static_cast<long long>(p.x() / cell) * 100000000LL +
                                static_cast<long long>(p.y() / cell)];
                const double cost = points[i].properties.value(QStringLiteral("cost")).toDouble();
                c.minCost = c.count ? std::min(c.minCost, cost) : cost;
                c.maxCost = c.count ? std::max(c.maxCost, cost) : cost;
                c.x += p.x();
                c.y += p.y();
                if (c.count++ == 0)
                    c.first = i;
            }
            if (z != static_cast<int>(std::floor(kParkingZoom)))
                continue;
            for (const auto& [key, c] : cells) {
                if (c.count == 1) {
                    shown.push_back(points[c.first]);
                    continue;
                }
                map::Feature f;
                f.identifier = static_cast<double>(key);
                f.properties.insert(QStringLiteral("cluster"), true);
                f.properties.insert(QStringLiteral("point_count"), static_cast<double>(c.count));
                f.properties.insert(QStringLiteral("minVal"), c.minCost);
                f.properties.insert(QStringLiteral("maxVal"), c.maxCost);
                f.geometry.type = map::GeometryType::Point;
                f.geometry.parts.push_back({QPointF(c.x / c.count, c.y / c.count)});
                f.geometry.computeBounds();
                shown.push_back(std::move(f));
            }
        }
        return shown;
    }

    void readAndDraw(int which) {
        const QDateTime now = QDateTime::currentDateTime();
        const auto places = POIParkingAnnotation::pOIParkingFromData(collections[which], polygon, now,
                                                                     now.addSecs(3600), now);
        MapStore::ParkingList offStreet, onStreet;
        for (const auto& p : places)
            (p->type == POIParkingType::off_street ? offStreet : onStreet).push_back(p);
        map::Style& style = view.style();
        const QString source = QStringLiteral("gridClusteredParking");
        map::FeatureList points = clusters(offStreetFeatures(offStreet, std::nullopt));
        if (!style.sourceExists(source)) {
            (void)style.addSource(source, std::move(points));
            configUnclusteredIcon(style, source, true);
            configClusteredIcon(style, source, true, false);
        } else {
            (void)style.updateGeoJsonSource(source, std::move(points));
        }
        map::FeatureList lines = onStreetFeatures(onStreet, std::nullopt);
        drawn = offStreet.size() + lines.size();
        if (style.sourceExists(kOnStreetSourceId)) {
            (void)style.updateGeoJsonSource(kOnStreetSourceId, std::move(lines));
        } else {
            (void)style.addSource(kOnStreetSourceId, std::move(lines));
        }
        configStreetLineLayer(style, kOnStreetSourceId, false, false);
        configStreetLineLayer(style, kOnStreetSourceId, true, false);
        configInLineIcon(style, kOnStreetSourceId);
        benchmark::DoNotOptimize(view.renderStatic());
    }

    std::vector<QPointF> polygon;
    QByteArray collections[2];
    std::size_t drawn = 0;
};

void BM_ParkingRefetchToDrawnLayers_GridClusterPeer(benchmark::State& state) {
    GridClusteredParking peer;
    if (!peer.loaded) {
        state.SkipWithError("the style did not load");
        return;
    }
    peer.readAndDraw(1);
    int i = 0;
    double afterFrame = 0;
    for (auto _ : state) {
        peer.readAndDraw(i++ % 2);
        afterFrame += betweenFrames(state);
    }
    state.counters["places_drawn"] = static_cast<double>(peer.drawn);
    state.counters["after_frame_ms"] = benchmark::Counter(afterFrame, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ParkingRefetchToDrawnLayers_GridClusterPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- pan frame --------------------------------------------------------------------------------------

// Three legs across the view along the street grid, as a trip's route lines come.
std::vector<PolylineRoute> tripAcrossTheView() {
    std::vector<PolylineRoute> routes;
    const JourneyLegType legs[] = {JourneyLegType::walk, JourneyLegType::tram, JourneyLegType::walk};
    double lat = kCentre.latitude - 0.012, lon = kCentre.longitude - 0.03;
    for (int leg = 0; leg < 3; ++leg) {
        PolylineRoute route;
        route.id = leg;
        route.type = legs[leg];
        route.lineColor = leg == 1 ? QColor(0x78, 0xbe, 0x20) : QColor(0x33, 0x33, 0x33);
        for (int k = 0; k < 60; ++k) {
            route.coordinates.push_back(Coordinate{lat, lon, -1, -1});
            (k % 2 ? lat : lon) += 0.0007;
        }
        routes.push_back(std::move(route));
    }
    return routes;
}

// Pans by 3 px steps over 20 frames and back, at a fixed zoom: every tile stays cached.
void panLoop(benchmark::State& state, map::MapView& view) {
    std::vector<map::LatLng> centres;
    for (int k = 0; k < 20; ++k)
        centres.push_back(view.pointToCoordinate(QPointF(640 + 3 * k, 400)));
    for (const auto& c : centres) { // fills the tile cache for every step
        view.setCamera({.center = c});
        (void)view.renderStatic();
    }
    int i = 0;
    for (auto _ : state) {
        view.setCamera({.center = centres[static_cast<std::size_t>(i++ % 20)]});
        benchmark::DoNotOptimize(view.renderStatic());
        betweenFrames(state);
    }
}

void BM_PanFrameEveryLayer(benchmark::State& state) {
    ParkingScreen screen;
    if (!screen.loaded || !screen.refetchAndDraw(0)) {
        state.SkipWithError("the map screen did not load");
        return;
    }
    screen.store->polylineRoutes = tripAcrossTheView();
    screen.settle();
    // The store never shows stops beside parking or a trip: the nearest 2,000 stops are put on
    // the stop layer directly, as the controller writes them.
    httplib::Client client("127.0.0.1", sampleBackend().httpPort());
    const auto answer = client.Get(
        "/api/points-of-interest?type=all&location=-37.81245,144.95951&radius=20000&zoom=15&limit=2000");
    if (!answer || answer->status != 200 || !screen.store->pointAnnotationManager) {
        state.SkipWithError("no stops");
        return;
    }
    std::vector<map::PointAnnotation> stops;
    for (const auto& stop :
         PointOfInterestAnnotation::pointAnnotationsFromData(QByteArray::fromStdString(answer->body))) {
        map::PointAnnotation a(
            map::LatLng{stop->pointAnnotation.point.latitude, stop->pointAnnotation.point.longitude},
            stop->pointAnnotation.id);
        a.iconImage = toRaw(stop->type);
        stops.push_back(std::move(a));
    }
    screen.store->pointAnnotationManager->setAnnotations(std::move(stops));
    screen.settle();
    const QStringList layers = screen.view.style().allLayerIdentifiers();
    panLoop(state, screen.view);
    state.counters["layers"] = layers.size();
    state.counters["stops_in_view"] = screen.stopsInView();
    state.counters["places"] = static_cast<double>(screen.drawnPlaces());
}
BENCHMARK(BM_PanFrameEveryLayer)->Unit(benchmark::kMillisecond);

// Baseline: the same pan over the base map alone.
void BM_PanFrameBaseMapOnly(benchmark::State& state) {
    BaseMap base;
    if (!base.loaded) {
        state.SkipWithError("the style did not load");
        return;
    }
    panLoop(state, base.view);
    state.counters["layers"] = base.view.style().allLayerIdentifiers().size();
}
BENCHMARK(BM_PanFrameBaseMapOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ScopedPrintCapture quiet; // the stores' debug lines would mix with the results
    // As the app does when it talks to the sample backend: the map item loads its style with a
    // network manager of its own, so the backend's self-signed certificate is trusted process-wide.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QStringLiteral(ORVEL_BACKEND_TLS_DIR_PUBLIC "/cert.pem"));
    QSslConfiguration::setDefaultConfiguration(tls);
    Bundle::setMainForTesting(std::make_shared<Bundle>(QJsonObject{
        {"APP_FLAVOUR", "orvel"}, {"CFBundleShortVersionString", "1.0"}, {"CFBundleVersion", "1"}}));
    kit::Theme::shared()->setFlavour(QStringLiteral("orvel"));
    setNamedColourTable([](const QString& name) -> std::optional<QColor> {
        const auto colour = kit::OrvelColors::named(name);
        if (!colour)
            return std::nullopt;
        return colour->resolved(kit::Theme::shared()->dark());
    });
    if (!stopReadersAgree()) {
        std::fprintf(stderr, "the two stop readers read different stops\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
