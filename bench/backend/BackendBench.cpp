// Requests per second of the sample backend on one worker thread, with a keep-alive client in
// the same run. The trivial health check is the peer: the ratios show what the endpoints cost.
#include "Backend.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <memory>
#include <stdexcept>

namespace {

orvel::backend::Backend& backend() {
    static std::unique_ptr<orvel::backend::Backend> instance = [] {
        orvel::backend::BackendOptions o;
        o.flavour = "orvel";
        o.threads = 1; // one core serves
        o.quiet = true;
        auto b = std::make_unique<orvel::backend::Backend>(o);
        std::string error;
        if (!b->start(error))
            throw std::runtime_error(error);
        return b;
    }();
    return *instance;
}

void requestLoop(benchmark::State& state, const std::string& path) {
    httplib::Client client("127.0.0.1", backend().httpPort());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    size_t bytes = 0;
    for (auto _ : state) {
        auto res = client.Get(path.c_str());
        if (!res || res->status != 200) {
            state.SkipWithError("request failed");
            break;
        }
        bytes += res->body.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_HealthPeer(benchmark::State& state) { requestLoop(state, "/health"); }
void BM_Departures(benchmark::State& state) {
    requestLoop(state, "/api/points-of-interest/S0004/departures?limit=20");
}
void BM_PointsOfInterest(benchmark::State& state) {
    requestLoop(state, "/api/points-of-interest?type=all&location=-37.81245,144.95951&radius=1500&zoom=15.0");
}
void BM_StopDetails(benchmark::State& state) { requestLoop(state, "/api/points-of-interest/S0004"); }

} // namespace

BENCHMARK(BM_HealthPeer)->UseRealTime();
BENCHMARK(BM_Departures)->UseRealTime();
BENCHMARK(BM_PointsOfInterest)->UseRealTime();
BENCHMARK(BM_StopDetails)->UseRealTime();
BENCHMARK_MAIN();
