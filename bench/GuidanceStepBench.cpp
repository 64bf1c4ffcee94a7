// One accepted position of a guided 21 km trip, as the guidance controller handles it: the heading
// and its camera move, the current step and its distance, the time and distance texts and the
// travelled trace drawn on the map. Measured over the first, fifth, tenth and twentieth kilometre
// ridden: the trace grows with the ride, the cost of a position must not. The peer finds the
// current step by measuring every step point for each position, the obvious way that does not keep
// the traveller's place.
#include "AcceptingIdentity.h"
#include "app/backend/IdentityProviding.h"
#include "app/backend/JourneySearchDataSource.h"
#include "app/backend/UserStore.h"
#include "app/common/UserLocationDataSource.h"
#include "guidance/GuidanceMapSurface.h"
#include "guidance/OrvelTbTNavigationController.h"
#include "guidance/TurnByTurnNavigationStore.h"
#include "planner/JourneyDetailItem.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/GeoCoordinate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Polyline.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/reactive/Sources.h"
#include "platform/reactive/VirtualScheduler.h"
#include "platform/speech/RecordingSpeechSynthesizer.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace orvel;

namespace {

constexpr double kSpacing = 150;     // metres between step points
constexpr double kLinePoint = 30;    // metres between the route line's points
constexpr double kTripLength = 21'000;
constexpr int kSteps = static_cast<int>(kTripLength / kSpacing) + 1;
constexpr double kStride = 6;        // metres between positions, above the 5 m filter
constexpr int kPositionsPerKm = static_cast<int>(1000 / kStride);
const Coordinate kStart{-37.8, 144.96, 10, 5};

Coordinate north(double metres) {
    return Coordinate{kStart.latitude + metres / 111'132.0, kStart.longitude, 10, 5};
}

class Location final : public UserLocationDataSource {
public:
    const rx::CurrentValueSubject<std::optional<Coordinate>>& usersLocation() const override {
        return location;
    }
    bool hasLocationPermissions() const override { return true; }
    rx::CurrentValueSubject<std::optional<Coordinate>> location{std::nullopt};
};

class NoJourneys final : public JourneySearchDataSource {
public:
    rx::AnyPublisher<JourneyRoutes, AnyError> searchJourneyPlanner(const Coordinate&, const Coordinate&,
                                                                   const QString&,
                                                                   const std::optional<QDateTime>&,
                                                                   const std::optional<QDateTime>&,
                                                                   SortType) override {
        return rx::Empty<JourneyRoutes, AnyError>();
    }
};

class Surface final : public GuidanceMapSurface {
public:
    map::Style& style() override { return m_style; }
    double cameraBearing() const override { return 0; }
    void setCamera(const map::CameraOptions&) override {}
    void ease(const map::CameraOptions& options, std::chrono::milliseconds, map::AnimationCurve) override {
        benchmark::DoNotOptimize(options);
    }
    void cancelAnimations() override {}
    std::optional<Coordinate> latestLocation() const override { return std::nullopt; }
    void removeLocationConsumer() override {}
    QUrl styleUri() const override { return {}; }
    void loadStyleUri(const QUrl&) override {}
    void setDestinationMarker(const PointAnnotation&) override {}
    void setMapPuckVisible(bool) override {}

private:
    map::Style m_style;
};

std::shared_ptr<JourneyDetailItem> trip() {
    auto item = std::make_shared<JourneyDetailItem>();
    item->transportType = JourneyTransportType::cycle;
    item->routeId = QStringLiteral("bench");
    std::vector<Direction> steps;
    std::vector<GeoCoordinate> line;
    for (int i = 0; i < kSteps; ++i) {
        const Coordinate point = north(kSpacing * i);
        Direction step;
        step.instruction = QStringLiteral("Step %1").arg(i);
        step.lat = point.latitude;
        step.lon = point.longitude;
        step.remaining.distanceMeters = kSpacing * (kSteps - 1 - i);
        step.remaining.timeInSec = static_cast<qint64>(kSpacing * (kSteps - 1 - i) / 5);
        steps.push_back(step);
    }
    for (double along = 0; along <= kSpacing * (kSteps - 1); along += kLinePoint) {
        const Coordinate point = north(along);
        line.push_back(GeoCoordinate{point.latitude, point.longitude});
    }
    item->directions = steps;
    JourneyTripChainLegItem leg;
    leg.type = JourneyLegType::cycle;
    leg.leg.encodedPolyline = encodePolyline(line, 5).value();
    item->journeyTripChain.push_back(leg);
    return item;
}

struct World {
    rx::VirtualScheduler scheduler;
    FakeClock clock{QDateTime(QDate(2026, 3, 5), QTime(9, 0), QTimeZone::utc()), &scheduler};
    Location location;
    NoJourneys journeys;
    orvel::test::AcceptingIdentity identity;
    QTemporaryDir dir;
    UserDefaults defaults{dir.path() + QStringLiteral("/d.json")};
    NotificationCenter notifications;
    UserStore userStore{identity, defaults, scheduler, notifications};
    Surface surface;
    std::unique_ptr<TurnByTurnNavigationStore> store;
    std::unique_ptr<OrvelTbTNavigationController> controller;

    World() {
        store = std::make_unique<TurnByTurnNavigationStore>(
            TurnByTurnNavigationStore::Services{
                scheduler, location, journeys, userStore, notifications, &clock,
                std::make_shared<speech::RecordingSpeechSynthesizer>(), GuidanceSettings::fixed({}), nullptr},
            nullptr, trip(), false, false);
        controller = std::make_unique<OrvelTbTNavigationController>(store.get(), surface);
        // The map loaded: the route line and the traveller's marker are in its style.
        controller->mapLoaded();
        controller->locationUpdate(kStart);
    }

    // Rides on from where the last position was, one position every kStride metres.
    void rideTo(double metres) {
        while (along + kStride <= metres) {
            along += kStride;
            controller->locationUpdate(north(along));
            scheduler.runPending();
        }
    }
    double along = 0;
};

// The positions of the Nth kilometre ridden, N given as the argument; the trip up to its start is
// ridden first, untimed.
void BM_GuidancePositionPass(benchmark::State& state) {
    World world;
    const double start = 1000.0 * static_cast<double>(state.range(0) - 1);
    world.rideTo(start);
    for (auto _ : state) {
        world.along += kStride;
        world.controller->locationUpdate(north(world.along));
        world.scheduler.runPending();
    }
    benchmark::DoNotOptimize(world.store->remainDistance.get());
    state.counters["trace points"] = static_cast<double>(world.store->passedLocation.get().size());
}
BENCHMARK(BM_GuidancePositionPass)
    ->Arg(1)
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->Iterations(kPositionsPerKm)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// The peer: the nearest step point by measuring every one, for each position.
void BM_NearestStepByFullScan(benchmark::State& state) {
    const auto item = trip();
    const auto& steps = *item->directions;
    double along = 0;
    for (auto _ : state) {
        along = along > kSpacing * (kSteps - 1) ? kStride : along + kStride;
        const Coordinate p = north(along);
        std::size_t best = 0;
        double bestDistance = 1e300;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const double d = *distanceMeters(GeoCoordinate{p.latitude, p.longitude},
                                             GeoCoordinate{steps[i].lat, steps[i].lon});
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_NearestStepByFullScan)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
