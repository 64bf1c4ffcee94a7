/*
 * Builds the backend's addresses as text, and renders requests, bodies and addresses for the log
 * with private values masked. Each endpoint address starts from baseUrlString(), which asks for
 * the origin anew, and puts ids and free text through the small encoders at the top before joining
 * them. parseUrl then turns such a text into a QUrl or refuses it. The second half works on
 * finished requests: cURL sends the headers, address and body through the redaction functions, two
 * of which can also be called on their own. State kept between calls is the replaceable origin and
 * a few values built on first use.
 */
#include "app/backend/OrvelApi.h"

#include "app/common/DebugLog.h"
#include "app/common/OrvelStaticContent.h"
#include "app/common/WebPages.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/net/HttpRequest.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace orvel {

namespace {

// Handed out by reference so that setOriginForTesting writes the same value that origin() reads;
// while it is empty, the environment decides.
std::optional<QString>& originOverride() {
    static std::optional<QString> value;
    return value;
}

// One query value: unreserved characters, plus ":" and "," which cannot end a value.
const UrlAllowedCharacters& queryValueCharacters() {
    static const UrlAllowedCharacters set = UrlAllowedCharacters::urlComponentSafe().adding(u":,");
    return set;
}

// Encodes more than queryValue does: ":" and "," are escaped as well, and a "/" inside an id
// cannot open another path level.
QString segment(const QString& text) {
    return percentEncodedComponent(text);
}

// For plain text only. A "%" is encoded too, so a value that is already encoded would be escaped
// twice ("%3A" becomes "%253A"); those go through preEncodedQueryValue.
QString queryValue(const QString& text) {
    // Lone surrogates cannot be encoded; they become U+FFFD like in a path segment.
    return percentEncoded(text, queryValueCharacters()).value_or(percentEncodedComponent(text));
}

// A value its caller has already percent-encoded: existing escapes stay, anything still unsafe
// (a raw "+" or "&") is encoded.
QString preEncodedQueryValue(const QString& text) {
    // Adding "%" is what keeps existing escapes: "10%3A30+01" becomes "10%3A30%2B01". It also
    // means that a literal "%" passes unchanged, so the caller must really have encoded the text.
    static const UrlAllowedCharacters set = queryValueCharacters().adding(u"%");
    return percentEncoded(text, set).value_or(percentEncodedComponent(text));
}

// Five decimals are about one metre of latitude. The digits are padded, so 51.5 is sent as
// "51.50000".
QString fixed5(double value) {
    return printfText("%.5f", value);
}

// Latitude comes first, unlike GeoJSON positions. The comma is left raw because it separates the
// two numbers.
QString latLng(double latitude, double longitude) {
    return fixed5(latitude) + QLatin1Char(',') + fixed5(longitude);
}

QString latLng(const Coordinate& c) {
    return latLng(c.latitude, c.longitude);
}

// The map zoom as a whole number; a value the map never passes (not finite, beyond 64 bits) is
// clamped instead of converted with undefined behaviour.
QString truncatedZoom(double zoom) {
    // Catches NaN as well as the infinities; a NaN would pass through the clamp below unchanged.
    if (!std::isfinite(zoom))
        return QStringLiteral("0");
    // Just below the largest qint64 (about 9.22e18), so the cast after the clamp is always
    // defined. Truncation goes towards zero: 14.9 gives "14" and -0.5 gives "0".
    constexpr double limit = 9.0e18;
    return QString::number(static_cast<qint64>(std::trunc(std::clamp(zoom, -limit, limit))));
}

} // namespace

namespace OrvelApi {

// The override is looked up on each call and takes effect at once. The environment is read just
// once, on the first call without an override, so changing the variable later in the process has
// no effect.
QString origin() {
    if (originOverride())
        return *originOverride();
    static const QString fromEnvironment = WebPages::backendOriginFromEnvironment();
    return fromEnvironment;
}

void setOriginForTesting(const std::optional<QString>& value) {
    originOverride() = value;
}

QString rootPath() {
    return QStringLiteral("/api");
}

QString apiVersion() {
    return QString();
}

// Put together on each call and not cached, so that addresses built after setOriginForTesting use
// the new origin.
QString baseUrlString() {
    return origin() + rootPath() + apiVersion();
}

QString host() {
    return QUrl(origin()).host();
}

QString appConfigUrl() {
    return baseUrlString() + QStringLiteral("/app-config?flavour=") +
           queryValue(OrvelStaticContent::appFlavourString());
}

// An absent type asks for "all", while a present but empty one is sent as it is. The radius is
// sent whatever its value, unlike in pOIParkingUrl.
QString pointsOfInterestUrl(const std::optional<QString>& type, double latitude, double longitude,
                            qint64 radius, double zoom, std::optional<double> limit) {
    QString url = baseUrlString() + QStringLiteral("/points-of-interest?type=") +
                  queryValue(type.value_or(QStringLiteral("all"))) + QStringLiteral("&location=") +
                  latLng(latitude, longitude) + QStringLiteral("&radius=") + QString::number(radius) +
                  QStringLiteral("&zoom=") + shortestDecimalText(zoom);
    if (limit)
        url += QStringLiteral("&limit=") + shortestDecimalText(*limit);
    return url;
}

QString pointOfInterestDetailsUrl(const QString& id) {
    return baseUrlString() + QStringLiteral("/points-of-interest/") + segment(id);
}

// Routes "a,b" and "c" with limit 5 end in "departures?routes=a%2Cb,c&limit=5"; without routes the
// query is just "limit=5". The limit closes the address in both cases, so the "&" after the routes
// never dangles.
QString pointOfInterestDeparturesUrl(const QString& id, const QStringList& routes, qint64 limit) {
    QString url = baseUrlString() + QStringLiteral("/points-of-interest/") + segment(id) +
                  QStringLiteral("/departures?");
    if (!routes.isEmpty()) {
        QStringList encoded;
        encoded.reserve(routes.size());
        for (const QString& route : routes)
            encoded.append(percentEncodedComponent(route)); // a "," inside an id cannot split the list
        url += QStringLiteral("routes=") + encoded.join(QLatin1Char(',')) + QLatin1Char('&');
    }
    return url + QStringLiteral("limit=") + QString::number(limit);
}

// The bounds are split into four edges: north and east come from the `ne` corner, south and west
// from `sw`. Optional parts are appended after the fixed ones, each with its own leading "&", so
// any subset of them gives a well-formed query.
QString pOIParkingUrl(const std::optional<QString>& startTime, const std::optional<QString>& endTime,
                      double latitude, double longitude, qint64 radius, const Bounds& bounds, double zoom,
                      std::optional<double> limit, double vehicleHeight) {
    QString url = baseUrlString() + QStringLiteral("/parking/locations?type=parking&location=") +
                  latLng(latitude, longitude) + QStringLiteral("&bound.north=") + fixed5(bounds.ne.latitude) +
                  QStringLiteral("&bound.east=") + fixed5(bounds.ne.longitude) +
                  QStringLiteral("&bound.south=") + fixed5(bounds.sw.latitude) +
                  QStringLiteral("&bound.west=") + fixed5(bounds.sw.longitude) + QStringLiteral("&zoom=") +
                  truncatedZoom(zoom);
    // Zero or a negative radius means no radius, and the bounds alone describe the area.
    if (radius > 0)
        url += QStringLiteral("&radius=") + QString::number(radius);
    if (startTime)
        url += QStringLiteral("&arriveBy=") + preEncodedQueryValue(*startTime);
    if (endTime)
        url += QStringLiteral("&departAt=") + preEncodedQueryValue(*endTime);
    if (limit)
        url += QStringLiteral("&limit=") + shortestDecimalText(*limit);
    // Heights below 1, and NaN, count as not given. Others are sent with one decimal, so 2 becomes
    // "2.0".
    if (vehicleHeight >= 1)
        url += QStringLiteral("&vehicleHeight=") + printfText("%0.1f", vehicleHeight);
    return url;
}

QString pOIParkingDetailsUrl(const QString& parkingId, const QString& type,
                             const std::optional<QString>& startTime, const std::optional<QString>& endTime,
                             std::optional<double> latitude, std::optional<double> longitude) {
    QString url = baseUrlString() + QStringLiteral("/parking/locations/") + segment(type) + QLatin1Char('/') +
                  segment(parkingId);
    // No part is certain to be present here, so they are collected first and the "?" is added only
    // when there is at least one. A latitude without a longitude, or the reverse, is dropped.
    QStringList parts;
    if (startTime)
        parts.append(QStringLiteral("arriveBy=") + preEncodedQueryValue(*startTime));
    if (endTime)
        parts.append(QStringLiteral("departAt=") + preEncodedQueryValue(*endTime));
    if (latitude && longitude)
        parts.append(QStringLiteral("location=") + latLng(*latitude, *longitude));
    if (!parts.isEmpty())
        url += QLatin1Char('?') + parts.join(QLatin1Char('&'));
    return url;
}

// Without a proximity coordinate the parameter stays in the address with nothing after it:
// "location=&query=...".
QString locationSearch(const QString& searchText, const std::optional<Coordinate>& proximityCoordinate) {
    return baseUrlString() + QStringLiteral("/places/search?location=") +
           (proximityCoordinate ? latLng(*proximityCoordinate) : QString()) + QStringLiteral("&query=") +
           queryValue(searchText);
}

QString placeSearch(const Coordinate& from) {
    return baseUrlString() + QStringLiteral("/places/at?location=") + latLng(from);
}

// Unlike the parking addresses, this one expects both times as plain text, since queryValue
// encodes them here. Both are sent when both are given. Commas in `transportTypes` stay raw, so a
// comma-separated list arrives as one.
QString journeySearch(const Coordinate& from, const Coordinate& to, const QString& transportTypes,
                      const std::optional<QString>& departAt, const std::optional<QString>& arriveBy,
                      const QString& optimise) {
    QString url = baseUrlString() + QStringLiteral("/journeys?from=") + latLng(from) +
                  QStringLiteral("&to=") + latLng(to) + QLatin1Char('&');
    if (departAt)
        url += QStringLiteral("departAt=") + queryValue(*departAt) + QLatin1Char('&');
    if (arriveBy)
        url += QStringLiteral("arriveBy=") + queryValue(*arriveBy) + QLatin1Char('&');
    return url + QStringLiteral("favourPaths=paths&profile=") + queryValue(optimise) +
           QStringLiteral("&transportTypes=") + queryValue(transportTypes);
}

QString locationTracking(const QString& routeId) {
    return baseUrlString() + QStringLiteral("/routes/") + segment(routeId) + QStringLiteral("/locations");
}

QString feedback(const QString& routeId) {
    return baseUrlString() + QStringLiteral("/routes/") + segment(routeId) + QStringLiteral("/feedback");
}

QString authenticateUrl() {
    return baseUrlString() + QStringLiteral("/authenticate");
}

QString favouritesUrl() {
    return baseUrlString() + QStringLiteral("/user/favourites");
}

// QUrl's strict mode catches malformed text, but relative addresses and other schemes are valid to
// it, hence the checks of host and scheme.
std::optional<QUrl> parseUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return std::nullopt;
    for (const QChar c : text)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f)
            return std::nullopt; // QUrl would quietly encode these; the address text is wrong
    return url;
}

} // namespace OrvelApi

namespace {

// Header names are compared without regard to case, as HTTP defines them. An Authorization value
// may hold several credentials separated by commas, and each is masked by itself: "Bearer abc,
// xyz" becomes "Bearer ***, ***". The word "Bearer" is kept to show which kind was sent.
QByteArray redactedHeaderValue(const QByteArray& name, const QByteArray& value) {
    if (name.compare("client_secret", Qt::CaseInsensitive) == 0)
        return "***";
    if (name.compare("Authorization", Qt::CaseInsensitive) == 0) {
        QList<QByteArray> parts = value.split(',');
        for (QByteArray& part : parts) {
            const QByteArray trimmed = part.trimmed();
            part = trimmed.startsWith("Bearer ") ? QByteArray("Bearer ***") : QByteArray("***");
        }
        return parts.join(", ");
    }
    return value;
}

QString redactedUrl(const QUrl& url) {
    return url.isEmpty() ? QString() : redactedAddress(url.toString(QUrl::FullyEncoded));
}

// The end of the JSON array that opens at `open`, skipping strings; -1 when it does not end.
qsizetype endOfArray(const QString& text, qsizetype open) {
    // For the text ["]", [1]] the quoted bracket is skipped, the depth runs 1, 2, 1, 0 and the
    // result is index 9. `open` must point at a "[", otherwise the depth does not start at 1.
    int depth = 0;
    bool inString = false;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inString) {
            // Steps over the escaped character too, so that \" does not end the string.
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                inString = false;
        } else if (c == QLatin1Char('"')) {
            inString = true;
        } else if (c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(']') && --depth == 0) {
            return i;
        }
    }
    return -1;
}

} // namespace

// Works on the text and not on a parsed document, so a body that is not valid JSON can be handled
// too. Names, contacts and tokens go first, then whole breadcrumb arrays, then the positions that
// are left.
QString redactedBody(QString body) {
    // Group 1 keeps the key and the colon, and only a string value is replaced: "displayName":"A
    // \"B\"" becomes "displayName":"***", whereas a null or a number stays. The key may contain
    // the word anywhere, so "stopName" is masked as well.
    static const QRegularExpression personal(
        QStringLiteral(R"re(("(?:jwtToken|idToken|[A-Za-z_]*(?:[Pp]hone|[Ee]mail|[Nn]ame)[A-Za-z_]*)")re"
                       R"re(\s*:\s*)"(?:[^"\\]|\\.)*")re"));
    body.replace(personal, QStringLiteral(R"(\1"***")"));
    static const QRegularExpression crumbs(QStringLiteral(R"re("breadcrumbs"\s*:\s*\[)re"));
    for (QRegularExpressionMatch m = crumbs.match(body); m.hasMatch();
         m = crumbs.match(body, m.capturedEnd())) {
        // The match ends just after the "[", so one step back is the bracket itself. The
        // replacement is a JSON string and is at least as long as the matched bracket, so the next
        // search can start from the old end of the match.
        const qsizetype open = m.capturedEnd() - 1;
        const qsizetype close = endOfArray(body, open);
        if (close < 0)
            break;
        body.replace(open, close - open + 1, QStringLiteral(R"("***")"));
    }
    return redactedPositions(body);
}

// Only the part after the "?" is changed; positions in a path are left as they are. The search
// text must follow the start of the query or an "&", so a parameter whose name merely ends in
// "query" is not masked.
QString redactedAddress(const QString& address) {
    const qsizetype query = address.indexOf(QLatin1Char('?'));
    if (query < 0)
        return address;
    static const QRegularExpression searchText(QStringLiteral(R"re((^|&)(query=)[^&#]*)re"));
    QString tail = redactedPositions(address.mid(query + 1));
    tail.replace(searchText, QStringLiteral(R"(\1\2***)"));
    return address.left(query + 1) + tail;
}

QString cURL(const net::HttpRequest& request, bool pretty) {
    // In the pretty form every part ends in a backslash and a line break, which the shell reads as
    // a continued line.
    const QString newline = pretty ? QStringLiteral("\\\n") : QString();
    QString command = QStringLiteral("curl ");
    command += (pretty ? QStringLiteral("--request ") : QStringLiteral("-X ")) +
               (request.method.isEmpty() ? QStringLiteral("GET") : QString::fromLatin1(request.method)) +
               QLatin1Char(' ') + newline;
    command += (pretty ? QStringLiteral("--url ") : QString()) + QLatin1Char('\'') +
               redactedUrl(request.url) + QStringLiteral("' ") + newline;
    for (const auto& [name, value] : request.headers) {
        command += (pretty ? QStringLiteral("--header ") : QStringLiteral("-H ")) + QLatin1Char('\'') +
                   QString::fromUtf8(name) + QStringLiteral(": ") +
                   QString::fromUtf8(redactedHeaderValue(name, value)) + QStringLiteral("' ") + newline;
    }
    if (!request.body.isEmpty()) {
        // Bytes that are not UTF-8 turn into replacement characters, so converting back gives
        // different bytes and the body is left out.
        const QString body = QString::fromUtf8(request.body);
        if (body.toUtf8() == request.body) // only a body that is UTF-8 text is shown
            command += QStringLiteral("--data '") + redactedBody(body) + QLatin1Char('\'');
    }
    return command;
}

} // namespace orvel
