// A guided cycling trip of the sample backend, replayed position by position on virtual time:
// every step is passed and announced, one detour is rerouted through the backend, the trip
// arrives, and every breadcrumb reaches the backend exactly once, also when the process ends while
// a batch is on its way or after the backend stored it.
#include "GuidanceFixtures.h"

#include "guidance/LocationBatchManager.h"
#include "guidance/LocationBatchRecording.h"
#include "guidance/OrvelSpeech.h"

#include "SampleBackendProcess.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testing;

namespace {

// The sample backend in test mode, with the requests the trip needs.
class Backend : public orvel::test::SampleBackendProcess {
public:
    Backend()
        : SampleBackendProcess(QStringLiteral("orvel"), {QStringLiteral("--test-mode")}) {}

    JourneyRoutes journeys(const Coordinate& from, const Coordinate& to) {
        const QString query =
            QStringLiteral("/api/journeys?from=%1,%2&to=%3,%4&departAt=2026-03-05T09:00:00Z"
                           "&favourPaths=paths&profile=maas_quietest&transportTypes=bicycle")
                .arg(from.latitude, 0, 'f', 6)
                .arg(from.longitude, 0, 'f', 6)
                .arg(to.latitude, 0, 'f', 6)
                .arg(to.longitude, 0, 'f', 6);
        const auto [status, body] = send("GET", query);
        EXPECT_EQ(status, 200) << body.toStdString();
        auto decoded = decodeJourneyRoutes(body);
        return decoded.ok() ? decoded.value() : JourneyRoutes{};
    }

    // The breadcrumbs the backend keeps for a main route.
    std::vector<QJsonObject> breadcrumbs(const QString& mainRouteId) {
        const auto [status, body] = send("GET", QStringLiteral("/test/breadcrumbs?routeId=") + mainRouteId);
        EXPECT_EQ(status, 200);
        std::vector<QJsonObject> all;
        for (const QJsonValue& batch : QJsonDocument::fromJson(body).object()["batches"].toArray()) {
            for (const QJsonValue& crumb : batch.toObject()["breadcrumbs"].toArray())
                all.push_back(crumb.toObject());
        }
        return all;
    }

    // The upload of one batch, in the body the backend client sends.
    rx::AnyPublisher<QByteArray, AnyError> upload(const LocationBatch& batch) {
        QJsonArray crumbs;
        for (const QJsonObject& crumb : batch.locations)
            crumbs.append(crumb);
        const QJsonObject body{
            {"routeId", batch.routeId}, {"rerouteIndex", batch.reRouteIndex}, {"breadcrumbs", crumbs}};
        const auto [status, answer] =
            send("POST", QStringLiteral("/api/routes/%1/locations").arg(batch.mainRouteId),
                 QJsonDocument(body).toJson(QJsonDocument::Compact));
        if (status / 100 == 2)
            return rx::Just<AnyError>(answer);
        return rx::Fail<QByteArray, AnyError>(
            AnyError(APIError::statusCodeError(StatusCodeError{status, answer})));
    }
};

// Journeys answered by the backend, at once.
class BackendJourneys final : public JourneySearchDataSource {
public:
    explicit BackendJourneys(Backend& backend)
        : m_backend(backend) {}
    rx::AnyPublisher<JourneyRoutes, AnyError> searchJourneyPlanner(const Coordinate& from,
                                                                   const Coordinate& to, const QString&,
                                                                   const std::optional<QDateTime>&,
                                                                   const std::optional<QDateTime>&,
                                                                   SortType) override {
        ++requests;
        return rx::Just<AnyError>(m_backend.journeys(from, to));
    }
    int requests = 0;

private:
    Backend& m_backend;
};

// Points every `spacing` metres along a line.
std::vector<Coordinate> alongLine(const std::vector<Coordinate>& line, double spacing) {
    std::vector<Coordinate> points;
    if (line.empty())
        return points;
    points.push_back(line.front());
    for (std::size_t i = 1; i < line.size(); ++i) {
        const Coordinate& a = line[i - 1];
        const Coordinate& b = line[i];
        const double length = metres(a, b);
        const int parts = std::max(1, static_cast<int>(std::ceil(length / spacing)));
        for (int k = 1; k <= parts; ++k) {
            const double f = static_cast<double>(k) / parts;
            points.push_back(Coordinate{a.latitude + (b.latitude - a.latitude) * f,
                                        a.longitude + (b.longitude - a.longitude) * f, 18, 5});
        }
    }
    return points;
}

const Coordinate kFrom{-37.83000, 144.94400};
const Coordinate kTo{-37.79500, 144.97900};

} // namespace

TEST(GuidedTrip, AWholeCyclingTripIsGuidedReroutedArrivedAndEveryBreadcrumbUploadedOnce) {
    Backend backend;
    ASSERT_TRUE(backend.started());
    const JourneyRoutes answer = backend.journeys(kFrom, kTo);
    const auto journey = std::find_if(answer.journeys.begin(), answer.journeys.end(), [](const Journey& j) {
        return j.transportType == JourneyTransportType::cycle;
    });
    ASSERT_NE(journey, answer.journeys.end());
    ASSERT_GE(journey->directions.size(), 3u);
    auto destination = std::make_shared<DestinationResult>(
        "to", Geometry::fromPosition(kTo.latitude, kTo.longitude), "Destination", std::nullopt, std::nullopt);
    auto origin =
        std::make_shared<DestinationResult>("from", Geometry::fromPosition(kFrom.latitude, kFrom.longitude),
                                            "Origin", std::nullopt, std::nullopt);
    const auto trip = makeJourneyDetailItem(*journey, answer, origin, destination);

    GuidanceWorld w;
    BackendJourneys journeys(backend);
    const QString mainRouteId = QStringLiteral("e2e-") + trip->routeId;
    w.userStore.mainRouteId = mainRouteId;
    LocationBatchManager manager({w.defaults, w.notifications, w.scheduler,
                                  [&](const LocationBatch& b) { return backend.upload(b); }, 60s});
    w.store = std::make_unique<TurnByTurnNavigationStore>(
        TurnByTurnNavigationStore::Services{w.scheduler, w.location, journeys, w.userStore, w.notifications,
                                            &w.clock, w.speaker, GuidanceSettings::fixed({}), &w.feedback},
        nullptr, trip, false, false);
    w.controller = std::make_unique<OrvelTbTNavigationController>(w.store.get(), w.map, &w.arrived);
    rx::AnyCancellable arrivedToken = w.arrived.sink([&](bool value) { w.arrivals.push_back(value); });
    int handedOffCrumbs = 0;
    rx::AnyCancellable handOffs =
        w.notifications.addObserver(LocationBatchManager::kNotificationName, [&](const Notification& note) {
            if (const auto* b = note.objectAs<LocationBatch>())
                handedOffCrumbs += static_cast<int>(b->locations.size());
        });

    // The track: along the route line, with a detour of about 60 m to the side a third of the way.
    std::vector<Coordinate> line = w.store->polyLineRoutePointFlat.get();
    std::vector<Coordinate> track = alongLine(line, 5.5);
    const std::size_t detourAt = track.size() / 3;
    std::vector<Coordinate> detour;
    for (int k = 1; k <= 6; ++k)
        detour.push_back(offset(track[detourAt], 0, 12.0 * k));
    bool rerouted = false;

    auto feed = [&](const Coordinate& p) {
        w.location.location.send(p);
        w.controller->locationUpdate(p);
        w.scheduler.advanceBy(2s);
        if (w.store->isReroute.get()) {
            w.controller->applyReroute();
            rerouted = true;
        }
        while (w.speaker->finishCurrent()) {
        }
    };
    for (std::size_t i = 0; i < track.size() && !w.store->isFinished.get(); ++i) {
        feed(track[i]);
        if (i == detourAt) {
            // Off to the side until the new journey arrives, then along it.
            for (const Coordinate& p : detour) {
                feed(p);
                if (rerouted)
                    break;
            }
            // Back to the route by the new journey's line.
            const auto newLine = w.store->polyLineRoutePointFlat.get();
            const auto back = alongLine(newLine, 5.5);
            for (const Coordinate& p : back) {
                if (w.store->isFinished.get())
                    break;
                feed(p);
            }
            break;
        }
    }
    EXPECT_EQ(journeys.requests, 1);
    EXPECT_TRUE(rerouted);
    EXPECT_TRUE(w.store->isFinished.get());
    EXPECT_EQ(w.arrivals, std::vector<bool>{true});
    EXPECT_EQ(w.store->rerouteIndex, 1);

    // Every step of the new journey was announced, except one lying within the announcement
    // distance of the step before it: that one is passed together with its neighbour.
    const auto& steps = *w.store->directions.get();
    const QStringList spoken = w.spokenTexts();
    int announced = 0;
    for (std::size_t i = 1; i < steps.size(); ++i) {
        const double gap =
            metres(Coordinate{steps[i - 1].lat, steps[i - 1].lon}, Coordinate{steps[i].lat, steps[i].lon});
        if (spoken.contains(steps[i].instruction))
            ++announced;
        else
            EXPECT_LT(gap, 10.0) << steps[i].instruction.toStdString();
    }
    EXPECT_GE(announced, static_cast<int>(steps.size()) - 3);
    // Leave announcements tell the distance ahead.
    EXPECT_TRUE(
        std::any_of(spoken.begin(), spoken.end(), [](const QString& t) { return t.startsWith("In "); }));

    // The end of the trip: the rest of the breadcrumbs go out and the backend holds them all.
    w.store->stopTracking();
    w.scheduler.runPending();
    EXPECT_TRUE(manager.locationBatches().empty());
    EXPECT_EQ(manager.inFlightCount(), 0u);
    const auto stored = backend.breadcrumbs(mainRouteId);
    EXPECT_GT(handedOffCrumbs, 5);
    EXPECT_EQ(static_cast<int>(stored.size()), handedOffCrumbs);
    QStringList stamps;
    for (const QJsonObject& crumb : stored)
        stamps.append(crumb["recordedTimestamp"].toString());
    const int all = static_cast<int>(stamps.size());
    stamps.removeDuplicates();
    EXPECT_EQ(stamps.size(), all); // none twice
}

TEST(GuidedTrip, ABatchOnItsWayWhenTheProcessEndsReachesTheBackendOnceAfterTheRestart) {
    Backend backend;
    ASSERT_TRUE(backend.started());
    struct Case {
        const char* mainRouteId;
        // Whether the backend stored the batch before the process ended (only its answer was lost).
        bool storedBeforeTheEnd;
    };
    for (const Case c : {Case{"restart-1", false}, Case{"restart-2", true}}) {
        SCOPED_TRACE(c.mainRouteId);
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/defaults.json");
        rx::VirtualScheduler scheduler;
        NotificationCenter notifications;
        LocationBatch batch;
        batch.mainRouteId = QString::fromLatin1(c.mainRouteId);
        Direction step;
        step.instruction = QStringLiteral("Head north");
        for (int i = 0; i < 4; ++i)
            trackLocation(batch, "r1", 0, step, Coordinate{-37.81, 144.96 + i * 0.0001, 12, 5},
                          QDateTime(QDate(2026, 3, 5), QTime(9, 0, i * 15), QTimeZone::utc()));
        {
            // The first process: the upload starts and no answer arrives before the process ends.
            UserDefaults defaults(path);
            rx::PassthroughSubject<QByteArray, AnyError> never;
            LocationBatchManager first({defaults, notifications, scheduler,
                                        [&](const LocationBatch& b) {
                                            if (c.storedBeforeTheEnd)
                                                (void)backend.upload(b);
                                            return rx::AnyPublisher<QByteArray, AnyError>(never);
                                        },
                                        60s});
            notifications.post(LocationBatchManager::kNotificationName, batch);
            EXPECT_EQ(first.inFlightCount(), 1u);
        }
        EXPECT_EQ(backend.breadcrumbs(batch.mainRouteId).size(), c.storedBeforeTheEnd ? 4u : 0u);
        {
            UserDefaults defaults(path);
            LocationBatchManager second({defaults, notifications, scheduler,
                                         [&](const LocationBatch& b) { return backend.upload(b); }, 60s});
            EXPECT_EQ(second.locationBatches().size(), 1u);
            scheduler.advanceBy(60s);
            EXPECT_TRUE(second.locationBatches().empty());
            scheduler.advanceBy(180s);
        }
        // Sent again after the restart, kept once.
        EXPECT_EQ(backend.breadcrumbs(batch.mainRouteId).size(), 4u);
        UserDefaults after(path);
        EXPECT_TRUE(after.array(LocationBatchManager::kStorageKey).value_or(QVariantList{"x"}).isEmpty());
    }
}
