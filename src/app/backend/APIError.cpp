/*
 * Turns a backend answer into an error value, and an error value into text to show. The status
 * code is kept whatever the body holds; title and message are filled in only from the first entry
 * of an "errors" array, and the description falls back to a localized text when there is no
 * message.
 */
#include "app/backend/APIError.h"

#include "app/common/LocalizedString.h"
#include "platform/json/Document.h"

namespace orvel {

StatusCodeError StatusCodeError::fromResponse(qint64 statusCode, const std::optional<QByteArray>& data) {
    StatusCodeError error;
    error.statusCode = statusCode;
    // An absent body is parsed as empty bytes. When parsing fails, the error returned carries just
    // its status code.
    auto document = json::Document::parse(data.value_or(QByteArray()), json::Document::Scalars::Rejected);
    if (!document.ok())
        return error;
    const auto errors = document.value().root().member("errors");
    if (!errors || !errors->isArray())
        return error;
    errors->forEachElement([&](const json::Value& first) {
        if (auto title = first.member("title"); title && title->isString())
            error.title = title->toString().valueOr({});
        // The wire's "detail" becomes message, the part errorDescription shows; title does not
        // appear there.
        if (auto detail = first.member("detail"); detail && detail->isString())
            error.message = detail->toString().valueOr({});
        return false; // the first entry only
    });
    return error;
}

QString APIError::errorDescription() const {
    namespace Text = LocalizedString::Error::API;
    switch (kind) {
    case Kind::statusCode:
        return QStringLiteral("[%1] ").arg(status.statusCode) + status.message.value_or(Text::status_code());
    case Kind::invalidURL:
        return Text::invalid_url();
    case Kind::badResponse:
        return Text::bad_response();
    case Kind::badData:
        return Text::bad_data();
    case Kind::unauthorized:
        return Text::unauthorized();
    }
    // Reached only if kind holds none of the values above; it then reads as a bad response.
    return Text::bad_response();
}

} // namespace orvel
