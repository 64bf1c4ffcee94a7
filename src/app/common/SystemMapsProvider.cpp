/*
 * Builds a "geo:" link for a route and passes it to UrlOpener. The destination forms the path of
 * the link, while its label, the start and the travel mode are added as query items. A link that
 * is invalid or not accepted only leaves a line in the debug log.
 */
#include "app/common/SystemMapsProvider.h"

#include "app/common/DebugLog.h"
#include "app/common/UrlOpener.h"
#include "platform/foundation/NumberText.h"

#include <QStringList>

#include <cmath>

namespace orvel::SystemMapsProvider {

namespace {

// The position with its name as a label: "-37.8,144.9(Home)".
QString labelled(const RouteEnd& end) {
    QString text = positionText(end.coordinate);
    // Percent-encoding the name keeps its own "&" or brackets from being read as link syntax: "A &
    // B" becomes "A%20%26%20B".
    if (end.name && !end.name->isEmpty())
        text += QLatin1Char('(') + QString::fromLatin1(QUrl::toPercentEncoding(*end.name)) + QLatin1Char(')');
    return text;
}

// The maps application is given no cycling mode: a ride goes as a walk.
QString travelFlag(DirectionsMode mode) {
    return mode == DirectionsMode::driving ? QStringLiteral("d") : QStringLiteral("w");
}

} // namespace

QUrl journeyRouteUrl(const RouteEnd& from, const RouteEnd& to, DirectionsMode directionsMode) {
    QString text = QStringLiteral("geo:") + positionText(to.coordinate);
    QStringList query;
    if (to.name && !to.name->isEmpty())
        query << QStringLiteral("q=") + labelled(to);
    // A start without a finite position is left out, and the link then names just the destination
    // and the mode.
    if (std::isfinite(from.coordinate.latitude) && std::isfinite(from.coordinate.longitude))
        query << QStringLiteral("saddr=") + labelled(from);
    query << QStringLiteral("dirflg=") + travelFlag(directionsMode);
    text += QLatin1Char('?') + query.join(QLatin1Char('&'));
    return QUrl(text, QUrl::StrictMode);
}

void openJourneyRoute(const RouteEnd& from, const RouteEnd& to, DirectionsMode directionsMode) {
    const QUrl url = journeyRouteUrl(from, to, directionsMode);
    if (!url.isValid() || !UrlOpener::open(url))
        print(QStringLiteral("SystemMapsProvider: the maps application did not open"),
              UrlOpener::loggable(url));
}

} // namespace orvel::SystemMapsProvider
