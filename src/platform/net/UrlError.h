#pragma once

#include <QString>

#include <utility>

namespace orvel::net {

// A transport failure, classified by what went wrong. An HTTP
// status of any kind is never a UrlError: it arrives as an HttpResponse.
struct UrlError {
    enum class Kind {
        cancelled,              // the request was stopped before it finished (not a failure of the network)
        timedOut,               // request (idle) or resource time-out
        notConnectedToInternet, // no usable network path
        cannotConnectToHost,    // the host refused or could not be reached
        cannotFindHost,         // the name did not resolve
        networkConnectionLost,  // the connection dropped before the answer was complete
        badServerResponse,      // the server answered with something that is not valid HTTP
        badURL,                 // the URL cannot be loaded (empty, relative, not http or https)
        secureConnectionFailed, // TLS handshake or certificate verification failed
        serverCertificateUntrusted, // the server's key matches none of the host's pins
        dataLengthExceedsMaximum,   // the answer's body is longer than the request allows
        unknown,
    };

    Kind kind = Kind::unknown;
    // Human-readable detail for logs; never shown as is to the traveller.
    QString message;
    // The QNetworkReply::NetworkError behind it, or 0 (NoError) when none was involved.
    int networkError = 0;

    UrlError() = default;
    UrlError(Kind k, QString m, int e = 0)
        : kind(k)
        , message(std::move(m))
        , networkError(e) {}

    bool isCancelled() const { return kind == Kind::cancelled; }
    // The numeric code of this kind (for example -999 for cancelled, -1001 for timed out), which
    // our log lines and the backend's support tooling read.
    int code() const;

    friend bool operator==(const UrlError&, const UrlError&) = default;
};

// "cancelled", "timedOut", ...
const char* toRaw(UrlError::Kind kind);

} // namespace orvel::net
