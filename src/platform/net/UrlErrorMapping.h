#pragma once

#include "UrlError.h"

#include <QNetworkReply>

namespace orvel::net {

// The kind of a QNetworkReply failure, when nothing else is known about why it happened (the
// client itself tells its own aborts apart: cancellation, resource time-out, pin mismatch).
// HTTP-level codes (content and server errors) map to badServerResponse here; the client delivers
// those as responses whenever a status line was received.
UrlError::Kind urlErrorKind(QNetworkReply::NetworkError error);

} // namespace orvel::net
