#pragma once

#include "app/common/Coordinate.h"
#include "platform/reactive/CurrentValueSubject.h"

#include <optional>

namespace orvel {

// How stores receive the traveller's position: the current value at once on subscription and
// every later one, absent while no position is known.
class UserLocationDataSource {
public:
    virtual ~UserLocationDataSource() = default;
    virtual const rx::CurrentValueSubject<std::optional<Coordinate>>& usersLocation() const = 0;
    virtual bool hasLocationPermissions() const = 0;
};

} // namespace orvel
