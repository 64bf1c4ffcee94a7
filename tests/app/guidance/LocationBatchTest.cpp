/*
 * Checks how breadcrumbs are recorded into a LocationBatch and how the manager queues, stores,
 * uploads and retries such batches. A test hands a batch over as a notification, the manager
 * starts an upload through the injected function, and the test plays the server by completing that
 * upload's subject. Storage is a real defaults file in a temporary directory and time is virtual,
 * so a restart or a timer period happens exactly when a test asks for it. What is waiting in
 * memory and what is stored are read separately, because a batch on its way is in storage but no
 * longer waiting.
 */
#include "GuidanceFixtures.h"

#include "app/common/DebugLog.h"
#include "guidance/LocationBatchManager.h"
#include "guidance/LocationBatchRecording.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testing;

namespace {

Direction step() {
    Direction d;
    d.instruction = QStringLiteral("Turn left");
    d.lat = -37.8;
    d.lon = 144.9;
    d.remaining.distanceMeters = 120;
    return d;
}

// The route id is what the tests tell batches apart by; the numbered crumbs only give the batch a
// size that can be counted after a reload.
LocationBatch batch(const QString& routeId, int crumbs = 1) {
    LocationBatch b;
    b.mainRouteId = QStringLiteral("main-1");
    b.routeId = routeId;
    for (int i = 0; i < crumbs; ++i)
        b.locations.push_back(QJsonObject{{QStringLiteral("n"), i}});
    return b;
}

// One started upload, left open until the test sends or completes `answer`, so a batch can be held
// on its way for as long as a case needs.
struct Upload {
    LocationBatch batch;
    rx::PassthroughSubject<QByteArray, AnyError> answer;
};

struct QueueWorld {
    QueueWorld() { start(); }
    void start() {
        // Assigning the new manager alone would build it while the old one still lived, and for
        // that time two managers would share one storage and one notification centre.
        manager.reset();
        manager = std::make_unique<LocationBatchManager>(LocationBatchManager::Dependencies{
            *defaults, notifications, scheduler,
            [this](const LocationBatch& b) {
                uploads.push_back(std::make_shared<Upload>(Upload{b, {}}));
                return rx::AnyPublisher<QByteArray, AnyError>(uploads.back()->answer);
            },
            60s});
    }
    // A new process over the same storage.
    void restart() {
        // The manager was built on `*defaults`, so it has to go before that object is replaced.
        // The scheduler and `uploads` live on, so upload indexes keep counting across a restart.
        manager.reset();
        defaults = std::make_unique<UserDefaults>(path);
        start();
    }
    // Delivery needs no scheduler run: the tests find the upload in `uploads` as soon as this
    // returns.
    void hand(const LocationBatch& b) { notifications.post(LocationBatchManager::kNotificationName, b); }
    QStringList storedRouteIds() const {
        QStringList ids;
        for (const QVariant& v : defaults->array(LocationBatchManager::kStorageKey).value_or(QVariantList{}))
            ids.append(v.toMap().value("routeId").toString());
        return ids;
    }
    // Leaves out the batch on its way, unlike storedRouteIds(), which still lists it in front.
    QStringList waitingRouteIds() const {
        QStringList ids;
        for (const LocationBatch& b : manager->locationBatches())
            ids.append(b.routeId);
        return ids;
    }
    static void fail(Upload& u, AnyError error) {
        u.answer.complete(rx::Completion<AnyError>::failed(std::move(error)));
    }
    // The value has to come before the completion, which ends the stream.
    static void succeed(Upload& u) {
        u.answer.send(QByteArray("{}"));
        u.answer.complete(rx::Completion<AnyError>::finished());
    }

    // Declaration order matters from here on: `path` needs `dir`, and `defaults` needs `path`.
    QTemporaryDir dir;
    QString path = dir.path() + QStringLiteral("/defaults.json");
    std::unique_ptr<UserDefaults> defaults = std::make_unique<UserDefaults>(path);
    NotificationCenter notifications;
    rx::VirtualScheduler scheduler;
    std::vector<std::shared_ptr<Upload>> uploads;
    // Declared last so that it is destroyed first, while the storage, notifications and scheduler
    // it was given still exist.
    std::unique_ptr<LocationBatchManager> manager;
};

AnyError status(qint64 code) {
    return AnyError(APIError::statusCodeError(StatusCodeError{code, {}}));
}

} // namespace

TEST(LocationBatch, BreadcrumbRecordHoldsPositionSpeedStepAndAFixedFormatTime) {
    LocationBatch b;
    const QDateTime now(QDate(2026, 3, 5), QTime(9, 30, 15), QTimeZone::utc());
    trackLocation(b, "r1", 2, step(), Coordinate{-37.81, 144.96, -3.6, 6.5}, now);
    ASSERT_EQ(b.locations.size(), 1u);
    const QJsonObject record = b.locations[0];
    // QJsonObject returns its keys sorted, so this list is alphabetical whatever order they were
    // written in.
    EXPECT_EQ(record.keys(),
              (QStringList{"currentDirectionStep", "location", "recordedTimestamp", "speedAverageKph"}));
    EXPECT_EQ(record["recordedTimestamp"].toString(), QStringLiteral("2026-03-05T09:30:15Z"));
    // The position's speed is -3.6; a negative speed is recorded as 0.
    EXPECT_EQ(record["speedAverageKph"].toDouble(), 0.0);
    EXPECT_EQ(record["location"].toObject()["gpsQualityHdop"].toDouble(), 6.5);
    EXPECT_EQ(record["location"].toObject()["latitude"].toDouble(), -37.81);
    EXPECT_EQ(record["currentDirectionStep"].toObject()["instruction"].toString(),
              QStringLiteral("Turn left"));
    EXPECT_EQ(b.routeId, QStringLiteral("r1"));
    EXPECT_EQ(b.reRouteIndex, 2);

    // A second call on the same batch appends, and a valid speed is taken over unconverted: 18.0
    // stays 18.0.
    trackLocation(b, "r1", 2, step(), Coordinate{-37.81, 144.96, 18.0, 5}, now);
    EXPECT_EQ(b.locations[1]["speedAverageKph"].toDouble(), 18.0);
}

// The second position has an accuracy of -1, which marks it as invalid although its coordinates
// are usable.
TEST(LocationBatch, NoPositionOrAnInvalidOneTakesTheIdsButRecordsNothing) {
    for (const std::optional<Coordinate>& position :
         {std::optional<Coordinate>{}, std::optional<Coordinate>{Coordinate{-37.8, 144.9, 3, -1}}}) {
        LocationBatch b;
        trackLocation(b, "r7", 4, step(), position, QDateTime::currentDateTimeUtc());
        EXPECT_TRUE(b.locations.empty());
        EXPECT_EQ(b.routeId, QStringLiteral("r7"));
        EXPECT_EQ(b.reRouteIndex, 4);
    }
}

TEST(LocationBatchManager, FailuresAreRetriedAtTheBackOrDroppedByKind) {
    struct Case {
        const char* name;
        AnyError error;
        bool retried;
    };
    const std::vector<Case> cases{
        {"502", status(502), true},
        {"500", status(500), true},
        {"504", status(504), true},
        {"401", AnyError(APIError::unauthorized()), true},
        {"offline", AnyError(net::UrlError(net::UrlError::Kind::notConnectedToInternet, {})), true},
        {"503", status(503), true},
        {"timed out", AnyError(net::UrlError(net::UrlError::Kind::timedOut, {})), true},
        {"refused", AnyError(net::UrlError(net::UrlError::Kind::cannotConnectToHost, {})), true},
        {"connection lost", AnyError(net::UrlError(net::UrlError::Kind::networkConnectionLost, {})), true},
        {"404", status(404), false},
        {"400", status(400), false},
        {"bad URL", AnyError(net::UrlError(net::UrlError::Kind::badURL, {})), false},
    };
    for (const Case& c : cases) {
        QueueWorld w;
        // Storage is filled while no manager exists, so that the next start() reads exactly these
        // two entries.
        w.manager.reset();
        w.defaults->setValue(LocationBatchManager::kStorageKey,
                             QVariantList{toStoredValue(batch("w1")), toStoredValue(batch("w2"))});
        w.start();
        w.hand(batch("new"));
        ASSERT_EQ(w.uploads.size(), 1u) << c.name;
        EXPECT_EQ(w.uploads[0]->batch.routeId, QStringLiteral("new")) << c.name;
        // While on its way the batch stays stored.
        EXPECT_EQ(w.storedRouteIds(), (QStringList{"new", "w1", "w2"})) << c.name;
        QueueWorld::fail(*w.uploads[0], c.error);
        // From new, w1, w2 a 502 leads to w1, w2, new, while a 404 leaves w1, w2. In both cases w1
        // is still waiting, so a failure does not itself start the next upload.
        const QStringList expected = c.retried ? QStringList{"w1", "w2", "new"} : QStringList{"w1", "w2"};
        EXPECT_EQ(w.waitingRouteIds(), expected) << c.name;
        EXPECT_EQ(w.storedRouteIds(), expected) << c.name;
        EXPECT_EQ(w.manager->inFlightCount(), 0u) << c.name;
    }
}

// The server's answer to a batch goes to the log as a request's body would: no names, no echoed
// breadcrumbs, positions rounded.
TEST(LocationBatchManager, TheServersAnswerIsLoggedMasked) {
    QueueWorld w;
    ScopedPrintCapture printed;
    w.hand(batch("r"));
    ASSERT_EQ(w.uploads.size(), 1u);
    // A value without a completion is enough to be logged. The pair inside the "at" string is
    // rounded to three decimals as well: -37.8123456 becomes -37.812.
    w.uploads[0]->answer.send(QByteArray(R"({"routeId":"r","displayName":"Ann Lee","breadcrumbs":)"
                                         R"([{"location":{"latitude":-37.8183471,"longitude":144.9671234}}],)"
                                         R"("at":"-37.8123456,144.9612345"})"));
    EXPECT_EQ(printed.text().toStdString(), R"(trackUserLocation {"routeId":"r","displayName":"***",)"
                                            R"("breadcrumbs":"***","at":"-37.812,144.961"})"
                                            "\n");
}

TEST(LocationBatchManager, RestartLoadsValidEntriesAndTheTimerSendsTheFrontOne) {
    QueueWorld w;
    w.manager.reset();
    // One entry lacks a required key and the other has text where a number belongs. Each is
    // skipped alone, without losing the valid entries around it.
    QVariantMap broken = toStoredValue(batch("bad"));
    broken.remove("routeId");
    QVariantMap wrongType = toStoredValue(batch("bad2"));
    wrongType["reRouteIndex"] = QStringLiteral("x");
    w.defaults->setValue(LocationBatchManager::kStorageKey,
                         QVariantList{toStoredValue(batch("a")), broken, toStoredValue(batch("b")), wrongType,
                                      toStoredValue(batch("c"))});
    w.restart();
    EXPECT_EQ(w.waitingRouteIds(), (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(w.uploads.empty());
    // One full timer period sends a single batch; b and c stay behind even after a has succeeded.
    w.scheduler.advanceBy(60s);
    ASSERT_EQ(w.uploads.size(), 1u);
    EXPECT_EQ(w.uploads[0]->batch.routeId, QStringLiteral("a"));
    QueueWorld::succeed(*w.uploads[0]);
    EXPECT_EQ(w.storedRouteIds(), (QStringList{"b", "c"}));
    // A new batch jumps the queue and goes at once.
    w.hand(batch("fresh"));
    ASSERT_EQ(w.uploads.size(), 2u);
    EXPECT_EQ(w.uploads[1]->batch.routeId, QStringLiteral("fresh"));
    EXPECT_EQ(w.waitingRouteIds(), (QStringList{"b", "c"}));
}

TEST(LocationBatchManager, ABatchOnItsWayWhenTheProcessEndsIsSentAgainAfterRestartAndOnlyOnce) {
    QueueWorld w;
    w.hand(batch("r1", 3));
    ASSERT_EQ(w.uploads.size(), 1u);
    // The process ends before the answer.
    w.restart();
    EXPECT_EQ(w.waitingRouteIds(), QStringList{"r1"});
    w.scheduler.advanceBy(60s);
    ASSERT_EQ(w.uploads.size(), 2u);
    // All three crumbs come back from storage, so the second upload carries the whole batch.
    EXPECT_EQ(w.uploads[1]->batch.locations.size(), 3u);
    QueueWorld::succeed(*w.uploads[1]);
    EXPECT_TRUE(w.storedRouteIds().isEmpty());
    // Two more periods pass with an empty queue, which shows that the delivered batch is not sent
    // a third time.
    w.scheduler.advanceBy(120s);
    EXPECT_EQ(w.uploads.size(), 2u);
}

TEST(LocationBatchManager, TheQueueIsBoundedByDroppingTheOldestBatches) {
    QueueWorld w;
    w.manager.reset();
    QVariantList many;
    // With these 500 the new batch would make 501, so one has to go. It is taken from the back of
    // the list, old499, while old498 stays.
    for (int i = 0; i < 500; ++i)
        many.append(toStoredValue(batch(QStringLiteral("old%1").arg(i))));
    w.defaults->setValue(LocationBatchManager::kStorageKey, many);
    w.start();
    w.hand(batch("new"));
    // The new one is on its way, the oldest one was dropped to make room.
    EXPECT_EQ(w.manager->locationBatches().size() + w.manager->inFlightCount(), 500u);
    EXPECT_EQ(w.storedRouteIds().size(), 500);
    EXPECT_EQ(w.storedRouteIds().first(), QStringLiteral("new"));
    EXPECT_FALSE(w.storedRouteIds().contains("old499"));
    EXPECT_TRUE(w.storedRouteIds().contains("old498"));
}
