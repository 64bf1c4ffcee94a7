/*
 * Passes the tap to the shared analytics manager as one fixed named event, with the caller's text
 * as title.
 */
#include "TimetableStepEvents.h"

#include "app/common/AnalyticsConstants.h"
#include "app/common/AnalyticsManager.h"

namespace orvel {

void TimetableStepEvents::logExpandTapped(const QString& title) const {
    AnalyticsManager::sharedInstance().captureNamedEvent(
        AnalyticsConstants::NamedEvent::PT_see_trip_details_tapped, title);
}

} // namespace orvel

#include "moc_TimetableStepEvents.cpp"
