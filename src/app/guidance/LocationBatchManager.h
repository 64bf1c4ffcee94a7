#pragma once

#include "app/backend/AnyError.h"
#include "app/backend/LocationBatch.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/AnyPublisher.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <list>
#include <vector>

namespace orvel {

class NotificationCenter;
class UserDefaults;
namespace rx {
class Scheduler;
}

// The app-wide queue of breadcrumb batches waiting for upload; one for the whole process.
//
// - A batch handed over by a guidance session ("batchLocationTrackingNotification" with a
//   LocationBatch) goes to the front and is sent at once; the retry timer sends the front batch
//   on every fire. Several uploads may run at once; each batch is sent by one of them only.
// - A batch stays in "LOCATION_BATCHES" (written atomically) while it waits and while it is on
//   its way: it leaves storage only once its upload succeeded or failed for good, so a process
//   that ends mid-upload sends it again at the next start.
// - Retried (to the back of the queue): the passing failures of isRetryableUploadFailure() below
//   (401, 500, 502, 503, 504, no network, a time-out, a host not found, a refused or lost
//   connection). A refusal for good drops the batch with a log line.
// - The queue holds at most kMaxBatches; beyond that the oldest waiting batches are dropped with a
//   log line, so a batch that can never be sent cannot grow storage without end.
// - A finished upload releases its subscription.
// Main thread only.
class LocationBatchManager {
public:
    static constexpr std::size_t kMaxBatches = 500;
    static inline const QString kStorageKey = QStringLiteral("LOCATION_BATCHES");
    static inline const QString kNotificationName = QStringLiteral("batchLocationTrackingNotification");

    using Upload = std::function<rx::AnyPublisher<QByteArray, AnyError>(const LocationBatch&)>;

    struct Dependencies {
        UserDefaults& defaults;
        NotificationCenter& notificationCenter;
        rx::Scheduler& scheduler;
        Upload upload;
        // "positionRecordingBatchIntervalSec", read once at start.
        std::chrono::milliseconds retryInterval{60'000};
    };

    explicit LocationBatchManager(Dependencies dependencies);
    ~LocationBatchManager();
    LocationBatchManager(const LocationBatchManager&) = delete;
    LocationBatchManager& operator=(const LocationBatchManager&) = delete;

    // The batches waiting, in sending order (in-flight ones excluded).
    const std::vector<LocationBatch>& locationBatches() const { return m_waiting; }
    std::size_t inFlightCount() const { return m_inFlight.size(); }

    // Sends the front batch, when there is one.
    void batchUserLocation();

private:
    struct InFlight {
        quint64 id = 0;
        LocationBatch batch;
        rx::AnyCancellable upload;
    };

    void loadUncompletedLocationsTracking();
    void storeUncompletedLocationsTracking();
    void setupPublisher();
    void enqueueFront(LocationBatch batch);
    void finishUpload(quint64 id, const std::optional<AnyError>& error);
    void trimToBound();

    Dependencies m_deps;
    std::vector<LocationBatch> m_waiting;
    std::list<InFlight> m_inFlight;
    quint64 m_nextId = 0;
    rx::AnyCancellable m_timer;
    rx::AnyCancellable m_notification;
};

// Whether a failed upload is worth trying again later: a passing failure (401, 500, 502, 503, 504,
// no network, a time-out, a host not found, a refused or lost connection) keeps the batch; a
// refusal for good (any other status, a bad answer or address) drops it.
bool isRetryableUploadFailure(const AnyError& error);

} // namespace orvel
