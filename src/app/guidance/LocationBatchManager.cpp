/*
 * Sends queued location batches, one upload per call, and keeps storage in step with the queue. A
 * batch moves from m_waiting to m_inFlight when it is sent; finishUpload() then lets it go or puts
 * it at the back of m_waiting for a later timer fire. The stored list is rewritten after each of
 * these moves and covers both lists.
 */
#include "guidance/LocationBatchManager.h"

#include "app/backend/OrvelApi.h"
#include "app/common/DebugLog.h"
#include "guidance/LocationBatchRecording.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/reactive/Scheduler.h"

#include <algorithm>

namespace orvel {

bool isRetryableUploadFailure(const AnyError& error) {
    if (const APIError* api = error.apiError()) {
        // A 401 can arrive as its own kind or as a plain status code, so both forms are tested.
        if (api->kind == APIError::Kind::unauthorized)
            return true;
        if (api->kind == APIError::Kind::statusCode) {
            const qint64 status = api->status.statusCode;
            return status == 500 || status == 502 || status == 503 || status == 504 || status == 401;
        }
        return false;
    }
    // The network or the backend was away for a while: the batch goes again with the others.
    if (const net::UrlError* url = error.urlError()) {
        using Kind = net::UrlError::Kind;
        switch (url->kind) {
        case Kind::notConnectedToInternet:
        case Kind::timedOut:
        case Kind::cannotConnectToHost:
        case Kind::cannotFindHost:
        case Kind::networkConnectionLost:
            return true;
        default:
            return false;
        }
    }
    return false;
}

LocationBatchManager::LocationBatchManager(Dependencies dependencies)
    : m_deps(std::move(dependencies)) {
    // Loading comes before the timer and the observer: a batch handed over earlier would rewrite
    // storage from a queue that lacks the stored batches.
    loadUncompletedLocationsTracking();
    m_timer = m_deps.scheduler.scheduleRepeating(m_deps.retryInterval, [this] { batchUserLocation(); });
    setupPublisher();
}

// A batch handed over by a guided trip goes to the front of the queue and is sent at once.
void LocationBatchManager::setupPublisher() {
    m_notification =
        m_deps.notificationCenter.addObserver(kNotificationName, [this](const Notification& note) {
            // A notification carrying any other object is ignored.
            if (const LocationBatch* batch = note.objectAs<LocationBatch>()) {
                enqueueFront(*batch);
                batchUserLocation();
            }
        });
}

// The observer, timer and upload callbacks all capture `this`, so each is cancelled before the
// members go.
LocationBatchManager::~LocationBatchManager() {
    m_notification.cancel();
    m_timer.cancel();
    // In-flight batches stay stored: their answers will never be seen by this process.
    storeUncompletedLocationsTracking();
    for (InFlight& upload : m_inFlight)
        upload.upload.cancel();
}

void LocationBatchManager::loadUncompletedLocationsTracking() {
    const auto list = m_deps.defaults.array(kStorageKey);
    if (!list)
        return;
    int skipped = 0;
    for (const QVariant& entry : *list) {
        if (auto batch = locationBatchFromStoredValue(entry))
            m_waiting.push_back(std::move(*batch));
        else
            ++skipped;
    }
    if (skipped > 0)
        print(QStringLiteral("LOCATION_BATCHES: skipped malformed entries:"), static_cast<qint64>(skipped));
    trimToBound();
}

void LocationBatchManager::storeUncompletedLocationsTracking() {
    // In-flight batches first: they left the front of the queue, so after a restart they are
    // sent again before the ones that waited behind them.
    QVariantList list;
    for (const InFlight& upload : m_inFlight)
        list.append(toStoredValue(upload.batch));
    for (const LocationBatch& batch : m_waiting)
        list.append(toStoredValue(batch));
    m_deps.defaults.setValue(kStorageKey, list);
}

// Trimming takes from the back, so the new batch is the last of the waiting ones to be dropped.
void LocationBatchManager::enqueueFront(LocationBatch batch) {
    m_waiting.insert(m_waiting.begin(), std::move(batch));
    trimToBound();
    storeUncompletedLocationsTracking();
}

// In-flight batches count towards the bound but are not dropped here. With 3 in flight and 499
// waiting the total is 502, so two waiting batches go. The minimum keeps the erase inside
// m_waiting.
void LocationBatchManager::trimToBound() {
    const std::size_t total = m_waiting.size() + m_inFlight.size();
    if (total <= kMaxBatches)
        return;
    const std::size_t excess = std::min(total - kMaxBatches, m_waiting.size());
    // The back of the queue holds the batches that failed longest ago.
    m_waiting.erase(m_waiting.end() - static_cast<std::ptrdiff_t>(excess), m_waiting.end());
    print(QStringLiteral("LOCATION_BATCHES: queue full, dropped the oldest batches:"),
          static_cast<qint64>(excess));
}

// Without an upload function the batches simply stay in the queue.
void LocationBatchManager::batchUserLocation() {
    if (m_waiting.empty() || !m_deps.upload)
        return;
    const quint64 id = ++m_nextId;
    // The entry is listed with an empty token before the upload starts, so finishUpload() can find
    // it even when the answer arrives during the sink() call.
    m_inFlight.push_back(InFlight{id, m_waiting.front(), {}});
    m_waiting.erase(m_waiting.begin());
    storeUncompletedLocationsTracking();
    // A copy, because an upload that finishes at once erases the entry this batch came from.
    const LocationBatch batch = m_inFlight.back().batch;
    auto token = m_deps.upload(batch).sink(
        [this, id](const rx::Completion<AnyError>& completion) { finishUpload(id, completion.failure); },
        [](const QByteArray& data) {
            print(QStringLiteral("trackUserLocation ") + redactedBody(QString::fromUtf8(data)));
        });
    // The entry is looked up again by id: if the upload has already finished it is gone, and there
    // is nothing left to hold the token.
    const auto it =
        std::find_if(m_inFlight.begin(), m_inFlight.end(), [id](const InFlight& u) { return u.id == id; });
    if (it != m_inFlight.end())
        it->upload = std::move(token);
}

void LocationBatchManager::finishUpload(quint64 id, const std::optional<AnyError>& error) {
    const auto it =
        std::find_if(m_inFlight.begin(), m_inFlight.end(), [id](const InFlight& u) { return u.id == id; });
    if (it == m_inFlight.end())
        return;
    LocationBatch batch = std::move(it->batch);
    // Moving the token out keeps it alive until this method returns, rather than destroying it at
    // the erase while its own completion callback is still running.
    rx::AnyCancellable finished = std::move(it->upload);
    m_inFlight.erase(it);
    if (error) {
        print(QStringLiteral("trackUserLocation ") + error->description());
        if (isRetryableUploadFailure(*error)) {
            m_waiting.push_back(std::move(batch));
            trimToBound();
        }
    }
    // Storing comes last, so a batch put back is written again, while one that succeeded or was
    // refused is in neither list and leaves storage.
    storeUncompletedLocationsTracking();
}

} // namespace orvel
