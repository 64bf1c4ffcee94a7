#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvel {

// The detail of a failed backend answer: its status and the first entry of its "errors" array.
struct StatusCodeError {
    qint64 statusCode = 0;
    std::optional<QString> title;   // "title" of errors[0], when it is a string
    std::optional<QString> message; // "detail" of errors[0], when it is a string

    // Never fails: a body that is absent, not JSON or of another shape leaves both texts absent.
    static StatusCodeError fromResponse(qint64 statusCode, const std::optional<QByteArray>& data);

    friend bool operator==(const StatusCodeError&, const StatusCodeError&) = default;
};

// A backend failure the app names itself (transport failures stay net::UrlError).
struct APIError {
    enum class Kind {
        statusCode,   // a status outside 200-299 other than 401; `status` holds the detail
        invalidURL,   // the address could not be built; `urlString` holds the text
        badResponse,  // the answer is not an HTTP answer
        badData,      // a 2xx answer other than 204 with no body, or a body that cannot be written
        unauthorized, // 401, or a secured call while nobody is signed in
    };

    Kind kind = Kind::badResponse;
    StatusCodeError status;            // for statusCode
    std::optional<QString> urlString; // for invalidURL

    static APIError statusCodeError(StatusCodeError error) {
        return APIError{Kind::statusCode, std::move(error), {}};
    }
    static APIError invalidURL(std::optional<QString> url) {
        return APIError{Kind::invalidURL, {}, std::move(url)};
    }
    static APIError badResponse() { return APIError{Kind::badResponse, {}, {}}; }
    static APIError badData() { return APIError{Kind::badData, {}, {}}; }
    static APIError unauthorized() { return APIError{Kind::unauthorized, {}, {}}; }

    // The traveller-facing text: "[403] <detail>" for a status error (the table's
    // "error_api_status_code" text when the body had no detail), the table's text otherwise.
    QString errorDescription() const;

    friend bool operator==(const APIError&, const APIError&) = default;
};

} // namespace orvel
