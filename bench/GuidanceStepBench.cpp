// One accepted position of a guided 40-step trip, as the guidance controller handles it: the
// heading and its camera move, the current step and its distance, the time and distance texts and
// the travelled trace. The peer finds the current step by measuring every step point for each
// position, the obvious way that does not keep the traveller's place.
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

constexpr int kSteps = 40;
constexpr double kSpacing = 150;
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
        controller->locationUpdate(kStart);
    }
};

// Positions 6 m apart along the whole trip, then back to the start for the next lap.
void BM_GuidancePositionPass(benchmark::State& state) {
    World world;
    const double length = kSpacing * (kSteps - 1) - 40; // stop short of the arrival distance
    double along = 0;
    for (auto _ : state) {
        along += 6;
        if (along > length) {
            state.PauseTiming();
            world.store->passedPoint = 0;
            world.store->flatPassedPoint = 0;
            world.controller->lastLocation = kStart;
            world.store->setUserDirection(0, std::nullopt);
            along = 6;
            state.ResumeTiming();
        }
        world.controller->locationUpdate(north(along));
        world.scheduler.runPending();
    }
    benchmark::DoNotOptimize(world.store->remainDistance.get());
}
BENCHMARK(BM_GuidancePositionPass);

// The peer: the nearest step point by measuring every one, for each position.
void BM_NearestStepByFullScan(benchmark::State& state) {
    const auto item = trip();
    const auto& steps = *item->directions;
    double along = 0;
    for (auto _ : state) {
        along = along > kSpacing * (kSteps - 1) ? 6 : along + 6;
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
BENCHMARK(BM_NearestStepByFullScan);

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
