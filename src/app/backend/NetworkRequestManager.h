#pragma once

#include "app/backend/AnyError.h"
#include "platform/foundation/Result.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Sources.h"

#include <QByteArray>

#include <chrono>
#include <functional>

namespace orvel {

namespace net {
class HttpClient;
}

// The time-outs every request of the app is sent with: the longest a transfer may stand without a
// byte moving, and the longest it may take in all (the client's session caps every transfer at
// that, whatever a request asks for), so an answer that trickles in is given up too.
inline constexpr auto kRequestIdleTimeout = std::chrono::seconds(60);
inline constexpr auto kRequestTimeout = std::chrono::seconds(20);

// On a failure, asks `condition` whether to try again; if so the failure is held back for
// `delay` on `scheduler` and the upstream is subscribed again, at most `retries` times. The pause
// is taken on the last failure too, before it goes downstream; a failure the condition declines
// goes down at once.
template <class T, class E>
rx::AnyPublisher<T, E> retryWithDelay(const rx::AnyPublisher<T, E>& upstream, int retries,
                                      rx::Scheduler::Duration delay, rx::Scheduler& scheduler,
                                      std::function<bool(const E&)> condition) {
    rx::Scheduler* sched = &scheduler;
    return upstream
        .catchError(
            [condition = std::move(condition), delay, sched](const E& error) -> rx::AnyPublisher<T, E> {
                if (!condition(error))
                    return rx::Fail<T, E>(error);
                return rx::Fail<T, E>(error).delay(delay, *sched);
            })
        .retry(retries);
}

// The HTTP answer as the backend client takes it: the body of a 2xx answer (204 may be empty,
// other 2xx may not), `unauthorized` for 401, a status error with the body's detail otherwise.
Result<QByteArray, APIError> tryMapApiErrors(const net::HttpResponse& response);

// Runs every backend request: prints it as a replayable command line (secrets hidden), sends it,
// retries transport failures after a one-second pause and maps the answer into the body or an
// APIError. The returned publisher is cold: each subscription sends the request afresh, and
// cancelling it cancels the transfer.
class NetworkRequestManager {
public:
    using DataTaskFactory =
        std::function<rx::AnyPublisher<net::HttpResponse, net::UrlError>(const net::HttpRequest&)>;

    // `session` sends the requests; `scheduler` times the retry pause (the main loop in the app).
    NetworkRequestManager(net::HttpClient& session, rx::Scheduler& scheduler);
    // Sends through `dataTask` instead of an HTTP client (tests).
    NetworkRequestManager(DataTaskFactory dataTask, rx::Scheduler& scheduler);

    // `retryCount` re-sends after transport failures (0 or 1 in practice). `debugOutput` is not
    // consulted: every request is printed when its pipeline is built.
    rx::AnyPublisher<QByteArray, AnyError> request(const net::HttpRequest& request, int retryCount,
                                                   bool debugOutput = false) const;

private:
    DataTaskFactory m_dataTask;
    rx::Scheduler& m_scheduler;
};

} // namespace orvel
