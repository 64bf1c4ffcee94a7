// Cost of the type-erased pipelines on the hottest path they carry: a map region published on
// every camera frame, passed through map -> filter -> removeDuplicates to a sink. The peer is the
// same logic written as plain callbacks, so the result reads as the price of the abstraction.
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <optional>
#include <vector>

using namespace orvel::rx;

namespace {

struct Region {
    double latitude = 0;
    double longitude = 0;
    double zoom = 0;
    friend bool operator==(const Region&, const Region&) = default;
};

Region regionAt(int i) {
    return Region{-37.8 + (i % 64) * 1e-4, 144.9, 14.0 + (i % 3)};
}

void BM_PublishedPipeline(benchmark::State& state) {
    Published<Region> region;
    double sum = 0;
    auto token = region.publisher()
                     .map([](const Region& r) { return r.zoom; })
                     .filter([](double zoom) { return zoom >= 14; })
                     .removeDuplicates()
                     .sink([&](double zoom) { sum += zoom; });
    int i = 0;
    for (auto _ : state)
        region = regionAt(i++);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_PublishedPipeline);

// Peer: the same stages as nested std::function callbacks, no subscription machinery.
void BM_PlainCallbacks(benchmark::State& state) {
    Region stored;
    double sum = 0;
    std::optional<double> last;
    std::function<void(double)> sink = [&](double zoom) { sum += zoom; };
    std::function<void(double)> dedupe = [&](double zoom) {
        if (last && *last == zoom)
            return;
        last = zoom;
        sink(zoom);
    };
    std::function<void(double)> filter = [&](double zoom) {
        if (zoom >= 14)
            dedupe(zoom);
    };
    std::function<void(const Region&)> map = [&](const Region& r) { filter(r.zoom); };
    int i = 0;
    for (auto _ : state) {
        Region next = regionAt(i++);
        map(next);
        stored = next;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(stored);
}
BENCHMARK(BM_PlainCallbacks);

// Fan-out of one subject to many subscribers (one event subject, every card listening).
void BM_SubjectFanOut(benchmark::State& state) {
    PassthroughSubject<int> subject;
    std::vector<AnyCancellable> tokens;
    long sum = 0;
    for (int i = 0; i < state.range(0); ++i)
        tokens.push_back(subject.sink([&](int v) { sum += v; }));
    for (auto _ : state)
        subject.send(1);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SubjectFanOut)->Arg(1)->Arg(16);

void BM_PlainFanOut(benchmark::State& state) {
    std::vector<std::function<void(int)>> handlers;
    long sum = 0;
    for (int i = 0; i < state.range(0); ++i)
        handlers.push_back([&](int v) { sum += v; });
    for (auto _ : state)
        for (const auto& handler : handlers)
            handler(1);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_PlainFanOut)->Arg(1)->Arg(16);

} // namespace

BENCHMARK_MAIN();
