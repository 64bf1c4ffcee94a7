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
    // The path of a request's target (before any '?'), refused beyond it (414) before a worker
    // sees it. The routes match the path with regular expressions whose matcher goes one level of
    // recursion deeper per byte: an 8 KiB path kept some 4.6 MB of a worker's stack resident, on
    // every worker that served one.
    std::size_t maxPathBytes = 256;
    // A larger body (announced, or chunked) is refused (413) and the connection closed.
    std::size_t maxBodyBytes = 1024 * 1024;
    // Open connections at once, in all and from one address; one more is answered 503 at once
    // (plain HTTP) and closed, so no one client can take every connection from the others.
    std::size_t maxConnections = 512;
    std::size_t maxConnectionsPerAddress = 128;
    std::size_t keepAliveMaxCount = 1000;
    std::size_t workers = 16;
};

class Reception;
struct ReceptionDeleter {
    void operator()(Reception* reception) const;
};

// An HTTP server (Base: httplib::Server, or httplib::SSLServer with the TLS handshake included in
// the deadline) that no client can starve. One thread takes each connection's request in without
// blocking (TLS handshake, head, whole body) under a whole deadline and a size cap; only a
// request that has fully arrived goes to a worker, so clients that send slowly or stall hold no
// worker, and a normal request is served beside any number of them up to the connection limit.
// The body's framing is read there, one way only: a request whose framing could be read otherwise
// (two lengths, a length beside a coding, a malformed chunk) is refused and its connection closed,
// a transfer coding other than chunked gets 501 at once, a chunked body reaches the server decoded
// with its length, a request with neither a length nor a coding has an empty body, and a body the
// server does not read (that of a GET) is dropped, so nothing in a body is ever read as a next
// request. Every line of the head ends with CRLF, or the request is refused and its connection closed.
// "Range" headers are ignored (every answer is whole): no client of ours asks for part of an
// answer, and many ranges of one answer would multiply its size. The listening socket never
// shares its port with another process.
template <class Base>
class Guarded final : public Base {
public:
    // `arguments` go to the server (the certificate and key files of a TLS server).
    template <class... Arguments>
    explicit Guarded(const ConnectionLimits& limits, Arguments... arguments)
        : Base(arguments...) {
        start(limits);
    }
    ~Guarded() override;

private:
    void start(const ConnectionLimits& limits);
    bool process_and_close_socket(socket_t sock) override;
    std::unique_ptr<Reception, ReceptionDeleter> m_reception;
};

using GuardedServer = Guarded<httplib::Server>;
using GuardedSslServer = Guarded<httplib::SSLServer>;

} // namespace orvel::backend
