#pragma once

#include "app/common/Coordinate.h"
#include "platform/reactive/PassthroughSubject.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace orvel {

// One web page to show in the app's web sheet: an optional title (absent: an empty title) and
// the page's address.
struct WebPageRequest {
    std::optional<QString> title;
    QUrl url;
};

// The channel on which any part of the app asks for a web page in the sheet; the window's web
// sheet is its one listener. Main thread.
namespace WebPages {

rx::PassthroughSubject<WebPageRequest>& requests();
void present(const WebPageRequest& request);

// The channel on which a page's "maps:" link asks for the app's own map: the sheet showing the
// page closes, and so does what covers the map screen; the map shows the place. Main thread.
rx::PassthroughSubject<QUrl>& mapRequests();
void showMap(const QUrl& link);

// What a "maps:" link names: the place's position from "ll" ("-37.81,144.96"; none when it is
// missing or no position) and its name from "q" ("maps:?ll=-37.81,144.96&q=Central").
struct MapLinkPlace {
    std::optional<Coordinate> position;
    QString name;
};
MapLinkPlace mapLinkPlace(const QUrl& link);

// The origin (scheme, host and port) of the backend: ORVEL_BACKEND_URL when it holds an http or
// https address, else the local sample backend's default.
QString backendOriginFromEnvironment();

// The address of a page link from the bundle settings. A path ("/pages/terms") names a page of
// the backend and is resolved against `origin` (the backend's by default); an absolute address is
// kept. Anything else (empty, malformed) gives an empty URL.
QUrl pageUrl(const QString& link, const QString& origin = backendOriginFromEnvironment());

// The help-centre article `articleId` as a page of the backend; empty for an id that is not a
// plain name (letters, digits, "-" and "_").
QUrl helpArticleUrl(const QString& articleId, const QString& origin = backendOriginFromEnvironment());

} // namespace WebPages
} // namespace orvel
