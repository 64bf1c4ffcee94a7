#include "guidance/TurnByTurnNavigationStore.h"

#include "app/map/MapStore.h"
#include "guidance/FeedbackReasonSubmissionViewStore.h"
#include "planner/JourneyDetailItem.h"

namespace orvel {

TurnByTurnNavigationStore::TurnByTurnNavigationStore(std::shared_ptr<MapStore> store,
                                                     std::shared_ptr<JourneyDetailItem> item, bool reroute,
                                                     bool rerouting, QObject* parent)
    : QObject(parent)
    , mapStore(std::move(store))
    , journeyDetailItem(std::move(item))
    , feedbackStore(std::make_shared<FeedbackReasonSubmissionViewStore>())
    , isReroute(reroute)
    , isRerouting(rerouting) {
    isFinished.setNotify([this] { Q_EMIT isFinishedChanged(); });
}

TurnByTurnNavigationStore::~TurnByTurnNavigationStore() = default;

void TurnByTurnNavigationStore::stopTracking() {
    m_isTracking = false;
    rerouteIndex = 0;
}

void TurnByTurnNavigationStore::reset() {
    stopTracking();
    m_isReset = true;
    if (mapStore)
        mapStore->reset();
}

} // namespace orvel
