/*
 * Runs one guided trip from the planner's journey to the arrival. start() turns the trip's steps
 * into lengths, route lines and the time and distance texts, then sets two repeating timers and
 * the reroute subscription going. One timer gathers breadcrumbs in locationBatch, and the other
 * posts that batch through the notification centre. A value of 1 on reRouteAction requests a new
 * journey, and a fitting answer replaces steps, ids, lines and current step together, after which
 * the counter goes back to 0. Property handlers set in the constructor keep the step rows and the
 * flat line in step with these values, so they must be in place before start() assigns anything.
 * reset() ends it all and also runs from the destructor.
 */
#include "guidance/TurnByTurnNavigationStore.h"

#include "app/backend/JourneySearchDataSource.h"
#include "app/backend/LaunchConfigurationStore.h"
#include "app/backend/NetworkManager.h"
#include "app/backend/UserStore.h"
#include "app/common/DebugLog.h"
#include "app/common/DurationFormatter.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelDateFormatters.h"
#include "app/common/OrvelLocationManager.h"
#include "app/common/OrvelStaticContent.h"
#include "app/favourites/FavouriteManager.h"
#include "app/kit/Theme.h"
#include "app/map/MapStore.h"
#include "app/model/LocationSearchResult.h"
#include "guidance/FeedbackReasonSubmissionViewStore.h"
#include "guidance/LocationBatchManager.h"
#include "guidance/LocationBatchRecording.h"
#include "guidance/OrvelSpeech.h"
#include "planner/JourneyDetailItem.h"
#include "planner/JourneyListItem.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/GeoCoordinate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/reactive/MainLoopScheduler.h"
#include "platform/reactive/WeakOwner.h"
#include "platform/speech/QtSpeechSynthesizer.h"

#include <QScopedValueRollback>
#include <QtMath>

#include <chrono>
#include <cmath>

namespace orvel {

namespace {

std::shared_ptr<speech::SpeechSynthesizer> defaultSpeaker() {
    return speech::QtSpeechSynthesizer::systemShared(rx::MainLoopScheduler::shared());
}

// The trip's map store: the one given, else one made by `make` (none without it).
std::shared_ptr<MapStore> givenOrMade(std::shared_ptr<MapStore> given, const GuidanceMapStoreFactory& make) {
    // A given store wins even when a factory is present. Without a factory the given pointer is
    // returned as it is, so the result can be null and users of mapStore have to check it.
    if (given || !make)
        return given;
    return make();
}

// The wall clock of the map stores made on the shared services.
const Clock& systemClock() {
    // Built at the first call and kept until the program ends, so the reference handed to the map
    // store factory does not depend on the life of a guidance store.
    static SystemClock clock(&rx::MainLoopScheduler::shared());
    return clock;
}

QString formatFloat(const char* format, double value) {
    return printfFloatText(format, value);
}

} // namespace

// Great-circle formula on radians: y is the eastward and x the northward part of the starting
// direction. From (0, 0) to (0, 1), x is 0 and y is positive, so atan2 gives 90 degrees, due east.
// Two equal points give 0.
double bearing(const Coordinate& from, const Coordinate& to) {
    const double phi1 = from.latitude * M_PI / 180.0;
    const double lambda1 = from.longitude * M_PI / 180.0;
    const double phi2 = to.latitude * M_PI / 180.0;
    const double lambda2 = to.longitude * M_PI / 180.0;
    const double y = std::sin(lambda2 - lambda1) * std::cos(phi2);
    const double x =
        std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(lambda2 - lambda1);
    const double theta = std::atan2(y, x) * 180.0 / M_PI;
    // atan2 yields -180 to 180 degrees. Adding 360 makes the value positive and fmod folds it back
    // below 360: -90 becomes 270, while 90 becomes 450 and then 90 again.
    return std::fmod(theta + 360.0, 360.0);
}

// Returns the number and its unit apart, so that each can be shown in its own style. 1540 m gives
// "1.5" with the kilometre unit, and 640.4 m gives "640" with the metre unit.
std::pair<QString, QString> remainDistanceTexts(double meters) {
    if (meters >= 1000)
        return {formatFloat("%.1f", meters / 1000.0), LocalizedString::lookup(QStringLiteral("unit_km"))};
    return {formatFloat("%.0f", meters), LocalizedString::lookup(QStringLiteral("unit_m"))};
}

// Anything under a minute, zero included, reads as one minute, so the text does not drop to
// nothing before the arrival. From 60 s on the fraction of a second is cut off: 119.9 is formatted
// as 119.
QString remainTimeText(double seconds) {
    if (seconds < 60)
        return QStringLiteral("1") + LocalizedString::lookup(QStringLiteral("remain_time_unit_minute"));
    return DurationFormatter::convertToHM(static_cast<qint64>(seconds));
}

std::shared_ptr<JourneyDetailItem> makeJourneyDetailItem(const Journey& journey, const JourneyRoutes& answer,
                                                         std::shared_ptr<const LocationSearchResult> from,
                                                         std::shared_ptr<const LocationSearchResult> to) {
    // The row is given the routes and disruptions of the whole answer, so the journey must come
    // from that same answer.
    const JourneyListItem row(journey, answer.routes, answer.disruptions);
    return std::make_shared<JourneyDetailItem>(row, std::move(from), std::move(to));
}

// ---- the store --------------------------------------------------------------------------------

TurnByTurnNavigationStore::TurnByTurnNavigationStore(Services services, std::shared_ptr<MapStore> store,
                                                     std::shared_ptr<JourneyDetailItem> item, bool reroute,
                                                     bool rerouting, QObject* parent)
    : QObject(parent)
    , mapStore(givenOrMade(std::move(store), services.makeMapStore))
    , journeyDetailItem(std::move(item))
    , orvelSpeech(std::make_shared<OrvelSpeech>(services.speaker ? services.speaker : defaultSpeaker()))
    , remainDistanceLbl(LocalizedString::lookup(QStringLiteral("unit_km")))
    , m_services(std::move(services))
    , m_stepRows(new GuidanceStepRows(this)) {
    // The initialisers above read the services parameter before m_services takes it over by move.
    // That holds because mapStore and orvelSpeech are declared ahead of m_services in the class,
    // and members are initialised in that order. From here on only m_services may be used.
    if (m_services.clock) {
        m_clock = m_services.clock;
    } else {
        // The store owns this clock only when none was passed in. m_clock is a plain pointer in
        // both cases, so a clock passed in has to outlive the store.
        m_ownClock = std::make_unique<SystemClock>();
        m_clock = m_ownClock.get();
    }
    feedbackStore = std::make_shared<FeedbackReasonSubmissionViewStore>(m_services.settings.reasonCodes(),
                                                                        m_services.feedbackDataSource);
    // The isFinished property has a notify signal of its own, so both signals are sent: one for
    // its bindings and one for listeners of the general state.
    isFinished.setNotify([this] {
        Q_EMIT isFinishedChanged();
        Q_EMIT stateChanged();
    });
    const auto notify = [this] { Q_EMIT stateChanged(); };
    // The rows are rebuilt before the signal goes out, so a listener that reads stepRows on
    // stateChanged finds them matching the new trip or directions.
    const auto notifySteps = [this] {
        refreshStepRows();
        Q_EMIT stateChanged();
    };
    journeyDetailItem.setNotify(notifySteps);
    userDirection.setNotify(notify);
    passedPoint.setNotify([this] {
        // Progress along the same steps only moves the passed mark and needs no rebuild. During a
        // trip change it is skipped, because refreshStepRows() hands over passedPoint with the new
        // steps at the end.
        if (!m_holdStepRows)
            m_stepRows->setPassed(passedPoint.get());
        Q_EMIT stateChanged();
    });
    arrivalTime.setNotify(notify);
    remainTime.setNotify(notify);
    remainDistance.setNotify(notify);
    remainDistanceLbl.setNotify(notify);
    directions.setNotify(notifySteps);
    isRerouting.setNotify(notify);
    // Joins the points of the lines in order into one list: lines of 3 and 4 points give 7
    // entries, and a joint shared by two lines appears twice. No lines give an empty list. The
    // list is built aside and assigned once, so observers do not see it half filled.
    poylineRoutes.setDidSet([this](const auto&) {
        std::vector<Coordinate> flat;
        if (const auto& routes = poylineRoutes.get()) {
            for (const PolylineRoute& route : *routes)
                flat.insert(flat.end(), route.coordinates.begin(), route.coordinates.end());
        }
        polyLineRoutePointFlat = std::move(flat);
    });
    isPlaySoundOpen.setNotify(notify);
    isPlaySoundOpen.setDidSet([this](bool) { orvelSpeech->setPlaySoundOpen(isPlaySoundOpen.get()); });
    speechUnavailableNotice.setNotify(notify);
    // orvelSpeech is shared and may live longer than this store, so the handler holds a guarded
    // pointer instead of a bare this.
    orvelSpeech->setUnavailableHandler([self = QPointer<TurnByTurnNavigationStore>(this)](const QString&) {
        if (!self)
            return;
        self->speechUnavailableNotice = true;
        // A passing notice: it leaves the map's corner free again after a few seconds.
        self->m_speechNoticeEnd = self->scheduler().scheduleAfter(kSpeechNoticeDuration, [self] {
            if (self)
                self->dismissSpeechNotice();
        });
    });
    isReroute = reroute;
    isRerouting = rerouting;
    // Comes last because the values it assigns must pass through the handlers above. That is how
    // polyLineRoutePointFlat and the step rows get their first contents.
    start();
}

// Hands the shared services to the other constructor. The fields not named here keep their
// defaults: the system clock, the platform's speech engine, default guidance settings, no feedback
// data source and the kit theme's appearance.
TurnByTurnNavigationStore::TurnByTurnNavigationStore(std::shared_ptr<MapStore> store,
                                                     std::shared_ptr<JourneyDetailItem> item, bool reroute,
                                                     bool rerouting, QObject* parent)
    : TurnByTurnNavigationStore(
          Services{.scheduler = rx::MainLoopScheduler::shared(),
                   .usersLocation = OrvelLocationManager::sharedInstance(),
                   .journeySearch = NetworkManager::sharedInstance(),
                   .userStore = UserStore::sharedInstance(),
                   .notificationCenter = NotificationCenter::defaultCenter(),
                   .makeMapStore = guidanceMapStoreFactory(
                       NetworkManager::sharedInstance(), OrvelLocationManager::sharedInstance(),
                       LaunchConfigurationStore::sharedInstance(), FavouriteManager::defaultStore(),
                       UserDefaults::sharedInstance(), rx::MainLoopScheduler::shared(), systemClock(),
                       OrvelStaticContent::appFlavourString())},
          std::move(store), std::move(item), reroute, rerouting, parent) {}

TurnByTurnNavigationStore::~TurnByTurnNavigationStore() {
    // Runs while the members are still alive, so breadcrumbs not yet handed over can still be
    // posted. After an earlier reset() it does nothing more than repeat the harmless part.
    reset();
    print(QStringLiteral("deinit TurnByTurnNavigationStore"));
}

bool TurnByTurnNavigationStore::darkAppearance() const {
    return m_services.darkAppearance ? m_services.darkAppearance() : kit::Theme::shared()->dark();
}

std::optional<Coordinate> TurnByTurnNavigationStore::currentPosition() const {
    return m_services.usersLocation.usersLocation().value();
}

// Gives the steps fresh ids that go on counting across trips: a trip of three steps gets 1 to 3,
// and the one replacing it starts at 4. The ids are filled before directions is assigned, because
// that assignment refreshes the rows, which read both lists by the same index.
void TurnByTurnNavigationStore::assignDirections(std::optional<std::vector<Direction>> steps) {
    directionIds.clear();
    if (steps) {
        for (std::size_t i = 0; i < steps->size(); ++i)
            directionIds.push_back(++m_nextStepId);
    }
    directions = std::move(steps);
}

// An index outside the steps, or no steps at all, leaves the current step as it was. Without
// meters the step keeps the distance it has in directions.
void TurnByTurnNavigationStore::setUserDirection(std::size_t index, std::optional<double> meters) {
    const auto& steps = directions.get();
    if (!steps || index >= steps->size())
        return;
    // Works on a copy: the distance left to the current step shrinks on the way, while the entry
    // in directions keeps the step's own length.
    Direction step = (*steps)[index];
    if (meters)
        step.setDistanceForward(*meters);
    // Set ahead of userDirection, so that whoever is woken by the new step already finds the id
    // belonging to it.
    userDirectionId = directionIds[index];
    userDirection = std::move(step);
}

void TurnByTurnNavigationStore::start() {
    const auto& trip = journeyDetailItem.get();
    assignDirections(trip ? trip->directions : std::nullopt);
    updateDirectionDistanceForward();
    if (trip)
        poylineRoutes = polylineRoutes(trip->journeyTripChain, darkAppearance());
    else
        poylineRoutes = std::nullopt;
    // Without a trip the preference stays at sortByFastest. A reroute does not set it again, so
    // the preference of the first trip holds for the whole session.
    if (trip)
        sortType = sortTypeFor(trip->routeConditions);

    // Fetched only after updateDirectionDistanceForward() has put a new vector in place, since a
    // pointer into the earlier one could dangle. directions must not be assigned again while first
    // is in use.
    const auto& steps = directions.get();
    const Direction* first = steps && !steps->empty() ? &steps->front() : nullptr;
    const std::optional<qint64> time = first ? first->remaining.timeInSec : std::nullopt;
    remainTime = remainTimeText(static_cast<double>(time.value_or(0)));
    // The arrival is now plus the time remaining at the first step: at 14:00 with 1500 s left it
    // is 14:25. With no steps or no time it is the present moment, and remainTime shows one
    // minute.
    arrivalTime =
        OrvelDateFormatters::Output::timeOutHmm(m_clock->now().addSecs(time.value_or(0)), deviceTimeZone());
    const double distance = first ? first->remaining.distanceMeters.value_or(0) : 0;
    auto [number, unit] = remainDistanceTexts(distance);
    remainDistanceLbl = unit;
    remainDistance = number;

    setupTrackingTimer();
    setupRerouteSubscriber();
}

// The order of the tests decides when a trip carries several badges: leastCongested together with
// leastEffort gives sortBySafest. No badges, or only others, give sortByFastest.
SortType TurnByTurnNavigationStore::sortTypeFor(const std::vector<RouteCondition>& conditions) {
    const auto has = [&](RouteCondition c) {
        return std::find(conditions.begin(), conditions.end(), c) != conditions.end();
    };
    if (has(RouteCondition::leastCongested))
        return SortType::sortBySafest;
    if (has(RouteCondition::leastEffort))
        return SortType::sortByLeastEffort;
    return SortType::sortByFastest;
}

// Turns the distance remaining at each step into the length leading up to it. With 1000, 700 and 0
// m remaining, the second step gets 300 and the third 700. A missing value counts as 0. Without
// steps nothing changes.
void TurnByTurnNavigationStore::updateDirectionDistanceForward() {
    auto steps = directions.get();
    if (!steps || steps->empty())
        return;
    for (std::size_t k = 1; k < steps->size(); ++k) {
        const double g = (*steps)[k - 1].remaining.distanceMeters.value_or(0) -
                         (*steps)[k].remaining.distanceMeters.value_or(0);
        (*steps)[k].setDistanceForward(g);
    }
    // The first step is measured from the traveller; with no position yet it shows no distance
    // rather than one measured from latitude 0, longitude 0.
    Direction& first = steps->front();
    if (const auto position = currentPosition()) {
        // The distance may come back empty, and then the first step keeps the value it had.
        if (const auto d = distanceMeters(GeoCoordinate{position->latitude, position->longitude},
                                          GeoCoordinate{first.lat, first.lon}))
            first.setDistanceForward(*d);
    } else {
        first.distanceForward = 0;
        first.distanceForwardString.clear();
    }
    // Written back in one assignment, so the rows refresh once. The number and order of steps are
    // unchanged, so directionIds still fits and needs no new ids.
    directions = std::move(steps);
}

// ---- breadcrumbs ------------------------------------------------------------------------------

void TurnByTurnNavigationStore::setupTrackingTimer() {
    using namespace std::chrono;
    // Converted by way of a floating-point duration, so that parts of a second survive: 0.5 s
    // becomes 500000000 ns.
    const auto record =
        duration_cast<nanoseconds>(duration<double>(settings().positionRecordingIntervalSec()));
    const auto batch =
        duration_cast<nanoseconds>(duration<double>(settings().positionRecordingBatchIntervalSec()));
    QPointer<TurnByTurnNavigationStore> self(this);
    // An interval of zero or less sets no timer, as the scheduler would otherwise be asked to
    // repeat without a pause. Without the batch timer the breadcrumbs wait for stopTracking() or a
    // change of main route.
    if (record.count() > 0)
        m_recordTimer = m_services.scheduler.scheduleRepeating(record, [self] {
            if (self)
                self->trackUserLocationLocally(std::nullopt, false);
        });
    if (batch.count() > 0)
        m_batchTimer = m_services.scheduler.scheduleRepeating(batch, [self] {
            if (self)
                self->handOffBatch();
        });
}

// Adds one breadcrumb to the batch. With neither a given id nor a trip, or without a current step,
// nothing is recorded and rerouteIndex stays as it is. start() does not choose a current step, so
// recording waits until one is set.
void TurnByTurnNavigationStore::trackUserLocationLocally(const std::optional<QString>& routeId,
                                                         bool isRerouteCrumb) {
    const QString mainRouteId = m_services.userStore.mainRouteId.value_or(QString());
    // A batch carries a single main route id, so breadcrumbs of two trips must not mix in it. An
    // empty id marks a batch not yet assigned to a trip, which can simply be taken over.
    if (!locationBatch.mainRouteId.isEmpty() && locationBatch.mainRouteId != mainRouteId) {
        // Another trip: what was gathered for the earlier one goes out first.
        if (!locationBatch.locations.empty())
            handOffBatch();
        locationBatch = LocationBatch{};
    }
    locationBatch.mainRouteId = mainRouteId;
    QString id;
    if (routeId)
        id = *routeId;
    else if (const auto& trip = journeyDetailItem.get())
        id = trip->routeId;
    else
        return;
    if (!userDirection.get())
        return;
    // The reroute breadcrumb itself still carries the present index, and the ones after it carry
    // the next: the first reroute is recorded with 0, later positions with 1.
    trackLocation(locationBatch, id, rerouteIndex, *userDirection.get(), currentPosition(), m_clock->now());
    if (isRerouteCrumb)
        ++rerouteIndex;
}

void TurnByTurnNavigationStore::handOffBatch() {
    // Copied and emptied before the post, so a breadcrumb recorded while observers run stays for
    // the next batch instead of being cleared. The batch timer does not look at the contents, so
    // observers can receive a batch without locations.
    const LocationBatch copy = locationBatch;
    locationBatch.locations.clear();
    m_services.notificationCenter.post(LocationBatchManager::kNotificationName, copy);
}

void TurnByTurnNavigationStore::stopTimers() {
    m_recordTimer.cancel();
    m_batchTimer.cancel();
}

void TurnByTurnNavigationStore::stopTracking() {
    // The earlier state is remembered so that only the first call hands over the rest. A further
    // call, such as the one from reset(), finds the flag down and posts nothing.
    const bool wasRecording = m_isTracking;
    m_isTracking = false;
    stopTimers();
    if (wasRecording && !locationBatch.locations.empty())
        handOffBatch();
    rerouteIndex = 0;
}

void TurnByTurnNavigationStore::reset() {
    stopTracking();
    if (m_isReset)
        return;
    // Raised before the work below, so that a call coming back here from mapStore's reset returns
    // early. Nothing lowers it again: after a reset the store does not listen to reRouteAction any
    // more.
    m_isReset = true;
    if (mapStore)
        mapStore->reset();
    m_rerouteCancelable.cancel();
    m_cancellables.cancelAll();
}

// ---- reroute ----------------------------------------------------------------------------------

void TurnByTurnNavigationStore::setupRerouteSubscriber() {
    // The subject starts at 0, and a value of 0 merely cancels a request that does not exist yet.
    // stateChanged is sent for other values too, since isWaitingForReroute is read straight from
    // the counter.
    reRouteAction
        .sink(rx::weakly(this,
                         [](TurnByTurnNavigationStore& self, int value) {
                             if (value == 1)
                                 self.startReroute();
                             else if (value == 0)
                                 self.m_rerouteCancelable.cancel();
                             Q_EMIT self.stateChanged();
                         }))
        .store(m_cancellables);
}

// Called when the counter reaches 1. The flag goes up first, and the early exit, the failure and
// the answer each have to take it down again.
void TurnByTurnNavigationStore::startReroute() {
    isRerouting = true;
    const auto origin = UserLocationResult::fromUsersLocation(currentPosition());
    const auto trip = journeyDetailItem.get();
    // Without a position, a trip or a destination there is nothing to ask for. The counter goes
    // back to 0 at once, so that it can reach 1 again for a later attempt.
    if (!origin || !trip || !trip->toDestination) {
        isRerouting = false;
        reRouteAction.send(0);
        return;
    }
    auto from = std::make_shared<const UserLocationResult>(*origin);
    auto to = trip->toDestination;
    const Geometry fromGeometry = from->geometry();
    const Geometry toGeometry = to->geometry();
    const Coordinate fromCoordinate{fromGeometry.latitude, fromGeometry.longitude, -1, -1};
    const Coordinate toCoordinate{toGeometry.latitude, toGeometry.longitude, -1, -1};
    QPointer<TurnByTurnNavigationStore> self(this);
    // Kept as a member so that a 0 on the counter or reset() can drop the request under way. The
    // answer is moved onto the store's scheduler before the handlers touch any property.
    m_rerouteCancelable =
        m_services.journeySearch
            .searchJourneyPlanner(fromCoordinate, toCoordinate, toRaw(trip->transportType), m_clock->now(),
                                  std::nullopt, sortType)
            .receiveOn(m_services.scheduler)
            .sink(
                [self](const rx::Completion<AnyError>& completion) {
                    if (!self)
                        return;
                    if (completion.failure) {
                        // A failed request brings no answer, so the flag is cleared here instead
                        // of in the handler below.
                        self->isRerouting = false;
                        print(QStringLiteral("Error : ") + completion.failure->description());
                    }
                    // Reached after success and failure alike. The subscriber reacts to the 0 by
                    // cancelling m_rerouteCancelable, whose request has ended by then.
                    self->reRouteAction.send(0);
                },
                [self, from, to](const JourneyRoutes& answer) {
                    if (!self)
                        return;
                    print(QStringLiteral("Got Journeys data ") + QString::number(answer.journeys.size()));
                    if (!answer.journeys.empty())
                        self->processCandidateRerouteItems(answer, from, to);
                    // Cleared only after the trip has been replaced, so observers see the
                    // rerouting state until the new steps are in place. An empty answer gets here
                    // too and leaves the old trip running.
                    self->isRerouting = false;
                });
}

void TurnByTurnNavigationStore::processCandidateRerouteItems(const JourneyRoutes& answer,
                                                             std::shared_ptr<const LocationSearchResult> from,
                                                             std::shared_ptr<const LocationSearchResult> to) {
    const Journey* candidate = answer.journeys.empty() ? nullptr : &answer.journeys.front();
    if (const auto& trip = journeyDetailItem.get()) {
        // With a trip running, only a journey of its transport type will do, and the first in the
        // answer's order is taken. If the first journey is of another type and the next two match,
        // the second is used. Without a trip the first journey stands.
        candidate = nullptr;
        for (const Journey& journey : answer.journeys) {
            if (journey.transportType == trip->transportType) {
                candidate = &journey;
                break;
            }
        }
    }
    // No journey of the trip's kind: the trip stays and no reroute is recorded.
    if (!candidate)
        return;
    // Recorded before the swap below, so the breadcrumb has the new route's id but still the step
    // the traveller was on when leaving the old route.
    trackUserLocationLocally(candidate->routeId, true);

    auto item = makeJourneyDetailItem(*candidate, answer, std::move(from), std::move(to));
    {
        // The new trip's rows replace the old ones in one go, not piece by piece as its parts arrive.
        const QScopedValueRollback hold(m_holdStepRows, true);
        journeyDetailItem = item;
        if (mapStore)
            mapStore->fromToCoordinates = FromToCoordinates{item->fromDestination, item->toDestination};
        // The old lines must be saved before the next statement overwrites them.
        deprecatedPolineRoutes = poylineRoutes.get().value_or(std::vector<PolylineRoute>{});
        poylineRoutes = polylineRoutes(item->journeyTripChain, darkAppearance());
        assignDirections(item->directions);
        updateDirectionDistanceForward();
        // Follows updateDirectionDistanceForward(), because setUserDirection() copies the step and
        // would otherwise miss its distance from the traveller. A trip without steps clears the
        // current step, so none of the old trip stays on the banner.
        if (directions.get() && !directions.get()->empty())
            setUserDirection(0, std::nullopt);
        else
            userDirection = std::nullopt;
        passedPoint = 0;
    }
    // Has to stand outside the block: while the hold is set, refreshStepRows() returns without
    // doing anything.
    refreshStepRows();
    // Set last, so that whoever reacts to it finds the new trip, lines and steps complete.
    isReroute = true;
}

// ---- view texts -------------------------------------------------------------------------------

QString TurnByTurnNavigationStore::instructionValue() const {
    const auto& step = userDirection.get();
    return step ? step->instruction : QString();
}

QString TurnByTurnNavigationStore::instructionActionValue() const {
    const auto& step = userDirection.get();
    return step ? toRaw(step->action) : QString();
}

QString TurnByTurnNavigationStore::instructionTransportTypeValue() const {
    const auto& step = userDirection.get();
    return step ? step->transportType : QString();
}

QString TurnByTurnNavigationStore::instructionDistanceValue() const {
    // Rounds to whole metres, with halves going to the even number by default: 0.5 m becomes 0 and
    // shows nothing, 0.6 m becomes 1 and shows the text.
    const auto& step = userDirection.get();
    // A distance that reads "0 m" (the traveller is at the step) says nothing: no line.
    const bool ahead = step && (step->distanceForward >= 1000 || std::nearbyint(step->distanceForward) >= 1);
    return ahead ? step->distanceForwardString : QString();
}

void TurnByTurnNavigationStore::refreshStepRows() {
    if (m_holdStepRows)
        return;
    const auto& trip = journeyDetailItem.get();
    // Hands over steps, ids, both places and the progress in one call, so the rows are built from
    // values that belong together. Without a trip the places are null.
    m_stepRows->setSteps(directions.get(), directionIds, trip ? trip->fromDestination : nullptr,
                         trip ? trip->toDestination : nullptr, passedPoint.get());
}

QString TurnByTurnNavigationStore::destinationNameValue() const {
    const auto& trip = journeyDetailItem.get();
    return trip && trip->toDestination ? trip->toDestination->name() : QString();
}

QString TurnByTurnNavigationStore::destinationAddressValue() const {
    const auto& trip = journeyDetailItem.get();
    if (!trip || !trip->toDestination)
        return {};
    const auto address = trip->toDestination->address();
    // Shown only when it says something the name does not.
    return address && *address != trip->toDestination->name() ? *address : QString();
}

} // namespace orvel

#include "moc_TurnByTurnNavigationStore.cpp"
