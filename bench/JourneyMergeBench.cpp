// Merging the answers of a full journey fan-out (public transport, walking, driving and the three
// cycling profiles) into the planner's list, sorted for display. The peer de-duplicates the same
// rows by comparing every pair of keys, the naive way, so the result is a ratio.

#include "app/backend/JourneySearchDataSource.h"
#include "app/common/UserLocationDataSource.h"
#include "planner/JourneyListItem.h"
#include "planner/JourneyListModel.h"
#include "planner/JourneySearchStore.h"
#include "platform/foundation/Clock.h"
#include "platform/reactive/CurrentValueSubject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Sources.h"
#include "platform/reactive/VirtualScheduler.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <benchmark/benchmark.h>

using namespace orvel;

namespace {

// Answers every request at once with `count` journeys of its kind; the cycling profiles share
// most of their trips, as real answers do.
class InstantJourneys final : public JourneySearchDataSource {
public:
    explicit InstantJourneys(int count)
        : m_count(count) {}
    // Only the transport type and the sort type shape the answer; coordinates and times are
    // ignored, so every refresh gets the same journeys.
    rx::AnyPublisher<JourneyRoutes, AnyError> searchJourneyPlanner(const Coordinate&, const Coordinate&,
                                                                   const QString& transportTypes,
                                                                   const std::optional<QDateTime>&,
                                                                   const std::optional<QDateTime>&,
                                                                   SortType sortType) override {
        // The answer is built during this call, so its cost falls inside the timed loop, as it
        // does in the peer, which calls answer() directly.
        return rx::Just<AnyError>(answer(transportTypes, sortType));
    }

    // Depends only on its arguments and m_count, so the store and the peer merge identical input.
    // Just the journeys are filled in; the routes and disruptions keep their defaults.
    JourneyRoutes answer(const QString& transportTypes, SortType sortType) const {
        const auto type = journeyTransportTypeFromRaw(transportTypes).value_or(JourneyTransportType::unknown);
        const QDateTime start(QDate(2023, 5, 1), QTime(8, 0), QTimeZone::utc());
        JourneyRoutes routes;
        for (int i = 0; i < m_count; ++i) {
            Journey j;
            j.orderIndex = i;
            // For cycling, an odd i adds the sort type's numeric value in seconds, while an even i
            // adds nothing. Trip 2 lasts 720 s in all three profiles; trip 3 lasts 780 s plus that
            // value.
            j.transportType = type;
            // The profiles overlap on every other trip.
            const int variant = type == JourneyTransportType::cycle && i % 2 ? int(sortType) : 0;
            j.durationSec = 600 + 60 * i + variant;
            j.departingTime = DateTimeZone{start.addSecs(120 * i), QTimeZone::utc()};
            // Arrival follows from the duration, so a variant moves it too: trip 2 leaves at 08:04
            // and arrives at 08:16.
            j.arrivingTime = DateTimeZone{start.addSecs(120 * i + j.durationSec), QTimeZone::utc()};
            JourneyLeg leg;
            // An unrecognised transport string became unknown above and ends up here as a walking
            // leg.
            leg.type = type == JourneyTransportType::cycle             ? JourneyLegType::cycle
                       : type == JourneyTransportType::drive           ? JourneyLegType::drive
                       : type == JourneyTransportType::publicTransport ? JourneyLegType::bus
                                                                       : JourneyLegType::walk;
            leg.durationSec = j.durationSec;
            leg.departingTime = j.departingTime;
            j.legs = {leg, leg};
            j.distanceMeters = 1000 + i;
            routes.journeys.push_back(std::move(j));
        }
        return routes;
    }

private:
    int m_count;
};

// The position stays empty and permission is refused, so the origin and destination come from the
// two places given to the store.
class NoPosition final : public UserLocationDataSource {
public:
    const rx::CurrentValueSubject<std::optional<Coordinate>>& usersLocation() const override {
        return location;
    }
    bool hasLocationPermissions() const override { return false; }
    rx::CurrentValueSubject<std::optional<Coordinate>> location{std::nullopt};
};

std::shared_ptr<const LocationSearchResult> place(double latitude) {
    return std::make_shared<DestinationResult>(QStringLiteral("p"), Geometry::fromPosition(latitude, 144.9),
                                               QStringLiteral("p"), std::nullopt, std::nullopt);
}

// The store is declared last and so destroyed first, while the source, location, scheduler and
// clock it was given still exist.
void BM_FullFanOutMergeAndSort(benchmark::State& state) {
    InstantJourneys source(int(state.range(0)));
    NoPosition location;
    rx::VirtualScheduler scheduler;
    FakeClock clock(QDateTime(QDate(2023, 5, 1), QTime(7, 0), QTimeZone::utc()), &scheduler);
    JourneySearchStore store(place(-37.8), place(-37.9), std::nullopt, source, location, &scheduler, &clock);
    // Drains whatever construction queued, so the first timed iteration does not pay for it.
    scheduler.runPending();
    std::size_t rows = 0;
    for (auto _ : state) {
        // The virtual scheduler runs queued work only when told to, so the list is read after
        // runPending(), not straight after refresh().
        store.refresh();
        scheduler.runPending(); // every answer, the second cycling hop and the two later profiles
        const JourneyListItems sorted = JourneyListModel::sortedForDisplay(store.journeyListItems.get());
        rows = sorted.size();
        benchmark::DoNotOptimize(sorted.data());
    }
    state.counters["rows"] = double(rows);
}
// The argument is the number of journeys per answer: with 50, six answers bring 300 rows before
// duplicates are dropped.
BENCHMARK(BM_FullFanOutMergeAndSort)->Arg(10)->Arg(50);

// The peer: the same six answers turned into rows and de-duplicated by comparing every pair.
void BM_NaivePairwiseMergePeer(benchmark::State& state) {
    InstantJourneys source(int(state.range(0)));
    // Order matters: the first row with a given key is kept, so an earlier request wins over a
    // later one.
    const std::vector<std::pair<QString, SortType>> requests{
        {QStringLiteral("bicycle"), SortType::sortBySafest},
        {QStringLiteral("bicycle"), SortType::sortByLeastEffort},
        {QStringLiteral("bicycle"), SortType::sortByFastest},
        {QStringLiteral("public_transport"), SortType::sortByFastest},
        {QStringLiteral("walk"), SortType::sortByFastest},
        {QStringLiteral("road"), SortType::sortByFastest}};
    std::size_t rows = 0;
    for (auto _ : state) {
        JourneyListItems merged;
        for (const auto& [types, sort] : requests) {
            const JourneyRoutes answer = source.answer(types, sort);
            for (const Journey& j : answer.journeys) {
                // The key comes from the finished row, so a duplicate costs a full row as well
                // before it is dropped.
                auto row = std::make_shared<JourneyListItem>(j, answer.routes, answer.disruptions);
                const QString key = row->idWithNoOrderIndex();
                bool seen = false;
                // Keys of held rows are computed afresh for each comparison until one matches. If
                // all 300 rows were distinct, that would be 300 * 299 / 2 = 44,850 comparisons.
                for (const auto& held : merged)
                    seen = seen || held->idWithNoOrderIndex() == key;
                if (!seen)
                    merged.push_back(std::move(row));
            }
        }
        // The list is rebuilt in each iteration, so it can be moved into the sort.
        const JourneyListItems sorted = JourneyListModel::sortedForDisplay(std::move(merged));
        rows = sorted.size();
        benchmark::DoNotOptimize(sorted.data());
    }
    state.counters["rows"] = double(rows);
}
// Same arguments as the store's benchmark, so times and row counts can be compared pair by pair.
BENCHMARK(BM_NaivePairwiseMergePeer)->Arg(10)->Arg(50);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
