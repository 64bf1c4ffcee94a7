#include "LoopbackServer.h"

#include <httplib.h>

#include <csignal>
#include <stdexcept>

namespace orvel::net::testing {

LoopbackServer::LoopbackServer(std::shared_ptr<const TestCertificate> certificate)
    : m_certificate(std::move(certificate)) {
    // A client that goes away mid-answer must not kill the test process on the next write.
    std::signal(SIGPIPE, SIG_IGN);
    if (m_certificate)
        m_server = std::make_unique<httplib::SSLServer>(m_certificate->x509(), m_certificate->key());
    else
        m_server = std::make_unique<httplib::Server>();
    if (!m_server->is_valid())
        throw std::runtime_error("the loopback server could not be set up");
    m_server->set_keep_alive_timeout(1);
}

LoopbackServer::~LoopbackServer() {
    release();
    if (m_thread.joinable()) {
        m_server->stop();
        m_thread.join();
    }
}

void LoopbackServer::start() {
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("the loopback server could not bind");
    // The socket already listens, so connections made before the loop runs wait in the backlog.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() does nothing until the accept loop runs, so a server stopped right away would never end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!m_server->is_running()) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the loopback server did not start");
        std::this_thread::yield();
    }
}

QUrl LoopbackServer::url(const QString& path, const QString& host) const {
    QUrl out;
    out.setScheme(m_certificate ? QStringLiteral("https") : QStringLiteral("http"));
    out.setHost(host);
    out.setPort(m_port);
    out.setPath(path);
    return out;
}

void LoopbackServer::holdUntilReleased() {
    waitForRelease(std::chrono::minutes(2));
}

bool LoopbackServer::waitForRelease(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_condition.wait_for(lock, timeout, [this] { return m_released.load(); });
}

void LoopbackServer::release() {
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
    }
    m_condition.notify_all();
}

} // namespace orvel::net::testing
