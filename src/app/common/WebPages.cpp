/*
 * Carries requests for web pages and for the app's map over two process-wide subjects, and turns
 * link texts into addresses or places. The parsing functions report unusable input through an
 * empty URL or an absent position. Help articles go through pageUrl, which joins a backend path to
 * the origin.
 */
#include "app/common/WebPages.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrlQuery>

#include <cmath>

namespace orvel::WebPages {

rx::PassthroughSubject<WebPageRequest>& requests() {
    // Created on first use and kept for the whole process, so senders and listeners get the same
    // subject.
    static rx::PassthroughSubject<WebPageRequest> subject;
    return subject;
}

void present(const WebPageRequest& request) {
    requests().send(request);
}

rx::PassthroughSubject<QUrl>& mapRequests() {
    static rx::PassthroughSubject<QUrl> subject;
    return subject;
}

void showMap(const QUrl& link) {
    mapRequests().send(link);
}

MapLinkPlace mapLinkPlace(const QUrl& link) {
    const QUrlQuery query(link);
    MapLinkPlace place;
    place.name = query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).trimmed();
    const QStringList ll = query.queryItemValue(QStringLiteral("ll")).split(QLatin1Char(','));
    // A missing "ll" splits into one empty part and so gives no position. "-37.81,144.96" passes,
    // while "95,10" fails the latitude limit; the name is kept either way.
    if (ll.size() == 2) {
        bool latOk = false;
        bool lngOk = false;
        const double lat = ll[0].trimmed().toDouble(&latOk);
        const double lng = ll[1].trimmed().toDouble(&lngOk);
        if (latOk && lngOk && std::isfinite(lat) && std::isfinite(lng) && std::abs(lat) <= 90 &&
            std::abs(lng) <= 180)
            place.position = Coordinate{lat, lng, -1, -1};
    }
    return place;
}

QString backendOriginFromEnvironment() {
    static const QString fallback = QStringLiteral("https://127.0.0.1:8443");
    // An unset variable gives an empty URL, which is not valid, so the fallback is returned.
    const QUrl url(QString::fromLocal8Bit(qgetenv("ORVEL_BACKEND_URL")), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return fallback;
    return url.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo |
                        QUrl::StripTrailingSlash);
}

QUrl pageUrl(const QString& link, const QString& origin) {
    // A link starting with "//" names a host without a scheme; it skips this branch and is refused
    // below as relative.
    if (link.startsWith(QLatin1Char('/')) && !link.startsWith(QLatin1String("//"))) {
        const QUrl resolved(origin + link, QUrl::StrictMode);
        return resolved.isValid() ? resolved : QUrl();
    }
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return QUrl();
    return url;
}

QUrl helpArticleUrl(const QString& articleId, const QString& origin) {
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_-]+$"));
    // An id with a slash, a dot or a question mark does not match, so these cannot change the
    // path.
    if (!plainName.match(articleId).hasMatch())
        return QUrl();
    return pageUrl(QStringLiteral("/help/articles/") + articleId, origin);
}

} // namespace orvel::WebPages
