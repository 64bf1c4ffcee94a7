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
    const auto d = distanceMeters(
        GeoCoordinate{marker.pointAnnotation.point.latitude, marker.pointAnnotation.point.longitude},
        GeoCoordinate{at.latitude, at.longitude});
    return d && *d <= kSameSpotMetres;
}

// The markers of a region come from a fetch for it: the link's region is one that holds its spot.
bool holds(const MapRegion& region, const Coordinate& at) {
    const CoordinateBounds& box = region.visibleCoordinateBounds;
    return at.latitude >= box.sw.latitude && at.latitude <= box.ne.latitude &&
           at.longitude >= box.sw.longitude && at.longitude <= box.ne.longitude;
}

} // namespace

MapLinkPresenter::MapLinkPresenter(MapStore& mapStore, CardPresentationViewState& viewState)
    : m_mapStore(mapStore)
    , m_viewState(viewState) {}

void MapLinkPresenter::show(const QUrl& link) {
    m_waitingForStop.clear();
    const WebPages::MapLinkPlace place = WebPages::mapLinkPlace(link);
    if (!place.position)
        return;
    const Coordinate at = *place.position;
    m_mapStore.showPlacePublisher.send(at);
    if (place.name.isEmpty())
        return;
    m_mapStore.lastFilterActive = FilterPOIType::public_transport;
    m_mapStore.filterActive = FilterPOIType::public_transport;

    // Each handler below ends the wait as its last act: ending it drops the handlers themselves.
    // While the handlers are being subscribed, each gets the current value at once: markers
    // already shown may hold the stop, but they do not end the wait, nor does a card already up.
    struct Wait {
        bool waiting = true;
        bool subscribing = true;
    };
    auto wait = std::make_shared<Wait>();
    const auto endWait = [this, wait] {
        wait->waiting = false;
        m_waitingForStop.clear();
    };
    m_mapStore.pointAnnotations.publisher()
        .sink([this, at, name = place.name, wait,
               endWait](const std::optional<MapStore::PointOfInterestList>& markers) {
            if (!wait->waiting || !markers)
                return;
            for (const auto& marker : *markers) {
                if (!marker || !isNamed(*marker, name) || !standsAt(*marker, at))
                    continue;
                wait->waiting = false;
                m_mapStore.selectedAnnotation = marker;
                m_viewState.presentPointOfInterestDetailsCard.send(marker);
                endWait();
                return;
            }
            // The first markers fetched for the link's region decide: the stop is not there.
            const auto region = m_mapStore.lastQueriedMapRegion();
            if (!wait->subscribing && region && holds(*region, at))
                endWait();
        })
        .store(m_waitingForStop);
    if (!wait->waiting)
        return;
    // The traveller takes the map elsewhere, or a card opens: the link's stop no longer matters.
    m_mapStore.travellerMovedMapPublisher
        .sink([wait, endWait](const Unit&) {
            if (wait->waiting)
                endWait();
        })
        .store(m_waitingForStop);
    for (const rx::Published<bool>* card :
         {&m_viewState.pointOfInterestDetailsCardPresented, &m_viewState.pOIParkingDetailsCardPresented,
          &m_viewState.searchDestinationViewPresented, &m_viewState.selectedSearchResultCardPresented,
          &m_viewState.journeySearchViewPresented, &m_viewState.journeyDetailsCardPresented,
          &m_viewState.turnbyTurnNavigationPresented, &m_viewState.findingOnMapPresented,
          &m_viewState.pinOnMapDetailInfoCardPresented, &m_viewState.searchItemsOnMapPresented,
          &m_viewState.editFavoutiteItemCardPresented})
        card->publisher()
            .sink([wait, endWait](bool presented) {
                if (presented && wait->waiting && !wait->subscribing)
                    endWait();
            })
            .store(m_waitingForStop);
    wait->subscribing = false;
}

} // namespace orvel
