#include "HttpClient.h"

#include "UrlErrorMapping.h"
#include "platform/reactive/MainLoopScheduler.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>

#include <algorithm>
#include <limits>

namespace orvel::net {

namespace {

using Kind = UrlError::Kind;

// What the client itself did to a transfer, which the reply's own error code cannot tell.
enum class Abort { none, cancelled, timedOut, pinMismatch, tooLarge };

// How much of an answer the access manager keeps before we take it, when the answer has a size
// limit: past this it stops reading from the network until we have.
constexpr qint64 kReadBufferBytes = 256 * 1024;

struct RequestState {
    HttpClient::Completion completion;
    QPointer<QNetworkReply> reply;
    // The resource timer, or the deferred delivery of a failure found before sending.
    rx::AnyCancellable scheduled;
    Abort abort = Abort::none;
    QString abortMessage;
    // The host whose pins this transfer's connection has passed (empty when none was checked).
    QString pinnedHostVerified;
    // The body taken so far, and the most it may hold (none when zero or less).
    QByteArray body;
    qint64 maximumBodySize = 0;
};

void deliver(RequestState& state, Result<HttpResponse, UrlError> result) {
    // Taken out first: the completion may cancel or drop the very token that owns this state.
    if (auto completion = std::exchange(state.completion, nullptr))
        completion(std::move(result));
}

// Timer-safe milliseconds: QTimer and the transfer time-out take an int.
int clampedMilliseconds(std::chrono::milliseconds value) {
    return int(std::clamp<std::chrono::milliseconds::rep>(value.count(), 0, std::numeric_limits<int>::max()));
}

std::optional<UrlError> checkUrl(const QUrl& url) {
    if (url.isEmpty())
        return UrlError(Kind::badURL, QStringLiteral("The URL is empty"));
    if (!url.isValid())
        return UrlError(Kind::badURL, QStringLiteral("The URL is not valid: %1").arg(url.errorString()));
    const QString scheme = url.scheme();
    if (url.isRelative() || (scheme != u"http" && scheme != u"https"))
        return UrlError(
            Kind::badURL,
            QStringLiteral("Only absolute http and https URLs can be loaded: %1").arg(url.toDisplayString()));
    if (url.host().isEmpty())
        return UrlError(Kind::badURL, QStringLiteral("The URL has no host: %1").arg(url.toDisplayString()));
    return std::nullopt;
}

// Codes Qt raises for an HTTP status outside 2xx; with a status line received these are responses.
bool isHttpStatusError(QNetworkReply::NetworkError error) {
    const int code = int(error);
    return (code >= QNetworkReply::ContentAccessDenied && code <= QNetworkReply::UnknownContentError) ||
           error == QNetworkReply::ProtocolInvalidOperationError ||
           (code >= QNetworkReply::InternalServerError && code <= QNetworkReply::UnknownServerError);
}

// Checks the connection's leaf certificate against the pins of the reply's current host. A
// mismatch aborts the transfer at once, before the request is written.
bool verifyPins(RequestState& state, QNetworkReply& reply, const PinSet& pins) {
    const QString host = reply.url().host();
    if (!pins.isPinned(host) || state.pinnedHostVerified == host)
        return true;
    if (pins.accepts(host, reply.sslConfiguration().peerCertificate())) {
        state.pinnedHostVerified = host;
        return true;
    }
    state.abort = Abort::pinMismatch;
    state.abortMessage = QStringLiteral("The certificate of %1 matches none of its pinned keys").arg(host);
    reply.abort();
    return false;
}

// Stops a transfer whose answer is longer than its request allows.
void abortTooLarge(RequestState& state, QNetworkReply& reply, qint64 length) {
    state.abort = Abort::tooLarge;
    state.abortMessage = QStringLiteral("The answer of %1 has %2 bytes or more; at most %3 are taken")
                             .arg(reply.url().toDisplayString(QUrl::RemoveQuery))
                             .arg(length)
                             .arg(state.maximumBodySize);
    state.body.clear();
    state.body.squeeze();
    reply.abort();
}

// Takes what has arrived of the body into the state, stopping the transfer once it is too long.
void takeBody(RequestState& state, QNetworkReply& reply) {
    if (state.abort != Abort::none)
        return;
    const qint64 limit = state.maximumBodySize;
    if (limit > 0) {
        const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > limit)
            return abortTooLarge(state, reply, announced.toLongLong());
        if (state.body.size() + reply.bytesAvailable() > limit)
            return abortTooLarge(state, reply, state.body.size() + reply.bytesAvailable());
    }
    state.body += reply.readAll();
}

Result<HttpResponse, UrlError> outcome(RequestState& state, QNetworkReply& reply, const PinSet& pins,
                                       bool clientClosing) {
    using R = Result<HttpResponse, UrlError>;
    const auto error = reply.error();
    // Qt ends a transfer that passed its transfer (idle) time-out as if it had been cancelled;
    // every abort of the client's own is marked, so an unmarked one is that time-out.
    if (error == QNetworkReply::OperationCanceledError && state.abort == Abort::none && !clientClosing) {
        state.abort = Abort::timedOut;
        state.abortMessage = QStringLiteral("No data moved for longer than the request time-out");
    }
    switch (state.abort) {
    case Abort::pinMismatch:
        return R::failure(UrlError(Kind::serverCertificateUntrusted, state.abortMessage, int(error)));
    case Abort::timedOut:
        return R::failure(UrlError(Kind::timedOut, state.abortMessage, int(error)));
    case Abort::cancelled:
        return R::failure(UrlError(Kind::cancelled, QStringLiteral("Cancelled"), int(error)));
    case Abort::tooLarge:
        return R::failure(UrlError(Kind::dataLengthExceedsMaximum, state.abortMessage, int(error)));
    case Abort::none:
        break;
    }

    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (error == QNetworkReply::NoError || (status.isValid() && isHttpStatusError(error))) {
        // A connection reused from before the pins were known was never checked at its handshake.
        if (reply.url().scheme() == u"https" && !verifyPins(state, reply, pins))
            return R::failure(UrlError(Kind::serverCertificateUntrusted, state.abortMessage, int(error)));
        if (!status.isValid())
            return R::failure(
                UrlError(Kind::badServerResponse, QStringLiteral("The answer is not HTTP"), int(error)));
        HttpResponse response;
        response.statusCode = status.toInt();
        response.url = reply.url();
        for (const auto& [name, value] : reply.rawHeaderPairs())
            response.headers.append({name, value});
        takeBody(state, reply); // what came with the end
        if (state.abort == Abort::tooLarge)
            return R::failure(UrlError(Kind::dataLengthExceedsMaximum, state.abortMessage, int(error)));
        response.body = std::move(state.body);
        return R::success(std::move(response));
    }
    return R::failure(UrlError(urlErrorKind(error), reply.errorString(), int(error)));
}

// The errors a server presenting one of our trusted certificates raises only because no system
// authority issued it: that exact certificate is the trust anchor, so they are excused. Every
// other error (another host name, an expired or not yet valid certificate, a revoked one) stands
// and fails the handshake; a leaf that is not one of ours is excused nothing.
QList<QSslError> errorsExcusedByTrust(const QList<QSslError>& errors, const QSslCertificate& leaf,
                                      const QList<QSslCertificate>& trusted) {
    if (leaf.isNull() || !trusted.contains(leaf))
        return {};
    QList<QSslError> excused;
    for (const QSslError& error : errors) {
        switch (error.error()) {
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::CertificateUntrusted:
            excused.append(error);
            break;
        default:
            break;
        }
    }
    return excused;
}

QNetworkRequest makeNetworkRequest(const HttpRequest& request) {
    QNetworkRequest out(request.url);
    out.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Fields of one name go out once, joined by ",", at the place of the first.
    QList<QByteArray> names;
    QHash<QByteArray, QByteArray> values;
    for (const auto& [name, value] : request.headers) {
        const QByteArray key = name.toLower();
        auto it = values.find(key);
        if (it == values.end()) {
            names.append(name);
            values.insert(key, value);
        } else {
            *it += ',' + value;
        }
    }
    for (const QByteArray& name : names)
        out.setRawHeader(name, values.value(name.toLower()));
    out.setTransferTimeout(request.timeoutInterval.count() > 0 ? clampedMilliseconds(request.timeoutInterval)
                                                               : 0);
    return out;
}

} // namespace

struct HttpClient::Impl {
    NetworkAccessManagerFactory factory;
    rx::Scheduler* scheduler = nullptr;
    std::unique_ptr<QNetworkAccessManager> nam;
    PinSet pins;
    QHash<QString, QList<QSslCertificate>> trusted; // lower-cased host -> certificates
    // Set while the client is being destroyed: its aborts then mean `cancelled`.
    std::shared_ptr<bool> closing = std::make_shared<bool>(false);

    QNetworkAccessManager& manager() {
        if (!nam)
            nam = factory ? factory() : std::make_unique<QNetworkAccessManager>();
        return *nam;
    }

    ~Impl() {
        if (!nam)
            return;
        // Requests still in flight fail with `cancelled`, as a session torn down cancels its tasks.
        *closing = true;
        const auto replies = nam->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly);
        for (QNetworkReply* reply : replies)
            reply->abort();
    }
};

HttpClient::HttpClient(NetworkAccessManagerFactory factory, rx::Scheduler* scheduler)
    : d(std::make_shared<Impl>()) {
    d->factory = std::move(factory);
    d->scheduler = scheduler ? scheduler : &rx::MainLoopScheduler::shared();
}

HttpClient::~HttpClient() = default;

rx::AnyCancellable HttpClient::start(HttpRequest request, Completion completion) {
    return start(d, std::move(request), std::move(completion));
}

rx::AnyPublisher<HttpResponse, UrlError> HttpClient::dataTaskPublisher(HttpRequest request) const {
    using Publisher = rx::AnyPublisher<HttpResponse, UrlError>;
    std::weak_ptr<Impl> weak = d;
    return Publisher::create(
        [weak, request = std::move(request)](rx::Subscriber<HttpResponse, UrlError> subscriber) {
            const auto impl = weak.lock();
            if (!impl) {
                subscriber.complete(rx::Completion<UrlError>::failed(UrlError(
                    Kind::cancelled, QStringLiteral("The client that made this publisher is gone"))));
                return rx::AnyCancellable();
            }
            return start(impl, request, [subscriber](Result<HttpResponse, UrlError> result) {
                if (result.ok()) {
                    subscriber.send(std::move(result).value());
                    subscriber.complete(rx::Completion<UrlError>::finished());
                } else {
                    subscriber.complete(rx::Completion<UrlError>::failed(std::move(result).error()));
                }
            });
        });
}

rx::AnyCancellable HttpClient::start(const std::shared_ptr<Impl>& impl, HttpRequest request,
                                     Completion completion) {
    auto state = std::make_shared<RequestState>();
    state->completion = std::move(completion);
    auto token = rx::AnyCancellable([state] {
        state->completion = nullptr;
        state->scheduled.cancel();
        if (state->reply && state->abort == Abort::none) {
            state->abort = Abort::cancelled;
            state->reply->abort();
        }
    });

    auto failEarly = [&](UrlError error) {
        state->scheduled = impl->scheduler->schedule([state, error = std::move(error)]() mutable {
            deliver(*state, Result<HttpResponse, UrlError>::failure(std::move(error)));
        });
        return std::move(token);
    };
    if (auto problem = checkUrl(request.url))
        return failEarly(std::move(*problem));
    const QString host = request.url.host();
    if (request.url.scheme() == u"http" && impl->pins.isPinned(host))
        return failEarly(
            UrlError(Kind::serverCertificateUntrusted,
                     QStringLiteral("%1 is pinned and cannot be reached without TLS").arg(host)));

    QNetworkAccessManager& nam = impl->manager();
    const QNetworkRequest networkRequest = makeNetworkRequest(request);
    QNetworkReply* reply = request.body.isEmpty()
                               ? nam.sendCustomRequest(networkRequest, request.method)
                               : nam.sendCustomRequest(networkRequest, request.method, request.body);
    state->reply = reply;
    // The body is taken as it arrives, so an answer longer than allowed is stopped before the
    // access manager has buffered it whole.
    state->maximumBodySize = request.maximumBodySize;
    if (request.maximumBodySize > 0)
        reply->setReadBufferSize(std::min(kReadBufferBytes, request.maximumBodySize + 1));
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                     [state, reply] { takeBody(*state, *reply); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [state, reply] { takeBody(*state, *reply); });

    // The system's authorities stay with the TLS library, which looks up only the ones a chain
    // names; our own certificates are matched here instead of being added to them, so no request
    // reads the whole system store. The trust is looked up per handshake, as redirects may change
    // the host.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [reply, trusted = impl->trusted](const QList<QSslError>& errors) {
                         const auto extra = trusted.constFind(reply->url().host().toLower());
                         if (extra == trusted.constEnd())
                             return;
                         const QList<QSslError> excused = errorsExcusedByTrust(
                             errors, reply->sslConfiguration().peerCertificate(), *extra);
                         if (!excused.isEmpty())
                             reply->ignoreSslErrors(excused);
                     });

    const PinSet pins = impl->pins;
    QObject::connect(reply, &QNetworkReply::encrypted, reply,
                     [state, reply, pins] { verifyPins(*state, *reply, pins); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [state, reply, pins, closing = impl->closing] {
        state->scheduled.cancel();
        reply->deleteLater();
        if (state->completion)
            deliver(*state, outcome(*state, *reply, pins, *closing));
    });

    if (request.resourceTimeout.count() > 0) {
        std::weak_ptr<RequestState> weak = state;
        const auto limit = std::chrono::milliseconds(clampedMilliseconds(request.resourceTimeout));
        state->scheduled = impl->scheduler->scheduleAfter(limit, [weak, limit] {
            auto state = weak.lock();
            if (!state || !state->reply || state->abort != Abort::none)
                return;
            state->abort = Abort::timedOut;
            state->abortMessage = QStringLiteral("The transfer took longer than %1 ms").arg(limit.count());
            state->reply->abort();
        });
    }
    return token;
}

void HttpClient::setPinSet(PinSet pins) {
    d->pins = std::move(pins);
    if (d->nam)
        d->nam->clearConnectionCache();
}

const PinSet& HttpClient::pinSet() const {
    return d->pins;
}

void HttpClient::addTrustedCertificate(const QString& host, const QSslCertificate& certificate) {
    if (host.isEmpty() || certificate.isNull())
        return;
    auto& list = d->trusted[host.toLower()];
    if (!list.contains(certificate))
        list.append(certificate);
}

bool HttpClient::acceptsCertificateChain(const QString& host, const QList<QSslCertificate>& chain) const {
    if (chain.isEmpty())
        return false;
    const QList<QSslError> errors = QSslCertificate::verify(chain, host);
    const QList<QSslError> excused =
        errorsExcusedByTrust(errors, chain.first(), d->trusted.value(host.toLower()));
    const bool verified = std::all_of(errors.begin(), errors.end(),
                                      [&](const QSslError& error) { return excused.contains(error); });
    return verified && d->pins.accepts(host, chain.first());
}

namespace {
HttpClient* g_sharedClient = nullptr;

std::unique_ptr<HttpClient>& defaultClient() {
    static std::unique_ptr<HttpClient> client;
    return client;
}
} // namespace

HttpClient& HttpClient::sharedInstance() {
    if (g_sharedClient)
        return *g_sharedClient;
    auto& client = defaultClient();
    if (!client) {
        client = std::make_unique<HttpClient>();
        // Its access manager must not outlive the application object.
        qAddPostRoutine([] { defaultClient().reset(); });
    }
    return *client;
}

void HttpClient::setSharedInstanceForTesting(HttpClient* client) {
    g_sharedClient = client;
}

} // namespace orvel::net
