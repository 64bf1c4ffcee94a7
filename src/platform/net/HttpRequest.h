#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <chrono>
#include <utility>

namespace orvel::net {

// Header fields in the order they were set; names are compared case-insensitively where it matters.
using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// One HTTP request, as the URL-loading system takes it: everything the transfer needs and nothing
// about the backend it talks to.
struct HttpRequest {
    QUrl url;
    QByteArray method = "GET";
    // Sent in this order. A name listed more than once is sent once, its values joined by ",".
    HttpHeaders headers;
    QByteArray body;
    // Longest time without any byte moving in either direction (the request, or idle, time-out).
    // Zero or less means none.
    std::chrono::milliseconds timeoutInterval{std::chrono::seconds(60)};
    // Longest time for the whole transfer, from start to the last byte. Zero or less means none.
    // Seven days unless a request asks for less.
    std::chrono::milliseconds resourceTimeout{std::chrono::hours(24 * 7)};
    // Longest body the answer may have, in bytes. A longer one, whether announced or as it
    // arrives, is read no further: the transfer fails with `dataLengthExceedsMaximum`, having
    // held at most this much and one network read more. Zero or less means none. 16 MiB unless a
    // request asks for another.
    qint64 maximumBodySize = 16 * 1024 * 1024;

    HttpRequest() = default;
    explicit HttpRequest(QUrl u, QByteArray m = "GET")
        : url(std::move(u))
        , method(std::move(m)) {}

    // Replaces every field of that name, keeping the position of the first one.
    void setHeader(const QByteArray& name, const QByteArray& value);
    // Appends a field; values of one name are joined with "," when sent.
    void addHeader(const QByteArray& name, const QByteArray& value) { headers.append({name, value}); }
};

} // namespace orvel::net
