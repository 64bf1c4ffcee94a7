#pragma once

#include "OffStreetParkingListModel.h"
#include "platform/reactive/AnyCancellable.h"

#include <QPointer>

namespace orvel {

// Feeds the car park list from the map store: its off-street places (in the store's order), its
// chosen destination and its parking window. A template so the parking feature needs no link to
// the map; the host (which has the map store) instantiates it:
//
//     bindOffStreetParkingList(*listModel, mapStore, m_cancellables);
template <class MapStoreT>
void bindOffStreetParkingList(OffStreetParkingListModel& model, MapStoreT& map,
                              rx::CancellableSet& cancellables) {
    QPointer<OffStreetParkingListModel> target(&model);
    model.setWindow(&map.parkingTimeStore());
    map.pOIAreaOffstreetParkingAnnotations.publisher()
        .sink([target](const auto& parkings) {
            if (target)
                target->setParkings(parkings.value_or(OffStreetParkingListModel::ParkingList{}));
        })
        .store(cancellables);
    map.selectedSearchResult.publisher()
        .sink([target](const auto& place) {
            if (target)
                target->setHasDestination(place != nullptr);
        })
        .store(cancellables);
}

} // namespace orvel
