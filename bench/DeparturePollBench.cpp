// One departures poll cycle for a stop with 300 departures, on the app's path: the request on
// loopback, decoding the answer, building the rows, keeping the previous poll's row for every
// departure that shows the same (the store's pairwise match), and merging them into the list model
// the view reads. The peer runs the same request, decoding and rows but puts every fresh row into a
// model it resets on each poll, as a naive list model would; the counters show how many rows each
// poll touched (the merge replaces only the departures that changed).
#include "app/model/Departures.h"
#include "app/stops/ScheduledDepartureListItem.h"
#include "app/stops/ScheduledDeparturesListModel.h"
#include "app/stops/ScheduledDeparturesStore.h"
#include "platform/foundation/Clock.h"
#include "platform/reactive/VirtualScheduler.h"

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace orvel;

namespace {

constexpr int kDepartures = 300;
constexpr int kRoutes = 12;

// An answer of 300 departures over 12 routes; in the second one every twentieth departure is
// two minutes later, as between two polls.
std::string answer(bool later) {
    const QDateTime start(QDate(2026, 3, 2), QTime(10, 0), QTimeZone(QByteArrayLiteral("UTC")));
    std::string body = R"({"departures":[)";
    for (int i = 0; i < kDepartures; ++i) {
        const qint64 scheduled = 60 + i * 40;
        const qint64 late = (later && i % 20 == 0) ? 120 : 0;
        const auto time = [&](qint64 s) { return start.addSecs(s).toString(Qt::ISODate).toStdString(); };
        const std::string id = "R" + std::to_string(i % kRoutes) + "_0_20260302_" + std::to_string(i);
        body += (i ? "," : "");
        body +=
            R"({"routeId":"R)" + std::to_string(i % kRoutes) + R"(","runId":")" + id +
            R"(","runUri":"/runs/)" + id + R"(","disruptionIds":["D1"],"departureId":")" + id + "-S1-" +
            std::to_string(scheduled) +
            R"(","departureArea":"Stop A","direction":"Harbour","scheduledDepartureTime":")" +
            time(scheduled) + R"(","estimatedDepartureTime":")" + time(scheduled + late) +
            R"(","scheduledDepartureTimeZone":"UTC","estimatedDepartureTimeZone":"UTC","departingInSec":)" +
            std::to_string(scheduled + late) + "}";
    }
    body += R"(],"routes":[)";
    for (int r = 0; r < kRoutes; ++r)
        body += std::string(r ? "," : "") + R"({"id":"R)" + std::to_string(r) + R"(","name":")" +
                std::to_string(100 + r) + R"(","color":"#1C2F5E","nightService":false})";
    body +=
        R"(],"disruptions":[{"id":"D1","title":"Works","description":"Buses replace trams","url":null}]})";
    return body;
}

// A loopback server that answers each poll with the next of the two answers.
class PollServer {
public:
    PollServer() {
        m_bodies = {answer(false), answer(true)};
        m_server.Get("/departures", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(m_bodies[m_next++ % 2], "application/json");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            throw std::runtime_error("no loopback port");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~PollServer() {
        m_server.stop();
        m_thread.join();
    }
    int port() const { return m_port; }

private:
    httplib::Server m_server;
    std::vector<std::string> m_bodies;
    std::size_t m_next = 0;
    int m_port = 0;
    std::thread m_thread;
};

PollServer& server() {
    static PollServer instance;
    return instance;
}

// The naive peer: one reset per poll.
class ResettingModel : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& = QModelIndex()) const override { return static_cast<int>(rows.size()); }
    QVariant data(const QModelIndex& index, int) const override {
        return QVariant::fromValue(rows[static_cast<std::size_t>(index.row())].get());
    }
    void setRows(std::vector<ScheduledDeparturesStore::Row> next) {
        beginResetModel();
        rows = std::move(next);
        endResetModel();
    }
    std::vector<ScheduledDeparturesStore::Row> rows;
};

// `publish` takes each poll's fresh rows to the model.
template <class Model, class Publish>
void pollCycle(benchmark::State& state, Model& model, int& touched, Publish publish) {
    rx::VirtualScheduler scheduler;
    FakeClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0), QTimeZone(QByteArrayLiteral("UTC"))),
                    &scheduler);
    httplib::Client client("127.0.0.1", server().port());
    client.set_keep_alive(true);
    for (auto _ : state) {
        auto response = client.Get("/departures");
        if (!response || response->status != 200) {
            state.SkipWithError("request failed");
            return;
        }
        auto decoded = decodeScheduledDepartures(QByteArray::fromStdString(response->body));
        if (!decoded.ok()) {
            state.SkipWithError("decoding failed");
            return;
        }
        auto rows = ScheduledDeparturesStore::makeRows(decoded.value(), {}, clock.now(), scheduler, clock);
        publish(std::move(rows));
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["rows"] = model.rowCount();
    state.counters["rowsTouchedPerPoll"] = benchmark::Counter(touched, benchmark::Counter::kAvgIterations);
}

void BM_DeparturePoll_MergedListModel(benchmark::State& state) {
    ScheduledDeparturesListModel model;
    int touched = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& a, const QModelIndex& b) { touched += b.row() - a.row() + 1; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int a, int b) { touched += b - a + 1; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex&, int a, int b) { touched += b - a + 1; });
    std::vector<ScheduledDeparturesStore::Row> published; // the store's current rows
    pollCycle(state, model, touched, [&](std::vector<ScheduledDeparturesStore::Row> rows) {
        published = ScheduledDeparturesStore::keepUnchangedRows(published, std::move(rows));
        model.setRows(published);
    });
}

void BM_DeparturePoll_ResettingListModel(benchmark::State& state) {
    ResettingModel model;
    int touched = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { touched += model.rowCount(); });
    pollCycle(state, model, touched,
              [&](std::vector<ScheduledDeparturesStore::Row> rows) { model.setRows(std::move(rows)); });
}

BENCHMARK(BM_DeparturePoll_MergedListModel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeparturePoll_ResettingListModel)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
