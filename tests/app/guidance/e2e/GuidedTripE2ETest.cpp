// A guided cycling trip of the sample backend, replayed position by position on virtual time:
// every step is passed and announced, one detour is rerouted through the backend, the trip
// arrives, and every breadcrumb reaches the backend exactly once, also when the process ends while
// a batch is on its way or after the backend stored it.
#include "GuidanceFixtures.h"

#include "guidance/LocationBatchManager.h"
#include "guidance/LocationBatchRecording.h"
#include "guidance/OrvelSpeech.h"
#include "platform/location/NmeaReplaySource.h"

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

// The line of a journey, as the guidance draws it.
std::vector<Coordinate> lineOf(const JourneyDetailItem& trip) {
    std::vector<Coordinate> line;
    for (const PolylineRoute& route : polylineRoutes(trip.journeyTripChain, false))
        line.insert(line.end(), route.coordinates.begin(), route.coordinates.end());
    return line;
}

// The cycling journey of a backend answer, as a trip.
std::shared_ptr<JourneyDetailItem> cyclingTrip(const JourneyRoutes& answer, const Coordinate& from) {
    const auto journey = std::find_if(answer.journeys.begin(), answer.journeys.end(), [](const Journey& j) {
        return j.transportType == JourneyTransportType::cycle && !j.directions.empty();
    });
    if (journey == answer.journeys.end())
        return nullptr;
    auto origin = std::make_shared<DestinationResult>(
        "from", Geometry::fromPosition(from.latitude, from.longitude), "Origin", std::nullopt, std::nullopt);
    auto destination = std::make_shared<DestinationResult>(
        "to", Geometry::fromPosition(kTo.latitude, kTo.longitude), "Destination", std::nullopt, std::nullopt);
    return makeJourneyDetailItem(*journey, answer, origin, destination);
}

// One NMEA sentence, framed with its checksum.
QByteArray nmeaSentence(const QByteArray& body) {
    char sum = 0;
    for (const char c : body)
        sum ^= c;
    return '$' + body + '*' +
           QByteArray::number(static_cast<uchar>(sum), 16).toUpper().rightJustified(2, '0') + "\r\n";
}

// A receiver's log of the given fixes, one a second from 09:00:00 UTC: an RMC and a GGA sentence
// each.
QByteArray nmeaLog(const std::vector<Coordinate>& fixes) {
    const auto angle = [](double value, int width) {
        value = std::abs(value);
        const int degrees = static_cast<int>(value);
        return QByteArray::number(degrees).rightJustified(width, '0') +
               QByteArray::number((value - degrees) * 60.0, 'f', 5).rightJustified(8, '0');
    };
    QByteArray log;
    const QTime start(9, 0);
    for (std::size_t i = 0; i < fixes.size(); ++i) {
        const Coordinate& p = fixes[i];
        const QByteArray time = start.addSecs(static_cast<int>(i)).toString("hhmmss").toLatin1() + ".00";
        const QByteArray position = angle(p.latitude, 2) + (p.latitude < 0 ? ",S," : ",N,") +
                                    angle(p.longitude, 3) + (p.longitude < 0 ? ",W" : ",E");
        log += nmeaSentence("GPRMC," + time + ",A," + position + ",11.7,0.0,050326,,,A");
        log += nmeaSentence("GPGGA," + time + ',' + position + ",1,10,0.9,20.0,M,0.0,M,,");
    }
    return log;
}

// Hands every replayed fix to `fix`, as the app's location manager does.
class Rider final : public LocationSource::Listener {
public:
    explicit Rider(std::function<void(const Coordinate&)> fix)
        : m_fix(std::move(fix)) {}
    void sourceDidUpdateLocations(std::span<const Location> locations) override {
        for (const Location& l : locations)
            m_fix(Coordinate{l.latitude, l.longitude, l.speed, l.horizontalAccuracy});
    }
    void sourceDidFail(const LocationError& error) override { ADD_FAILURE() << error.message.toStdString(); }

private:
    std::function<void(const Coordinate&)> m_fix;
};

// One spoken text, with the step it was about on the journey of the moment (0 before the reroute,
// 1 after), and the rider's distances to that step and to the step before it. The step is the
// current one when the text was said, or the one the position passed when it is that step's
// instruction.
struct Said {
    int journey = 0;
    std::size_t step = 0;
    QString text;
    double toStep = 0;
    double fromPrevious = 0;
    std::size_t order = 0; // place among all texts said
};

double between(const Direction& a, const Direction& b) {
    return metres(Coordinate{a.lat, a.lon}, Coordinate{b.lat, b.lon});
}
double toStep(const Coordinate& p, const Direction& step) {
    return metres(p, Coordinate{step.lat, step.lon});
}

} // namespace

TEST(GuidedTrip, AnNmeaRideAlongABackendJourneyIsAnnouncedBeforeEachStepReroutedOnceArrivedAndUploadedOnce) {
    Backend backend;
    ASSERT_TRUE(backend.started());
    const auto trip = cyclingTrip(backend.journeys(kFrom, kTo), kFrom);
    ASSERT_TRUE(trip);
    const std::vector<Direction> first = *trip->directions;
    ASSERT_GE(first.size(), 4u);

    GuidanceWorld w;
    const GuidanceSettings& settings = GuidanceSettings::fixed({});
    const double announceAt = settings.announcementDistanceMeters();
    const double completedAt = settings.stepCompletedDistanceMeters();
    const double offRoute = settings.reroutingDeviationMeters();
    constexpr double kSpacing = 6.0; // metres between fixes, a second apart

    // The rider turns back at the first step from a third of the way on that has a long straight
    // segment before and after it, and rides back the way they came until they are more than the
    // reroute distance behind it: the reroute starts there. After a short wait they ride the
    // backend's journey from that point, which is the one the reroute asks for.
    std::size_t turn = 0;
    for (std::size_t k = std::max<std::size_t>(1, first.size() / 3); k + 1 < first.size() && !turn; ++k) {
        if (between(first[k - 1], first[k]) > 45 && between(first[k], first[k + 1]) > 70)
            turn = k;
    }
    ASSERT_GT(turn, 0u) << "no step to turn back at";
    const Coordinate turnPoint{first[turn].lat, first[turn].lon};
    const std::vector<Coordinate> line = lineOf(*trip);
    std::vector<Coordinate> ride = alongLine(line, kSpacing);
    const auto nearest = [&](const std::vector<Coordinate>& points, const Coordinate& p) {
        return static_cast<std::size_t>(std::min_element(points.begin(), points.end(),
                                                         [&](const Coordinate& a, const Coordinate& b) {
                                                             return metres(a, p) < metres(b, p);
                                                         }) -
                                        points.begin());
    };
    const std::size_t atTurn = nearest(ride, turnPoint);
    ride.resize(atTurn + 3); // two fixes past the step
    std::vector<Coordinate> back(line.begin(),
                                 line.begin() + static_cast<std::ptrdiff_t>(nearest(line, turnPoint)) + 1);
    std::reverse(back.begin(), back.end());
    ride.push_back(ride[atTurn + 1]);
    ride.push_back(ride[atTurn]);
    for (const Coordinate& p : alongLine(back, 7.0)) {
        if (metres(p, turnPoint) < 1)
            continue;
        ride.push_back(p);
        if (metres(p, turnPoint) > offRoute)
            break;
    }
    const Coordinate detourEnd = ride.back();
    ASSERT_GT(metres(detourEnd, turnPoint), offRoute);
    for (int k = 0; k < 3; ++k)
        ride.push_back(detourEnd);
    const auto second = cyclingTrip(backend.journeys(detourEnd, kTo), detourEnd);
    ASSERT_TRUE(second);
    const std::vector<Coordinate> onward = alongLine(lineOf(*second), kSpacing);
    ride.insert(ride.end(), onward.begin() + 1, onward.end());
    // A little past the end, so the arrival is seen however the last fix falls.
    for (int k = 0; k < 5; ++k)
        ride.push_back(ride.back());

    // Uploads go to the backend. The upload of the second batch dies with the process after the
    // backend stored it; the next start sends it again from storage.
    QTemporaryDir uploadsDir;
    const QString uploadsPath = uploadsDir.path() + QStringLiteral("/uploads.json");
    auto uploadsDefaults = std::make_unique<UserDefaults>(uploadsPath);
    rx::PassthroughSubject<QByteArray, AnyError> never;
    int uploads = 0;
    bool killed = false;
    auto manager = std::make_unique<LocationBatchManager>(
        LocationBatchManager::Dependencies{*uploadsDefaults, w.notifications, w.scheduler,
                                           [&](const LocationBatch& b) {
                                               if (++uploads != 2)
                                                   return backend.upload(b);
                                               (void)backend.upload(b);
                                               killed = true;
                                               return rx::AnyPublisher<QByteArray, AnyError>(never);
                                           },
                                           60s});
    bool restarted = false;
    const auto restartIfKilled = [&] {
        if (!killed || restarted)
            return;
        restarted = true;
        manager.reset();
        uploadsDefaults = std::make_unique<UserDefaults>(uploadsPath);
        manager = std::make_unique<LocationBatchManager>(LocationBatchManager::Dependencies{
            *uploadsDefaults, w.notifications, w.scheduler,
            [&](const LocationBatch& b) { return backend.upload(b); }, 60s});
    };

    BackendJourneys journeys(backend);
    const QString mainRouteId = QStringLiteral("e2e-") + trip->routeId;
    w.userStore.mainRouteId = mainRouteId;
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

    // The replay: every fix goes to the shared position and to the guidance, as the map hands it
    // on; each text is said to its end before the next fix.
    int journey = 0;
    std::vector<Said> said;
    const auto currentStep = [&] {
        const auto& ids = w.store->directionIds;
        const auto at = std::find(ids.begin(), ids.end(), w.store->userDirectionId);
        return at == ids.end() ? std::size_t{0} : static_cast<std::size_t>(at - ids.begin());
    };
    Rider rider([&](const Coordinate& p) {
        w.location.location.send(p);
        const std::size_t before = currentStep();
        w.controller->locationUpdate(p);
        const auto& steps = *w.store->directions.get();
        const std::size_t after = currentStep();
        while (said.size() < w.speaker->spoken.size()) {
            const QString text = w.speaker->spoken[said.size()].text;
            const std::size_t step =
                after != before && before < steps.size() && text == steps[before].instruction ? before
                                                                                              : after;
            said.push_back(Said{journey, step, text, toStep(p, steps[step]),
                                step > 0 ? toStep(p, steps[step - 1]) : 0.0, said.size()});
        }
        while (w.speaker->finishCurrent()) {
        }
    });
    auto source = std::make_shared<NmeaReplaySource>(w.scheduler, NmeaLog::parse(nmeaLog(ride)));
    ASSERT_EQ(source->log().epochs.size(), ride.size());
    ASSERT_EQ(source->log().skippedLines, 0);
    source->startLocationUpdates(&rider);
    const auto end = w.scheduler.now() + std::chrono::seconds(ride.size() + 5);
    while (!w.store->isFinished.get() && w.scheduler.now() < end) {
        w.scheduler.advanceBy(100ms);
        restartIfKilled();
        // The guidance map applies a reroute once the store has the new journey.
        if (w.store->isReroute.get()) {
            w.controller->applyReroute();
            ++journey;
        }
    }
    source->stopLocationUpdates(&rider);

    EXPECT_EQ(journeys.requests, 1);
    EXPECT_EQ(journey, 1);
    EXPECT_EQ(w.store->rerouteIndex, 1);
    EXPECT_TRUE(w.store->isFinished.get());
    EXPECT_EQ(w.arrivals, std::vector<bool>{true});

    // What was said, about which step, and where.
    const std::vector<Direction> rerouted = *w.store->directions.get();
    const auto stepsOf = [&](int j) -> const std::vector<Direction>& { return j == 0 ? first : rerouted; };
    const auto report = [&] {
        std::string text;
        for (const Said& s : said)
            text += QStringLiteral("%1/%2 at %3 m (%4 m past the step before): %5\n")
                        .arg(s.journey)
                        .arg(s.step)
                        .arg(s.toStep, 0, 'f', 1)
                        .arg(s.fromPrevious, 0, 'f', 1)
                        .arg(s.text)
                        .toStdString();
        return text;
    };
    SCOPED_TRACE(report());
    const auto find = [&](int j, std::size_t step, bool ahead) {
        std::vector<Said> found;
        for (const Said& s : said) {
            if (s.journey == j && s.step == step && s.text.startsWith(QStringLiteral("In ")) == ahead)
                found.push_back(s);
        }
        return found;
    };
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.front().text, first.front().instruction);  // at the first fix
    EXPECT_EQ(said.back().text, rerouted.back().instruction); // the arrival

    // Every step that is ridden up to is announced once on reaching the announcement distance:
    // the first fix within it, or, for a step closer to the one before than that distance, which
    // a fix can pass together with the one before, at the latest when it is passed. The texts
    // come in the order of the steps. Every step at the end of a segment long enough for both
    // texts is announced once more with the distance ahead, on leaving the step before it: the
    // first fix after that step was passed (which takes a fix of its own) that is the completed
    // distance away from it. Steps are told apart by their place on the journey, not by their
    // texts, which repeat. The first step is said once, at the first fix.
    EXPECT_EQ(find(0, 0, false).size(), 1u);
    struct Expect {
        int journey;
        std::size_t from;
        std::size_t to;      // steps [from, to) are reached
        std::size_t aheadTo; // steps [from, aheadTo) are told ahead, where their segment is long enough
    };
    for (const Expect e :
         {Expect{0, 1, turn + 1, turn + 2}, Expect{1, 1, rerouted.size() - 1, rerouted.size()}}) {
        const auto& steps = stepsOf(e.journey);
        std::size_t lastReached = 0; // place in `said` of the step before's text
        for (std::size_t k = e.from; k < e.aheadTo; ++k) {
            SCOPED_TRACE(::testing::Message() << "journey " << e.journey << " step " << k);
            const double segment = between(steps[k - 1], steps[k]);
            if (k < e.to) {
                const auto reached = find(e.journey, k, false);
                ASSERT_EQ(reached.size(), 1u);
                EXPECT_EQ(reached[0].text, steps[k].instruction);
                EXPECT_GT(reached[0].order, lastReached);
                lastReached = reached[0].order;
                if (segment >= announceAt) {
                    EXPECT_LE(reached[0].toStep, announceAt);
                }
                if (segment > announceAt + kSpacing) {
                    EXPECT_GT(reached[0].toStep, announceAt - kSpacing - 1);
                }
            }
            const auto ahead = find(e.journey, k, true);
            if (segment <= announceAt + completedAt) {
                EXPECT_TRUE(ahead.empty());
                continue;
            }
            ASSERT_EQ(ahead.size(), 1u);
            EXPECT_GE(ahead[0].fromPrevious, completedAt);
            EXPECT_LT(ahead[0].fromPrevious, completedAt + 2 * kSpacing + 1);
            EXPECT_EQ(ahead[0].text,
                      QStringLiteral("In ") +
                          OrvelTbTNavigationController::roundUpAnnoumentDistance(ahead[0].toStep) +
                          QLatin1Char(' ') + steps[k].instruction);
        }
    }

    // The end of the trip: the rest of the breadcrumbs go out and the backend holds each once,
    // the batch whose upload died with the process included.
    EXPECT_TRUE(restarted);
    w.store->stopTracking();
    w.scheduler.runPending();
    EXPECT_TRUE(manager->locationBatches().empty());
    EXPECT_EQ(manager->inFlightCount(), 0u);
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
