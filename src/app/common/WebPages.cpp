#include "app/common/WebPages.h"

#include <QRegularExpression>

namespace orvel::WebPages {

rx::PassthroughSubject<WebPageRequest>& requests() {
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

QString backendOriginFromEnvironment() {
    static const QString fallback = QStringLiteral("https://127.0.0.1:8443");
    const QUrl url(QString::fromLocal8Bit(qgetenv("ORVEL_BACKEND_URL")), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return fallback;
    return url.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo |
                        QUrl::StripTrailingSlash);
}

QUrl pageUrl(const QString& link, const QString& origin) {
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
    if (!plainName.match(articleId).hasMatch())
        return QUrl();
    return pageUrl(QStringLiteral("/help/articles/") + articleId, origin);
}

} // namespace orvel::WebPages
