#include "app/backend/AnyError.h"

namespace orvel {

const char* toRaw(IdentityError error) {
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
            return QStringLiteral("URLError %1 (%2): %3").arg(e.code()).arg(QLatin1String(net::toRaw(e.kind)), e.message);
        }
        QString operator()(const json::DecodeError& e) const {
            return QStringLiteral("DecodingError: ") + e.toString();
        }
        QString operator()(IdentityError e) const { return QStringLiteral("IdentityError.") + QLatin1String(toRaw(e)); }
        QString operator()(const identity::ServiceError& e) const { return e.description(); }
    };
    return std::visit(Describe{}, m_error);
}

} // namespace orvel
