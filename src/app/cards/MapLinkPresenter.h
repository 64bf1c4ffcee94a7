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
// A link without a position leaves the map where it is. A newer link replaces an earlier one.
class MapLinkPresenter {
public:
    MapLinkPresenter(MapStore& mapStore, CardPresentationViewState& viewState);

    void show(const QUrl& link);

private:
    MapStore& m_mapStore;
    CardPresentationViewState& m_viewState;
    rx::AnyCancellable m_waitingForStop;
};

} // namespace orvel
