/*
 * Builds an OpenStreetMap directions link from two positions and a travel mode, and opens it
 * through UrlOpener. The link is optional: openJourneyRoute treats a missing one as not opened.
 * Whether a completion is given decides who reports a refusal.
 */
#include "app/common/WebMapsProvider.h"

#include "app/common/UrlOpener.h"
#include "platform/foundation/NumberText.h"

#include <cmath>

namespace orvel::WebMapsProvider {
namespace {

QString engine(DirectionsMode mode) {
    switch (mode) {
    case DirectionsMode::walking:
        return QStringLiteral("fossgis_osrm_foot");
    case DirectionsMode::cycling:
        return QStringLiteral("fossgis_osrm_bike");
    case DirectionsMode::driving:
        return QStringLiteral("fossgis_osrm_car");
    }
    // Reached only by a value outside the enumerators; such a mode is routed as walking.
    return QStringLiteral("fossgis_osrm_foot");
}

bool isFinite(const Coordinate& c) {
    return std::isfinite(c.latitude) && std::isfinite(c.longitude);
}

} // namespace

std::optional<QUrl> journeyRouteUrl(const Coordinate& from, const Coordinate& to,
                                    DirectionsMode directionsMode) {
    // Both ends are needed for a route, so one NaN or infinite coordinate is enough to give no
    // link.
    if (!isFinite(from) || !isFinite(to))
        return std::nullopt;
    const QUrl url(QStringLiteral("https://www.openstreetmap.org/directions?engine=") +
                       engine(directionsMode) + QStringLiteral("&route=") + positionText(from) +
                       QLatin1Char(';') + positionText(to),
                   QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

void openJourneyRoute(const Coordinate& from, const Coordinate& to, DirectionsMode directionsMode,
                      const std::function<void(bool)>& completion) {
    const auto url = journeyRouteUrl(from, to, directionsMode);
    // A caller with a completion falls back to another maps application: the refusal is its to
    // report, not an alert of ours before the fallback opens.
    const bool opened = url && (completion ? UrlOpener::tryOpen(*url) : UrlOpener::open(*url));
    // The completion runs before this function returns, and also receives false when no link could
    // be made.
    if (completion)
        completion(opened);
}

} // namespace orvel::WebMapsProvider
