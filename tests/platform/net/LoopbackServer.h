#pragma once

#include "TestCertificate.h"

#include <QUrl>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
}

namespace orvel::net::testing {

// A real HTTP or HTTPS server on 127.0.0.1 and an ephemeral port, run on its own thread for one
// test. Register routes on server() before start(). Handlers that must hang call
// holdUntilReleased(); everything held is let go when the test ends.
class LoopbackServer {
public:
    // Plain HTTP without a certificate.
    explicit LoopbackServer(std::shared_ptr<const TestCertificate> certificate = nullptr);
    ~LoopbackServer();

    httplib::Server& server() { return *m_server; }
    void start();
    int port() const { return m_port; }
    // http(s)://<host>:<port><path>
    QUrl url(const QString& path, const QString& host = QStringLiteral("127.0.0.1")) const;

    // Blocks the calling handler until release() (or the server's end).
    void holdUntilReleased();
    // Waits at most `timeout` for release(); true when released.
    bool waitForRelease(std::chrono::milliseconds timeout);
    void release();
    bool released() const { return m_released; }

private:
    std::unique_ptr<httplib::Server> m_server;
    std::shared_ptr<const TestCertificate> m_certificate;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::atomic<bool> m_released{false};
};

} // namespace orvel::net::testing
