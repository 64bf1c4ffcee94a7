#pragma once

#include "app/common/Coordinate.h"
#include "app/model/LocationSearchResult.h"
#include "platform/reactive/Published.h"

#include <QString>

#include <optional>

namespace orvel {

// One row of places in the search card and the recent searches: the place, the position its
// distance was measured from and that distance as text. Shared by reference; the distance is
// rewritten in place when the traveller moves.
class SearchDestinationListItem {
public:
    // Measures the distance from `usersLocation` when one is given; without one the distance
    // stays none.
    SearchDestinationListItem(DestinationResult destinationResult, std::optional<Coordinate> usersLocation);

    const DestinationResult destinationResult;
    const QString name;
    const std::optional<QString> address;
    const std::optional<QString> type;
    std::optional<Coordinate> usersLocation;
    rx::Published<std::optional<QString>> distanceFromUser;

    // Whole metres (truncated) from `from` to the place, as the short distance text; none when the
    // distance cannot be measured.
    std::optional<QString> distanceText(const Coordinate& from) const;
};

} // namespace orvel
