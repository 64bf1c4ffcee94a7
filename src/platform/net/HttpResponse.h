#pragma once

#include "HttpRequest.h"

#include <optional>

namespace orvel::net {

// An HTTP answer of any status: a 404 or a 500 is a response, not a transport error.
struct HttpResponse {
    int statusCode = 0;
    // As received, in order.
    HttpHeaders headers;
    QByteArray body;
    // The URL that answered, after any redirects were followed.
    QUrl url;

    // The first field of that name (case-insensitive), if any.
    std::optional<QByteArray> header(QByteArrayView name) const;
};

} // namespace orvel::net
