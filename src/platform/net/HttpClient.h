#pragma once

#include "HttpResponse.h"
#include "PinSet.h"
#include "UrlError.h"
#include "platform/foundation/Result.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/AnyPublisher.h"

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QSslCertificate;

namespace orvel::rx {
class Scheduler;
}

namespace orvel::net {

// The HTTP(S) client over QNetworkAccessManager, asynchronous on the main
// thread's event loop. Results always arrive on a later turn of the loop, never inside start().
//
// Redirects are followed when they are no less safe than the request (https never falls back to
// http). TLS is verified as usual; a host may in addition be pinned (PinSet) and may trust an
// extra certificate of its own (a loopback server with a generated certificate). Pins are checked
// when the handshake completes, before the request is sent, and again before a response is
// handed over, so a body from an unpinned key never reaches the caller.
class HttpClient {
public:
    using Completion = std::function<void(Result<HttpResponse, UrlError>)>;
    using NetworkAccessManagerFactory = std::function<std::unique_ptr<QNetworkAccessManager>()>;

    // `factory` makes the access manager on first use (a plain QNetworkAccessManager when empty).
    // `scheduler` times the resource time-out and defers immediate failures (the main loop when
    // null); it must outlive the client.
    explicit HttpClient(NetworkAccessManagerFactory factory = {}, rx::Scheduler* scheduler = nullptr);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the request; `completion` runs once with the response or the transport error.
    // Cancelling or dropping the returned token aborts the transfer and `completion` never runs:
    // whoever cancels has stopped listening. Destroying the client fails its requests still in
    // flight with `cancelled`.
    [[nodiscard]] rx::AnyCancellable start(HttpRequest request, Completion completion);

    // The data task as a publisher: nothing is sent until it is subscribed; each subscription
    // sends the request afresh, emits the one response (of any status) and finishes, or fails
    // with the transport error. Cancelling the subscription aborts the transfer and delivers
    // nothing. Subscribing after the client is gone fails at once with `cancelled`.
    rx::AnyPublisher<HttpResponse, UrlError> dataTaskPublisher(HttpRequest request) const;

    // Pins apply to requests started afterwards; connections already open are dropped so that
    // every later connection to a pinned host is checked at its handshake.
    void setPinSet(PinSet pins);
    const PinSet& pinSet() const;
    // Trusts this exact certificate (besides the system's authorities) when `host` presents it as
    // its own. Nothing else is relaxed: host-name checks and every other verification still apply,
    // and a certificate it issued is not trusted through it. The system's store is never read
    // whole for this.
    void addTrustedCertificate(const QString& host, const QSslCertificate& certificate);
    // Whether this client would take `chain` (the server's own certificate first) from `host`:
    // verified as at a handshake, with the host's trusted certificates and its pins.
    bool acceptsCertificateChain(const QString& host, const QList<QSslCertificate>& chain) const;

    // The process-wide client, created on first use unless a test set one.
    static HttpClient& sharedInstance();
    // Replaces the shared client (not owned; nullptr returns to the default one).
    static void setSharedInstanceForTesting(HttpClient* client);

private:
    struct Impl;
    static rx::AnyCancellable start(const std::shared_ptr<Impl>& impl, HttpRequest request,
                                    Completion completion);
    std::shared_ptr<Impl> d;
};

} // namespace orvel::net
