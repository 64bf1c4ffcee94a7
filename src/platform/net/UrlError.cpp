/*
 * Holds the lookup tables for transport failures: a Qt network error becomes a kind, and a kind
 * becomes a numeric code or a text. A Qt time-out, for instance, becomes timedOut, then -1001 or
 * "timedOut". The tables keep no state, and a new kind needs a case in both code() and toRaw().
 */
#include "UrlErrorMapping.h"

namespace orvel::net {

// Log lines and support tooling read these numbers, so changing one changes what they see.
int UrlError::code() const {
    switch (kind) {
    case Kind::cancelled:
        return -999;
    case Kind::timedOut:
        return -1001;
    case Kind::notConnectedToInternet:
        return -1009;
    case Kind::cannotConnectToHost:
        return -1004;
    case Kind::cannotFindHost:
        return -1003;
    case Kind::networkConnectionLost:
        return -1005;
    case Kind::badServerResponse:
        return -1011;
    case Kind::badURL:
        return -1000;
    case Kind::secureConnectionFailed:
        return -1200;
    case Kind::serverCertificateUntrusted:
        return -1202;
    case Kind::dataLengthExceedsMaximum:
        return -1103;
    case Kind::unknown:
        return -1;
    }
    // A value outside the enumerators gets the same code as unknown.
    return -1;
}

const char* toRaw(UrlError::Kind kind) {
    switch (kind) {
    case UrlError::Kind::cancelled:
        return "cancelled";
    case UrlError::Kind::timedOut:
        return "timedOut";
    case UrlError::Kind::notConnectedToInternet:
        return "notConnectedToInternet";
    case UrlError::Kind::cannotConnectToHost:
        return "cannotConnectToHost";
    case UrlError::Kind::cannotFindHost:
        return "cannotFindHost";
    case UrlError::Kind::networkConnectionLost:
        return "networkConnectionLost";
    case UrlError::Kind::badServerResponse:
        return "badServerResponse";
    case UrlError::Kind::badURL:
        return "badURL";
    case UrlError::Kind::secureConnectionFailed:
        return "secureConnectionFailed";
    case UrlError::Kind::serverCertificateUntrusted:
        return "serverCertificateUntrusted";
    case UrlError::Kind::dataLengthExceedsMaximum:
        return "dataLengthExceedsMaximum";
    case UrlError::Kind::unknown:
        return "unknown";
    }
    return "unknown";
}

// Sorts by error code alone, so whatever the caller knows about the cause has to be applied before
// or instead of this call.
UrlError::Kind urlErrorKind(QNetworkReply::NetworkError error) {
    using E = QNetworkReply::NetworkError;
    using K = UrlError::Kind;
    switch (error) {
    case E::NoError:
        // There is no failure to classify here, so the result says nothing about the cause.
        return K::unknown;

    case E::ConnectionRefusedError:
    case E::ProxyConnectionRefusedError:
    case E::ProxyConnectionClosedError:
    case E::ProxyAuthenticationRequiredError:
        // Trouble with the proxy counts as failing to reach the host, even when the proxy closed
        // an open connection; it does not become networkConnectionLost.
        return K::cannotConnectToHost;
    case E::HostNotFoundError:
    case E::ProxyNotFoundError:
        // The name that failed to resolve may be the proxy's and not the one in the URL.
        return K::cannotFindHost;
    // The peer closed the connection before the answer was complete: before the status line, in
    // the middle of the body, or short of its announced Content-Length.
    case E::RemoteHostClosedError:
        return K::networkConnectionLost;
    case E::TimeoutError:
    case E::ProxyTimeoutError:
        return K::timedOut;
    case E::OperationCanceledError:
        // Qt reports this code after abort() whatever the reason was, so an abort for a time-out
        // or a pin mismatch would read as cancelled if it were classified here.
        return K::cancelled;
    case E::SslHandshakeFailedError:
    case E::InsecureRedirectError: // a redirect from https to http is refused: it would
                                   // send the request in clear
        return K::secureConnectionFailed;
    case E::TemporaryNetworkFailureError:
    case E::NetworkSessionFailedError:
    case E::BackgroundRequestNotAllowedError:
        return K::notConnectedToInternet;
    case E::ProtocolUnknownError:
        // Qt raises this for a scheme it cannot handle, so the fault lies in the URL and not in
        // the network.
        return K::badURL;
    case E::TooManyRedirectsError:
    case E::ProtocolFailure:
    case E::ProtocolInvalidOperationError:
    case E::ContentAccessDenied:
    case E::ContentOperationNotPermittedError:
    case E::ContentNotFoundError:
    case E::AuthenticationRequiredError:
    case E::ContentReSendError:
    case E::ContentConflictError:
    case E::ContentGoneError:
    case E::UnknownContentError:
    case E::InternalServerError:
    case E::OperationNotImplementedError:
    case E::ServiceUnavailableError:
    case E::UnknownServerError:
        // Qt derives the content and server errors from the HTTP status: a 404 arrives as
        // ContentNotFoundError and would end up here with code -1011.
        return K::badServerResponse;
    case E::UnknownNetworkError:
    case E::UnknownProxyError:
        return K::unknown;
    }
    // Catches codes outside the listed ones, such as any a later Qt might add.
    return K::unknown;
}

} // namespace orvel::net
