#include "cards/MapLinkPresenter.h"

#include "app/common/WebPages.h"
#include "app/map/MapStore.h"
#include "cards/CardPresentationViewState.h"
#include "platform/foundation/GeoCoordinate.h"
#include "platform/reactive/AnyPublisher.h"

#include <memory>

namespace orvel {
namespace {

// A stop's marker stands at the link's spot (markers at one spot are spread by a few metres).
constexpr double kSameSpotMetres = 40;

// The marker's name is "<kind>, <name>".
bool isNamed(const PointOfInterestAnnotation& marker, const QString& name) {
    if (!marker.pointAnnotation.userInfo)
        return false;
    const QString shown = marker.pointAnnotation.userInfo->value(QStringLiteral("name")).toString();
    return shown.compare(name, Qt::CaseInsensitive) == 0 ||
           shown.endsWith(QStringLiteral(", ") + name, Qt::CaseInsensitive);
}

bool standsAt(const PointOfInterestAnnotation& marker, const Coordinate& at) {
    const auto d = distanceMeters(GeoCoordinate{marker.pointAnnotation.point.latitude, marker.pointAnnotation.point.longitude},
                                  GeoCoordinate{at.latitude, at.longitude});
    return d && *d <= kSameSpotMetres;
}

} // namespace

MapLinkPresenter::MapLinkPresenter(MapStore& mapStore, CardPresentationViewState& viewState)
    : m_mapStore(mapStore), m_viewState(viewState) {}

void MapLinkPresenter::show(const QUrl& link) {
    m_waitingForStop.cancel();
    const WebPages::MapLinkPlace place = WebPages::mapLinkPlace(link);
    if (!place.position)
        return;
    const Coordinate at = *place.position;
    m_mapStore.repositionMapForUsersLocationPublisher.send(RepositionRequest{at, {}});
    if (place.name.isEmpty())
        return;
    m_mapStore.lastFilterActive = FilterPOIType::public_transport;
    m_mapStore.filterActive = FilterPOIType::public_transport;
    // The markers come with the map's new region: the first list with the stop opens its card.
    auto opened = std::make_shared<bool>(false);
    m_waitingForStop = m_mapStore.pointAnnotations.publisher().sink(
        [this, at, name = place.name, opened](const std::optional<MapStore::PointOfInterestList>& markers) {
            if (*opened || !markers)
                return;
            for (const auto& marker : *markers) {
                if (!marker || !isNamed(*marker, name) || !standsAt(*marker, at))
                    continue;
                *opened = true;
                m_mapStore.selectedAnnotation = marker;
                m_viewState.presentPointOfInterestDetailsCard.send(marker);
                return;
            }
        });
}

} // namespace orvel
