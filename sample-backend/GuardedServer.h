#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <memory>

namespace orvel::backend {

// What one client may cost the backend.
struct ConnectionLimits {
    // From a connection's first moment (or its return for another request) until its request head
    // and announced body are in: the TLS handshake, every header line and the body together.
    std::chrono::milliseconds requestDeadline{10000};
    // Per write of an answer to a client that does not read it.
    std::chrono::milliseconds writeTimeout{10000};
    // The request line and every header line together, and their count.
    std::size_t maxHeadBytes = 32 * 1024;
    std::size_t maxHeadLines = 100;
    // A body announced larger than this is left to the server to refuse (413).
    std::size_t maxBodyBytes = 1024 * 1024;
    // Open connections at once; one more is answered 503 at once and closed.
    std::size_t maxConnections = 512;
    std::size_t keepAliveMaxCount = 1000;
    std::size_t workers = 16;
};

class Reception;

// An HTTP server that no client can starve. One thread takes each connection's request in
// without blocking (TLS handshake, head, announced body) under a whole deadline and a size cap;
// only a request that has fully arrived goes to a worker, so clients that send slowly or stall
// hold no worker, and a normal request is served beside any number of them up to the connection
// limit. "Range" headers are ignored (every answer is whole): no client of ours asks for part of
// an answer, and many ranges of one answer would multiply its size. The listening socket never
// shares its port with another process.
class GuardedServer : public httplib::Server {
public:
    explicit GuardedServer(const ConnectionLimits& limits);
    ~GuardedServer() override;

private:
    bool process_and_close_socket(socket_t sock) override;
    std::unique_ptr<Reception> m_reception;
};

// The same over TLS, the handshake included in the deadline.
class GuardedSslServer : public httplib::SSLServer {
public:
    GuardedSslServer(const char* certPath, const char* keyPath, const ConnectionLimits& limits);
    ~GuardedSslServer() override;

private:
    bool process_and_close_socket(socket_t sock) override;
    std::unique_ptr<Reception> m_reception;
};

} // namespace orvel::backend
