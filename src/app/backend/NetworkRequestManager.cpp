/*
 * Sends a request through a data-task factory and turns the outcome into either body bytes or a
 * typed error. Transport failures travel as publisher errors and go through the delayed retry;
 * anything that arrives as a response is a value and passes it by. Statuses are judged only after
 * the retry stage, so a 503 or a 401 ends the request without another attempt.
 */
#include "app/backend/NetworkRequestManager.h"

#include "app/backend/OrvelApi.h"
#include "app/common/DebugLog.h"
#include "platform/net/HttpClient.h"
#include "platform/reactive/Sources.h"

#include <chrono>

namespace orvel {

// The checks run in order and the first match decides. A 204 with no body succeeds with empty
// bytes, a 200 with no body gives badData, and a 404 reaches the last return with its body kept
// for the error.
Result<QByteArray, APIError> tryMapApiErrors(const net::HttpResponse& response) {
    using R = Result<QByteArray, APIError>;
    // Our client only ever answers with HTTP; a response without a status is not one.
    if (response.statusCode <= 0)
        return R::failure(APIError::badResponse());
    if (response.statusCode >= 200 && response.statusCode <= 299) {
        if (!response.body.isEmpty() || response.statusCode == 204)
            return R::success(response.body);
        return R::failure(APIError::badData());
    }
    // Must come before the general case below, so callers can tell a rejected sign-in from other
    // statuses.
    if (response.statusCode == 401)
        return R::failure(APIError::unauthorized());
    return R::failure(
        APIError::statusCodeError(StatusCodeError::fromResponse(response.statusCode, response.body)));
}

// The lambda keeps a plain pointer to the session, so the session must outlive this object and any
// copy of the factory.
NetworkRequestManager::NetworkRequestManager(net::HttpClient& session, rx::Scheduler& scheduler)
    : NetworkRequestManager(
          [client = &session](const net::HttpRequest& r) { return client->dataTaskPublisher(r); },
          scheduler) {}

NetworkRequestManager::NetworkRequestManager(DataTaskFactory dataTask, rx::Scheduler& scheduler)
    : m_dataTask(std::move(dataTask))
    , m_scheduler(scheduler) {}

rx::AnyPublisher<QByteArray, AnyError>
NetworkRequestManager::request(const net::HttpRequest& request, int retryCount, bool /*debugOutput*/) const {
    // Runs once per call to this method, not per subscription or retry.
    print(cURL(request, false));
    // An answer longer than the request allows is a bad answer, not a passing failure of the
    // transport: it is carried past the retry as a value, so it is not fetched again.
    using Answer = Result<net::HttpResponse, net::UrlError>;
    const auto attempt =
        m_dataTask(request)
            .map([](const net::HttpResponse& response) { return Answer::success(response); })
            .catchError([](const net::UrlError& error) -> rx::AnyPublisher<Answer, net::UrlError> {
                if (error.kind == net::UrlError::Kind::dataLengthExceedsMaximum)
                    return rx::Just<net::UrlError>(Answer::failure(error));
                // Failing again keeps the error in the channel that the retry watches.
                return rx::Fail<Answer, net::UrlError>(error);
            });
    return retryWithDelay<Answer, net::UrlError>(attempt, retryCount, std::chrono::seconds(1), m_scheduler,
                                                 [retryCount](const net::UrlError& error) {
                                                     print(QStringLiteral("retryWithDelay error ") +
                                                               QString::number(error.code()),
                                                           error.message);
                                                     // With a retryCount of 0 the first transport error
                                                     // is final.
                                                     return retryCount > 0;
                                                 })
        .mapError([](const net::UrlError& error) { return AnyError(error); })
        .tryMap([](const Answer& answer) -> Result<QByteArray, AnyError> {
            if (!answer.ok()) {
                print(QStringLiteral("Answer too long:"), answer.error().message);
                return Result<QByteArray, AnyError>::failure(AnyError(APIError::badResponse()));
            }
            return tryMapApiErrors(answer.value()).mapError([](const APIError& e) { return AnyError(e); });
        });
}

} // namespace orvel
