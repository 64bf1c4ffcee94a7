#pragma once

#include "platform/reactive/AnyCancellable.h"

#include <QString>
#include <QUrl>

namespace orvel {

class CardPresentationViewState;
class MapStore;

// Shows on the app's own map the place a page's "maps:" link names: the map centres on the link's
// position, and where a stop of the link's name stands there, its card opens once the map has the
// stop among its markers (the stops of the public transport map, which the link switches to).
// The wait for the stop ends with the first markers fetched for a region that holds the link's
// position (without the stop there, no card opens), or as soon as the traveller moves the map or
// a card opens. A link without a position leaves the map where it is. A newer link replaces an
// earlier one.
class MapLinkPresenter {
public:
    MapLinkPresenter(MapStore& mapStore, CardPresentationViewState& viewState);

    void show(const QUrl& link);

private:
    MapStore& m_mapStore;
    CardPresentationViewState& m_viewState;
    rx::CancellableSet m_waitingForStop;
};

} // namespace orvel
