#pragma once

#include "platform/reactive/Published.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

Q_MOC_INCLUDE("app/map/MapStore.h")

namespace orvel {

class FeedbackReasonSubmissionViewStore;
class JourneyDetailItem;
class MapStore;

// One guided trip: the trip, the map store it runs on (its own, never the screen's), whether the
// traveller counts as arrived, and the rating store of its end-of-trip feedback.
// - stopTracking() ends the position recording of the trip (the trip itself stays readable, for
//   the feedback card).
// - reset() ends the trip: its map store stops every fetch and subscription.
// The route following, rerouting and spoken instructions come with the guidance screen.
// Main thread.
class TurnByTurnNavigationStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the card coordinator")
    Q_PROPERTY(bool isFinished READ isFinishedValue NOTIFY isFinishedChanged)
    Q_PROPERTY(orvel::MapStore* mapStore READ mapStoreObject CONSTANT)

public:
    TurnByTurnNavigationStore(std::shared_ptr<MapStore> mapStore,
                              std::shared_ptr<JourneyDetailItem> journeyDetailItem, bool isReroute,
                              bool isRerouting, QObject* parent = nullptr);
    ~TurnByTurnNavigationStore() override;

    const std::shared_ptr<MapStore> mapStore;
    rx::Published<std::shared_ptr<JourneyDetailItem>> journeyDetailItem;
    rx::Published<std::shared_ptr<FeedbackReasonSubmissionViewStore>> feedbackStore;
    rx::Published<bool> isFinished{false};
    const bool isReroute;
    bool isRerouting;
    int rerouteIndex = 0;

    bool isTracking() const { return m_isTracking; }
    bool isReset() const { return m_isReset; }

    Q_INVOKABLE void stopTracking();
    Q_INVOKABLE void reset();

    bool isFinishedValue() const { return isFinished.get(); }
    MapStore* mapStoreObject() const { return mapStore.get(); }

Q_SIGNALS:
    void isFinishedChanged();

private:
    bool m_isTracking = true;
    bool m_isReset = false;
};

} // namespace orvel
