/*
 * Dismisses a legend sheet and, for the parking legend, steps the stored pulse value from 0 to 1
 * and then, by a scheduled call, to 2.
 */
#include "LegendFlags.h"

#include "app/common/ModalPresenter.h"
#include "app/common/OrvelConstants.h"
#include "platform/reactive/Scheduler.h"

#include <chrono>

namespace orvel {

LegendFlags::LegendFlags(UserDefaults& defaults, rx::Scheduler& scheduler)
    : m_defaults(defaults)
    , m_scheduler(scheduler) {}

void LegendFlags::closeLegend(bool parking) {
    // Sent before the checks, so the sheet closes whichever of them returns.
    ModalPresenter::dismissModalPublisher().send(Unit{});
    if (!parking)
        return;
    // At 1 or 2 the hint has begun or ended, so closing again doesn't restart it.
    if (OrvelUserDefaults::showPulse(m_defaults) != 0)
        return;
    if (OrvelUserDefaults::isShownParkingLegend(m_defaults) != 1)
        return;
    OrvelUserDefaults::setShowPulse(m_defaults, 1);
    m_hintEnd = m_scheduler.scheduleAfter(std::chrono::seconds(1),
                                          [this] { OrvelUserDefaults::setShowPulse(m_defaults, 2); });
}

} // namespace orvel
