#pragma once

#include "platform/net/UrlError.h"

#include <QString>

#include <optional>

namespace orvel::identity {

// An error of the identity service, with the service's numeric codes (its authentication error
// domain), so callers can single out the one that matters to them (a recent sign-in is needed).
struct ServiceError {
    enum class Code {
        networkError = 17020,        // the service could not be reached (see `transport`)
        invalidPhoneNumber = 17042,  // the number is not in international form
        invalidVerificationCode = 17044,
        sessionExpired = 17051,      // the verification code has expired
        userTokenExpired = 17021,    // the session was revoked or expired: signed out
        invalidUserToken = 17017,
        requiresRecentLogin = 17014, // the change needs a fresh sign-in
        userNotFound = 17011,        // nobody is signed in, or the account is gone
        invalidArgument = 17999,     // the service refused the request's content
        internalError = 17995,       // the service failed, or answered something unreadable
    };

    Code code = Code::internalError;
    QString message;
    int httpStatus = 0;                      // 0 when no HTTP answer came
    std::optional<net::UrlError> transport; // the transport failure behind a network error

    static constexpr const char* domain = "IdentityAuthErrorDomain";
    int numericCode() const { return static_cast<int>(code); }
    // "IdentityAuthErrorDomain 17044: The verification code is not correct."
    QString description() const;

    friend bool operator==(const ServiceError&, const ServiceError&) = default;
};

} // namespace orvel::identity
