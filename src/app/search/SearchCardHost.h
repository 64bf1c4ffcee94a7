#pragma once

#include "app/model/PinAnnotations.h"
#include "platform/reactive/Published.h"

#include <QtPlugin>

#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace orvel {

class LocationSearchResult;
class SearchDestinationListItem;

// One element of the places put on the map as pins: a pin as it is, or a search row that becomes
// a pin.
using SearchItemOnMap =
    std::variant<std::shared_ptr<PinOnMapAnnotation>, std::shared_ptr<SearchDestinationListItem>>;

struct SearchItemsOnMapRequest {
    std::vector<SearchItemOnMap> data;
    bool forceHideDashboard = false;
};

// The card store as the search sheet and the place cards use it: the recent searches and the
// picked place. The screen hands it to them as a QObject that implements this.
class SearchCardStore {
public:
    virtual ~SearchCardStore() = default;
    virtual rx::Published<std::vector<std::shared_ptr<SearchDestinationListItem>>>& searchRecents() = 0;
    virtual rx::Published<std::shared_ptr<const LocationSearchResult>>& pickedPlace() = 0;
};

// The card events the search sheet sends: a place picked, the results put on the map. Its flags
// are written through the object's properties.
class SearchCardEvents {
public:
    virtual ~SearchCardEvents() = default;
    virtual void presentPickedPlace(const std::shared_ptr<const LocationSearchResult>& place) = 0;
    virtual void presentItemsOnMap(const SearchItemsOnMapRequest& request) = 0;
    // Runs `change` inside the host's card animation, so the cards it opens and closes move.
    virtual void runInCardAnimation(const std::function<void()>& change) = 0;
};

} // namespace orvel

Q_DECLARE_INTERFACE(orvel::SearchCardStore, "orvel.SearchCardStore")
Q_DECLARE_INTERFACE(orvel::SearchCardEvents, "orvel.SearchCardEvents")
