/*
 * Edits and looks up header fields by linear scan, ignoring letter case in names and keeping the
 * fields in order.
 */
#include "HttpResponse.h"

namespace orvel::net {

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value) {
    bool placed = false;
    for (auto it = headers.begin(); it != headers.end();) {
        if (it->first.compare(name, Qt::CaseInsensitive) != 0) {
            ++it;
        } else if (!placed) {
            // Only the value changes; the field keeps the spelling its name already had.
            it->second = value;
            placed = true;
            ++it;
        } else {
            // erase() returns the following field, so advancing here would skip one.
            it = headers.erase(it);
        }
    }
    if (!placed)
        headers.append({name, value});
}

std::optional<QByteArray> HttpResponse::header(QByteArrayView name) const {
    for (const auto& [key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

} // namespace orvel::net
