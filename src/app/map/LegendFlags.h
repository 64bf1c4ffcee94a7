#pragma once

#include "platform/reactive/AnyCancellable.h"

namespace orvel {

class UserDefaults;
namespace rx {
class Scheduler;
}

// Closing a legend sheet, with the first-time parking hint: closing the parking legend that
// opened by itself (the legend flag is 1 and no hint was shown yet) starts the hint at 1 and ends
// it at 2 one second later, whether or not anything is still on screen. Every other close only
// dismisses. Main thread; the delay runs on `scheduler`.
class LegendFlags {
public:
    LegendFlags(UserDefaults& defaults, rx::Scheduler& scheduler);

    // Dismisses the presented sheet; `parking` applies the hint rule afterwards.
    void closeLegend(bool parking);

private:
    UserDefaults& m_defaults;
    rx::Scheduler& m_scheduler;
    rx::AnyCancellable m_hintEnd;
};

} // namespace orvel
