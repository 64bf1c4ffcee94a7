#pragma once

#include "app/common/Coordinate.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace orvel {

namespace net {
struct HttpRequest;
}

// The backend's addresses, built as text. The base is the backend origin + "/api"; the origin is
// compiled in and can be replaced by the environment variable ORVEL_BACKEND_URL (scheme, host and
// port are taken from it). Every id, type and free text is percent-encoded so that no "&", "=",
// "+", "?", "#" or "/" of a value can change the address it is put into.
namespace OrvelApi {

// "https://127.0.0.1:8443", or the origin of ORVEL_BACKEND_URL.
QString origin();
// Replaces the origin (tests with a backend on an ephemeral port); none goes back to the default.
void setOriginForTesting(const std::optional<QString>& origin);
// The path every address starts with, "/api", and the version after it (none).
QString rootPath();
QString apiVersion();
// origin() + rootPath() + apiVersion()
QString baseUrlString();
// The backend's host name, for pinning its certificate.
QString host();

// The two corners of a map region.
struct Bounds {
    Coordinate ne;
    Coordinate sw;
};

QString appConfigUrl();
// `zoom` and `limit` in their shortest form ("14.0"); no limit, no "&limit=".
QString pointsOfInterestUrl(const std::optional<QString>& type, double latitude, double longitude,
                            qint64 radius, double zoom, std::optional<double> limit = std::nullopt);
QString pointOfInterestDetailsUrl(const QString& id);
QString pointOfInterestDeparturesUrl(const QString& id, const QStringList& routes, qint64 limit);
// `startTime` and `endTime` come percent-encoded from their callers and stay so; what is still
// unsafe in them is encoded. The zoom is sent as a whole number (truncated).
QString pOIParkingUrl(const std::optional<QString>& startTime, const std::optional<QString>& endTime,
                      double latitude, double longitude, qint64 radius, const Bounds& bounds, double zoom,
                      std::optional<double> limit, double vehicleHeight);
QString pOIParkingDetailsUrl(const QString& parkingId, const QString& type,
                             const std::optional<QString>& startTime, const std::optional<QString>& endTime,
                             std::optional<double> latitude, std::optional<double> longitude);
QString locationSearch(const QString& searchText, const std::optional<Coordinate>& proximityCoordinate);
QString placeSearch(const Coordinate& from);
QString journeySearch(const Coordinate& from, const Coordinate& to, const QString& transportTypes,
                      const std::optional<QString>& departAt, const std::optional<QString>& arriveBy,
                      const QString& optimise);
QString locationTracking(const QString& routeId);
QString feedback(const QString& routeId);
QString authenticateUrl();
QString favouritesUrl();

// The address as a URL, when it is one the client can load: absolute http(s) with a host and
// nothing that a strict parser refuses (a blank, a raw non-ASCII character, a bad escape).
std::optional<QUrl> parseUrl(const QString& text);

} // namespace OrvelApi

// The request as a command line that can be replayed in a shell: compact ("curl -X GET 'url' -H
// 'name: value' ") or, with `pretty`, one part per line. The client secret, the bearer token, an ID
// token, phone numbers, names and e-mail addresses in the body and the search text in the address
// are shown as "***"; positions (in the address and the body) are rounded to three decimals, about
// 100 m, and a breadcrumb batch's positions are left out.
QString cURL(const net::HttpRequest& request, bool pretty = false);

// A request's or an answer's body as the log may show it: the ID token, phone numbers, names and
// e-mail addresses shown as "***", the positions of a breadcrumb batch left out and every other
// position rounded, as in cURL.
QString redactedBody(QString body);

// An address as the log may show it: its positions rounded to three decimals and its search text
// shown as "***", as in cURL.
QString redactedAddress(const QString& address);

} // namespace orvel
