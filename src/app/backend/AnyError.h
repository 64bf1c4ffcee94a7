#pragma once

#include "app/backend/APIError.h"
#include "app/backend/IdentityError.h"
#include "platform/identity/IdentityServiceError.h"
#include "platform/json/DecodeError.h"
#include "platform/net/UrlError.h"

#include <variant>

namespace orvel {

// Any failure of a backend or identity operation, as the stores receive it: a backend error, a
// transport failure, an answer that did not decode, or an error of the identity service or its
// wrapper. A value; stores look at the kind that matters to them.
class AnyError {
public:
    AnyError(APIError error) : m_error(std::move(error)) {}
    AnyError(net::UrlError error) : m_error(std::move(error)) {}
    AnyError(json::DecodeError error) : m_error(std::move(error)) {}
    AnyError(IdentityError error) : m_error(error) {}
    AnyError(identity::ServiceError error) : m_error(std::move(error)) {}

    const APIError* apiError() const { return std::get_if<APIError>(&m_error); }
    const net::UrlError* urlError() const { return std::get_if<net::UrlError>(&m_error); }
    const json::DecodeError* decodeError() const { return std::get_if<json::DecodeError>(&m_error); }
    const IdentityError* identityError() const { return std::get_if<IdentityError>(&m_error); }
    const identity::ServiceError* identityServiceError() const {
        return std::get_if<identity::ServiceError>(&m_error);
    }

    bool isAPIError(APIError::Kind kind) const { return apiError() && apiError()->kind == kind; }
    // A backend answer with this HTTP status (one outside 200-299 other than 401).
    bool isStatusCode(qint64 statusCode) const {
        return isAPIError(APIError::Kind::statusCode) && apiError()->status.statusCode == statusCode;
    }

    // Whether this failure must raise the app-update alert. Only a certificate-pinning failure
    // does: the backend's key changed, so this build can no longer talk to it. A request that was
    // simply cancelled (replaced by a newer one, its card closed) is not an error at all and
    // answers false, as does every other failure.
    bool isCancelledURLError() const;
    // A request that was cancelled: nothing to show.
    bool isCancellation() const;

    // The error's description for logs: its type, code and detail.
    QString description() const;
    // The sentence a traveller reads for this error, one per kind, from the string table; the
    // code and detail stay in `description()`.
    QString localizedDescription() const;

    friend bool operator==(const AnyError&, const AnyError&) = default;

private:
    std::variant<APIError, net::UrlError, json::DecodeError, IdentityError, identity::ServiceError> m_error;
};

} // namespace orvel
