#pragma once

#include "app/backend/AnyError.h"
#include "app/backend/LocationBatch.h"
#include "app/backend/SortType.h"
#include "app/common/Coordinate.h"
#include "app/map/MapStore.h"
#include "app/model/Direction.h"
#include "app/model/JourneyRoutes.h"
#include "app/model/PointAnnotations.h"
#include "guidance/FeedbackReasonSubmissionViewStore.h"
#include "guidance/GuidanceSettings.h"
#include "guidance/GuidanceStepRows.h"
#include "planner/JourneySearchVocabulary.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/CurrentValueSubject.h"
#include "platform/reactive/Published.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class Clock;
class JourneyDetailItem;
class JourneySearchDataSource;
class LocationSearchResult;
class NotificationCenter;
class OrvelSpeech;
class TBTFeedbackDataSource;
class UserLocationDataSource;
class UserStore;
namespace rx {
class Scheduler;
}
namespace speech {
class SpeechSynthesizer;
}

// The initial bearing from `from` to `to`, degrees in [0, 360), clockwise from north.
double bearing(const Coordinate& from, const Coordinate& to);
// The journey as a trip to guide along, between two places: the trip the planner's row of it gives.
std::shared_ptr<JourneyDetailItem> makeJourneyDetailItem(const Journey& journey, const JourneyRoutes& answer,
                                                         std::shared_ptr<const LocationSearchResult> from,
                                                         std::shared_ptr<const LocationSearchResult> to);
// "%.1f" of metres / 1000 with "unit_km" from 1000 m, else "%.0f" with "unit_m" (single precision).
std::pair<QString, QString> remainDistanceTexts(double meters);
// "1" + "remain_time_unit_minute" below 60 s, else hours and minutes.
QString remainTimeText(double seconds);

// One guided trip: the trip and its steps, the current step and how many are behind, the route
// lines and the travelled trace, the texts of time and distance left, the sound switch, the
// reroute counter and flags, the breadcrumbs being gathered and the end-of-trip feedback.
//
// - Starting: the steps get their lengths (the first one its distance from the traveller, or none
//   while no position is known), the lines are built and the time and distance texts filled in.
// - Breadcrumbs: one every "positionRecordingIntervalSec" (15 s); every
//   "positionRecordingBatchIntervalSec" (60 s) the batch is handed to the upload queue by the
//   notification "batchLocationTrackingNotification". Stopping hands over what was gathered since
//   the last hand-off, so the end of a trip is not lost.
// - Reroute: the engine raises `reRouteAction`; at 1 a new journey from the traveller to the same
//   destination is requested; higher values are ignored; the counter returns to 0 when the attempt
//   ends. A journey of the same transport type replaces the trip; only then is a reroute
//   breadcrumb recorded and the reroute index raised.
// Main thread. Dropping the store stops everything it started.
class TurnByTurnNavigationStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the card coordinator")
    Q_PROPERTY(bool isFinished READ isFinishedValue NOTIFY isFinishedChanged)
    Q_PROPERTY(orvel::MapStore* mapStore READ mapStoreObject CONSTANT)
    Q_PROPERTY(bool hasJourney READ hasJourneyValue NOTIFY stateChanged)
    Q_PROPERTY(bool hasStep READ hasStepValue NOTIFY stateChanged)
    Q_PROPERTY(QString instruction READ instructionValue NOTIFY stateChanged)
    Q_PROPERTY(QString instructionAction READ instructionActionValue NOTIFY stateChanged)
    Q_PROPERTY(QString instructionTransportType READ instructionTransportTypeValue NOTIFY stateChanged)
    Q_PROPERTY(QString instructionDistance READ instructionDistanceValue NOTIFY stateChanged)
    Q_PROPERTY(QString arrivalTime READ arrivalTimeValue NOTIFY stateChanged)
    Q_PROPERTY(QString remainTime READ remainTimeValue NOTIFY stateChanged)
    Q_PROPERTY(QString remainDistance READ remainDistanceValue NOTIFY stateChanged)
    Q_PROPERTY(QString remainDistanceLbl READ remainDistanceLblValue NOTIFY stateChanged)
    Q_PROPERTY(bool isPlaySoundOpen READ isPlaySoundOpenValue WRITE setPlaySoundOpenValue NOTIFY stateChanged)
    Q_PROPERTY(bool speechUnavailableNotice READ speechUnavailableNoticeValue NOTIFY stateChanged)
    Q_PROPERTY(bool isWaitingForReroute READ isWaitingForRerouteValue NOTIFY stateChanged)
    Q_PROPERTY(int passedPoint READ passedPointValue NOTIFY stateChanged)
    Q_PROPERTY(orvel::GuidanceStepRows* stepRows READ stepRows CONSTANT)
    Q_PROPERTY(QString destinationName READ destinationNameValue CONSTANT)
    Q_PROPERTY(QString destinationAddress READ destinationAddressValue CONSTANT)
    Q_PROPERTY(orvel::FeedbackReasonSubmissionViewStore* feedbackStore READ feedbackStoreObject CONSTANT)

public:
    struct Services {
        rx::Scheduler& scheduler;
        const UserLocationDataSource& usersLocation;
        JourneySearchDataSource& journeySearch;
        UserStore& userStore;
        NotificationCenter& notificationCenter;
        // nullptr: the system clock.
        const Clock* clock = nullptr;
        // nullptr: speech through the platform's speech engine.
        std::shared_ptr<speech::SpeechSynthesizer> speaker;
        GuidanceSettings settings;
        TBTFeedbackDataSource* feedbackDataSource = nullptr;
        // Whether the app is in its dark appearance; empty: the kit's theme.
        std::function<bool()> darkAppearance = {};
        // Makes the trip's map store when none is given (a cycling map of its own); empty: none.
        GuidanceMapStoreFactory makeMapStore = {};
    };

    TurnByTurnNavigationStore(Services services, std::shared_ptr<MapStore> mapStore,
                              std::shared_ptr<JourneyDetailItem> journeyDetailItem, bool isReroute,
                              bool isRerouting, QObject* parent = nullptr);
    // On the app's shared services; without `mapStore` the store makes one of its own on them.
    TurnByTurnNavigationStore(std::shared_ptr<MapStore> mapStore,
                              std::shared_ptr<JourneyDetailItem> journeyDetailItem, bool isReroute,
                              bool isRerouting, QObject* parent = nullptr);
    ~TurnByTurnNavigationStore() override;

    const std::shared_ptr<MapStore> mapStore;
    rx::Published<std::shared_ptr<JourneyDetailItem>> journeyDetailItem;
    rx::Published<std::optional<Direction>> userDirection;
    rx::Published<std::optional<std::vector<PolylineRoute>>> poylineRoutes;
    rx::Published<std::vector<PolylineRoute>> deprecatedPolineRoutes;
    rx::Published<std::vector<Coordinate>> passedLocation;
    rx::Published<std::optional<std::vector<Direction>>> directions;
    const std::shared_ptr<OrvelSpeech> orvelSpeech;
    rx::Published<int> passedPoint{0};
    rx::Published<bool> isFinished{false};
    rx::Published<bool> isPlaySoundOpen{true};
    // Spoken instructions cannot be heard (no speech engine or sound device): shown to the
    // traveller once per trip, until dismissed or for kSpeechNoticeDuration.
    rx::Published<bool> speechUnavailableNotice{false};
    static constexpr std::chrono::seconds kSpeechNoticeDuration{5};
    rx::Published<bool> isRerouting{false};
    rx::Published<bool> isReroute{false};
    rx::Published<bool> isNeedUpdateAfterRerouting{false};
    rx::Published<QString> arrivalTime{QStringLiteral("__:__")};
    rx::Published<QString> remainTime{QStringLiteral("__")};
    rx::Published<QString> remainDistance{QStringLiteral("__")};
    rx::Published<QString> remainDistanceLbl;
    const rx::CurrentValueSubject<int> reRouteAction{0};
    int rerouteIndex = 0;
    LocationBatch locationBatch;
    rx::Published<std::shared_ptr<FeedbackReasonSubmissionViewStore>> feedbackStore;
    rx::Published<std::vector<Coordinate>> polyLineRoutePointFlat;
    rx::Published<int> flatPassedPoint{0};
    SortType sortType = SortType::sortByFastest;
    // The route preference of a trip with these badges, sent with every reroute request.
    static SortType sortTypeFor(const std::vector<RouteCondition>& conditions);

    // Step identity: copies of one step of one journey share an id; steps of a replacing journey
    // get new ones. directionIds[i] belongs to directions[i]; userDirectionId to userDirection.
    std::vector<quint64> directionIds;
    quint64 userDirectionId = 0;
    // Makes step i of `directions` the current one (with its distance set to `meters`).
    void setUserDirection(std::size_t index, std::optional<double> meters);

    const GuidanceSettings& settings() const { return m_services.settings; }
    const Clock& clock() const { return *m_clock; }
    rx::Scheduler& scheduler() const { return m_services.scheduler; }
    std::optional<Coordinate> currentPosition() const;
    // The appearance the route lines are coloured for.
    bool darkAppearance() const;

    bool isTracking() const { return m_isTracking; }
    bool isReset() const { return m_isReset; }

    // Ends the recording of the trip, handing over the breadcrumbs not yet handed over.
    Q_INVOKABLE void stopTracking();
    // Ends the session's work: the map store, the reroute request, subscriptions and timers.
    Q_INVOKABLE void reset();
    Q_INVOKABLE void toggleSound() { isPlaySoundOpen = !isPlaySoundOpen.get(); }
    Q_INVOKABLE void dismissSpeechNotice() { speechUnavailableNotice = false; }

    // Records one breadcrumb (`routeId`: the given id, else the journey's).
    void trackUserLocationLocally(const std::optional<QString>& routeId, bool isReroute);
    // Hands the batch over and empties its breadcrumbs.
    void handOffBatch();
    // Chooses and applies a new journey from a reroute answer.
    void processCandidateRerouteItems(const JourneyRoutes& answer,
                                      std::shared_ptr<const LocationSearchResult> from,
                                      std::shared_ptr<const LocationSearchResult> to);
    void updateDirectionDistanceForward();

    bool isFinishedValue() const { return isFinished.get(); }
    MapStore* mapStoreObject() const { return mapStore.get(); }
    // The current step (userDirection) as the banner shows it; all empty without one.
    bool hasStepValue() const { return userDirection.get().has_value(); }
    bool hasJourneyValue() const { return journeyDetailItem.get() != nullptr; }
    QString instructionValue() const;
    QString instructionActionValue() const;
    QString instructionTransportTypeValue() const;
    // Its distance text, only while the distance is above 0.
    QString instructionDistanceValue() const;
    QString arrivalTimeValue() const { return arrivalTime.get(); }
    QString remainTimeValue() const { return remainTime.get(); }
    QString remainDistanceValue() const { return remainDistance.get(); }
    QString remainDistanceLblValue() const { return remainDistanceLbl.get(); }
    bool isPlaySoundOpenValue() const { return isPlaySoundOpen.get(); }
    bool speechUnavailableNoticeValue() const { return speechUnavailableNotice.get(); }
    void setPlaySoundOpenValue(bool value) { isPlaySoundOpen = value; }
    bool isWaitingForRerouteValue() const { return reRouteAction.value() == 1; }
    int passedPointValue() const { return passedPoint.get(); }
    // The trip card's rows, kept in step with the directions, the trip's places and passedPoint.
    GuidanceStepRows* stepRows() const { return m_stepRows; }
    QString destinationNameValue() const;
    QString destinationAddressValue() const;
    FeedbackReasonSubmissionViewStore* feedbackStoreObject() const { return feedbackStore.get().get(); }

Q_SIGNALS:
    void isFinishedChanged();
    void stateChanged();

private:
    void start();
    void setupTrackingTimer();
    void setupRerouteSubscriber();
    void startReroute();
    void assignDirections(std::optional<std::vector<Direction>> steps);
    void stopTimers();
    void refreshStepRows();

    Services m_services;
    std::unique_ptr<Clock> m_ownClock;
    const Clock* m_clock = nullptr;
    rx::CancellableSet m_cancellables;
    rx::AnyCancellable m_rerouteCancelable;
    rx::AnyCancellable m_recordTimer;
    rx::AnyCancellable m_batchTimer;
    rx::AnyCancellable m_speechNoticeEnd;
    quint64 m_nextStepId = 0;
    bool m_isTracking = true;
    bool m_isReset = false;
    GuidanceStepRows* m_stepRows = nullptr;
    // While a new trip is being put in place: its rows are set once, when it is complete.
    bool m_holdStepRows = false;
};

} // namespace orvel
