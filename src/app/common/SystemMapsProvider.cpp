#include "app/common/SystemMapsProvider.h"

#include "app/common/DebugLog.h"
#include "app/common/UrlOpener.h"
#include "platform/foundation/NumberText.h"

namespace orvel::SystemMapsProvider {

QUrl journeyRouteUrl(const RouteEnd& /*from*/, const RouteEnd& to, DirectionsMode /*directionsMode*/) {
    const QString position = shortestDecimalText(to.coordinate.latitude) + QLatin1Char(',') +
                             shortestDecimalText(to.coordinate.longitude);
    QString text = QStringLiteral("geo:") + position;
    if (to.name && !to.name->isEmpty()) {
        text += QStringLiteral("?q=") + position + QLatin1Char('(') +
                QString::fromLatin1(QUrl::toPercentEncoding(*to.name)) + QLatin1Char(')');
    }
    return QUrl(text, QUrl::StrictMode);
}

void openJourneyRoute(const RouteEnd& from, const RouteEnd& to, DirectionsMode directionsMode) {
    const QUrl url = journeyRouteUrl(from, to, directionsMode);
    if (!url.isValid() || !UrlOpener::open(url))
        print(QStringLiteral("SystemMapsProvider: the maps application did not open"), url);
}

} // namespace orvel::SystemMapsProvider
