/*
 * Turns a backend or identity failure into two texts, a technical one for logs and a plain
 * sentence for the traveller, and answers two yes/no questions about transport failures. Both
 * texts visit the same variant with one overload for each type of error it can hold. A backend
 * error reads the same in both. Transport failures share one table of sentences, which also serves
 * an identity service error that carries a transport failure.
 */
#include "app/backend/AnyError.h"

#include "app/common/LocalizedString.h"

namespace orvel {

const char* toRaw(IdentityError error) {
    // There is no default label, so a compiler that checks enum switches can point out a newly
    // added value; the return after the switch serves only a number outside the enum.
    switch (error) {
    case IdentityError::verificationIdUnavailable:
        return "verificationIdUnavailable";
    case IdentityError::noCurrentUser:
        return "noCurrentUser";
    case IdentityError::nilToken:
        return "nilToken";
    }
    return "unknown";
}

// Looks only at a failure held directly as net::UrlError: a transport failure carried inside an
// identity::ServiceError is not examined, neither here nor in isCancellation().
bool AnyError::isCancelledURLError() const {
    const net::UrlError* error = urlError();
    return error && error->kind == net::UrlError::Kind::serverCertificateUntrusted;
}

bool AnyError::isCancellation() const {
    const net::UrlError* error = urlError();
    return error && error->isCancelled();
}

QString AnyError::description() const {
    struct Describe {
        QString operator()(const APIError& e) const { return e.errorDescription(); }
        QString operator()(const net::UrlError& e) const {
            // The code fills %1 first, then the kind's name and the message fill %2 and %3 in a
            // single pass, so a message that itself contains "%2" stays as it is.
            return QStringLiteral("URLError %1 (%2): %3")
                .arg(e.code())
                .arg(QLatin1String(net::toRaw(e.kind)), e.message);
        }
        QString operator()(const json::DecodeError& e) const {
            return QStringLiteral("DecodingError: ") + e.toString();
        }
        QString operator()(IdentityError e) const {
            return QStringLiteral("IdentityError.") + QLatin1String(toRaw(e));
        }
        QString operator()(const identity::ServiceError& e) const { return e.description(); }
    };
    return std::visit(Describe{}, m_error);
}

namespace {
QString transportText(net::UrlError::Kind kind) {
    namespace Text = LocalizedString::Error::Network;
    using Kind = net::UrlError::Kind;
    switch (kind) {
    case Kind::cancelled:
        return Text::cancelled();
    case Kind::timedOut:
        return Text::timed_out();
    case Kind::notConnectedToInternet:
        return Text::not_connected();
    case Kind::cannotConnectToHost:
        return Text::cannot_connect();
    case Kind::cannotFindHost:
        return Text::cannot_find_host();
    case Kind::networkConnectionLost:
        return Text::connection_lost();
    case Kind::badServerResponse:
        return Text::bad_server_response();
    case Kind::badURL:
        return Text::bad_url();
    case Kind::secureConnectionFailed:
        return Text::secure_connection_failed();
    case Kind::serverCertificateUntrusted:
        return Text::untrusted_server();
    case Kind::dataLengthExceedsMaximum:
        return Text::answer_too_long();
    // Leaves the switch for the last return, which also answers a value outside the enum.
    case Kind::unknown:
        break;
    }
    return Text::unknown();
}
} // namespace

QString AnyError::localizedDescription() const {
    struct Describe {
        QString operator()(const APIError& e) const { return e.errorDescription(); }
        QString operator()(const net::UrlError& e) const { return transportText(e.kind); }
        QString operator()(const json::DecodeError&) const {
            return LocalizedString::Error::Network::unreadable_answer();
        }
        QString operator()(IdentityError) const { return LocalizedString::Error::Network::account(); }
        QString operator()(const identity::ServiceError& e) const {
            // The identity service could not be reached: said as the transport failure it was.
            if (e.transport)
                return transportText(e.transport->kind);
            return LocalizedString::Error::Network::account();
        }
    };
    return std::visit(Describe{}, m_error);
}

} // namespace orvel
