#include "RemoteImageLoader.h"

#include "app/backend/CertificatePinning.h"
#include "app/backend/NetworkRequestManager.h"
#include "platform/net/HttpClient.h"
#include "platform/reactive/MainLoopScheduler.h"
#include "platform/reactive/WeakOwner.h"

namespace orvel {

namespace {

// The app's shared client, set up for the backend before its first request, as every other
// request of the app goes.
std::shared_ptr<NetworkRequestManager> sharedRunner() {
    configureSharedBackendHttpClient();
    return std::make_shared<NetworkRequestManager>(net::HttpClient::sharedInstance(),
                                                   rx::MainLoopScheduler::shared());
}

} // namespace

RemoteImageLoader::RemoteImageLoader(QObject* parent)
    : RemoteImageLoader(sharedRunner(), rx::MainLoopScheduler::shared(), kRequestTimeout, parent) {}

RemoteImageLoader::RemoteImageLoader(std::shared_ptr<NetworkRequestManager> runner, rx::Scheduler& scheduler,
                                     std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent)
    , m_runner(std::move(runner))
    , m_scheduler(scheduler)
    , m_timeout(timeout) {
    data.setNotify([this] { Q_EMIT dataChanged(); });
    state.setNotify([this] { Q_EMIT stateChanged(); });
}

RemoteImageLoader::~RemoteImageLoader() = default;

void RemoteImageLoader::setAddress(const QUrl& address) {
    if (address == m_address)
        return;
    m_address = address;
    Q_EMIT addressChanged();
    load();
}

void RemoteImageLoader::load() {
    m_download.cancel();
    if (state.get() != LoadState::loading)
        state = LoadState::loading;
    // Sent with the app's time-outs, so a server that answers a few bytes at a time is given up
    // like one that stalls. No retry: a failed download shows the failure image at once.
    net::HttpRequest request(m_address);
    request.timeoutInterval = kRequestIdleTimeout;
    request.resourceTimeout = m_timeout;
    m_download =
        m_runner->request(request, 0)
            .receiveOn(m_scheduler)
            .sink(rx::weakly(this,
                             [](RemoteImageLoader& self, const rx::Completion<AnyError>& completion) {
                                 if (!completion.isFinished())
                                     self.state = LoadState::failure;
                             }),
                  rx::weakly(this, [](RemoteImageLoader& self, const QByteArray& bytes) {
                      self.data = bytes;
                      self.state = LoadState::success;
                  }));
}

} // namespace orvel
