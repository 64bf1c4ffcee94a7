#pragma once

#include "platform/reactive/CurrentValueSubject.h"

namespace orvel {

// A card view state that can ask for the whole screen: true while the card on screen needs it.
class ViewStateRequiresFullScreen {
public:
    virtual ~ViewStateRequiresFullScreen() = default;
    virtual const rx::CurrentValueSubject<bool>& requiresFullScreenPublisher() const = 0;
};

} // namespace orvel
