#pragma once
// The planner's views under test: a real journey store on virtual time, fed by a data source the
// test answers request by request, and chosen trips recorded instead of opening cards.

#include "../PlannerFixtures.h"

#include "app/backend/LaunchConfigurationDataSource.h"
#include "app/backend/LaunchConfigurationStore.h"
#include "app/common/AnalyticsManager.h"
#include "app/common/ModalPresenter.h"
#include "favourites/FavouriteManager.h"
#include "planner/JourneyDetailItem.h"
#include "planner/JourneyDetailsController.h"
#include "planner/JourneyListItem.h"
#include "planner/JourneySearchStore.h"
#include "platform/foundation/Clock.h"
#include "platform/reactive/VirtualScheduler.h"

#include "RecordingAnalytics.h"

#include <QObject>
#include <QUrl>
#include <QVariant>

namespace orvel::test {

// A launch configuration that never arrives: the views' shared chrome reads the store only.
class SilentConfigurationSource final : public LaunchConfigurationDataSource {
public:
    rx::AnyPublisher<LaunchConfiguration, AnyError> fetchLaunchConfiguration() override { return pending; }
    rx::PassthroughSubject<LaunchConfiguration, AnyError> pending;
};

class PlannerTestSupport : public QObject {
    Q_OBJECT
    Q_PROPERTY(orvel::JourneySearchStore* store READ store NOTIFY storeChanged)
    // Two saved places: "Home" and "Gym".
    Q_PROPERTY(orvel::FavouriteManager* favourites READ favourites CONSTANT)
    Q_PROPERTY(int chosenCount READ chosenCount NOTIFY chosenChanged)
    // The last modal sent on the app's modal channel (view and properties), and the screens
    // logged since the support was made.
    Q_PROPERTY(QUrl modalView READ modalView NOTIFY modalChanged)
    Q_PROPERTY(QVariantMap modalProperties READ modalProperties NOTIFY modalChanged)
    Q_PROPERTY(QStringList trackedStates READ trackedStates)

public:
    PlannerTestSupport() {
        LaunchConfigurationStore::setSharedInstanceForTesting(&m_configuration);
        m_favourites.favouriteItems = homeAndGym();
        JourneyDetailsController::setDefaultTurnByTurnAvailableForTesting([] { return true; });
        m_previousAnalytics = AnalyticsManager::setSharedInstanceForTesting(&m_analytics);
        m_modals = ModalPresenter::presentModalPublisher().sink([this](const Modal& modal) {
            m_modal = modal;
            Q_EMIT modalChanged();
        });
    }
    ~PlannerTestSupport() override {
        m_modals.cancel();
        AnalyticsManager::setSharedInstanceForTesting(m_previousAnalytics);
        JourneyDetailsController::setDefaultTurnByTurnAvailableForTesting({});
        m_store.reset();
        LaunchConfigurationStore::setSharedInstanceForTesting(nullptr);
    }

    JourneySearchStore* store() const { return m_store.get(); }
    FavouriteManager* favourites() { return &m_favourites; }
    int chosenCount() const { return int(m_chosen.size()); }
    QUrl modalView() const { return m_modal.view; }
    QVariantMap modalProperties() const { return m_modal.properties; }
    QStringList trackedStates() const { return m_analytics.states; }
    // The named events logged so far, in order.
    Q_INVOKABLE QStringList loggedEvents() const { return m_analytics.named; }

    // A fresh store, with no trip chosen yet; without ends when `withEnds` is false. Its own first
    // search has run.
    Q_INVOKABLE void makeStore(bool withEnds) {
        m_source.requests.clear();
        m_chosen.clear();
        m_store = std::make_unique<JourneySearchStore>(
            withEnds ? place("a", -37.81, 144.96) : nullptr, withEnds ? place("b", -37.85, 144.99) : nullptr,
            std::nullopt, m_source, m_location, &m_scheduler, &m_clock);
        m_store->setSearchDestinationSources(&m_placeSearch, &m_location);
        m_store->onJourneyDetailItemSelected = [this](const std::shared_ptr<JourneyDetailItem>& item) {
            m_chosen.push_back(item);
            Q_EMIT chosenChanged();
        };
        Q_EMIT storeChanged();
    }
    Q_INVOKABLE void turn() { m_scheduler.runPending(); }
    Q_INVOKABLE QStringList filters() const {
        QStringList out;
        for (auto t : m_store->filters())
            out.append(toRaw(t));
        return out;
    }
    Q_INVOKABLE QStringList sent() const { return m_source.sent(); }
    // Answers the latest request of that transport value (and cycling profile) with trips
    // leaving at 08:00 + the given minutes and taking 30 minutes each.
    Q_INVOKABLE void answer(const QString& transportTypes, int sortType, const QVariantList& departMinutes) {
        const auto type = journeyTransportTypeFromRaw(transportTypes.section(u',', 0, 0))
                              .value_or(JourneyTransportType::unknown);
        std::vector<Journey> journeys;
        for (const QVariant& minute : departMinutes)
            journeys.push_back(journey(type, minute.toInt(), 30));
        m_source.last(transportTypes, SortType(sortType)).succeed(answerOf(std::move(journeys)));
        m_scheduler.runPending();
    }
    // Answers the latest public-transport request with one trip of 2.3 km: a 5-minute walk, then a
    // 25-minute bus ride.
    Q_INVOKABLE void answerWalkAndBus() {
        Journey j = journey(JourneyTransportType::publicTransport, 0, 30,
                            {leg(JourneyLegType::walk, 300), leg(JourneyLegType::bus, 1500)});
        j.distanceMeters = 2300;
        m_source.last(QStringLiteral("public_transport"), SortType::sortByFastest).succeed(answerOf({j}));
        m_scheduler.runPending();
    }
    // Answers the latest public-transport request with one trip per entry of `legCounts`, leaving
    // a minute apart, each of that many legs: walks of 4 minutes and bus rides of 6, in turn.
    Q_INVOKABLE void answerChains(const QVariantList& legCounts) {
        std::vector<Journey> journeys;
        for (qsizetype i = 0; i < legCounts.size(); ++i)
            journeys.push_back(
                journey(JourneyTransportType::publicTransport, int(i), 30, chainLegs(legCounts[i].toInt())));
        m_source.last(QStringLiteral("public_transport"), SortType::sortByFastest)
            .succeed(answerOf(std::move(journeys)));
        m_scheduler.runPending();
    }
    // A chosen public-transport trip of `legCount` legs, walks and bus rides in turn, for the
    // details card's chain.
    Q_INVOKABLE QVariant makeChainTrip(int legCount) {
        const JourneyListItem row(journey(JourneyTransportType::publicTransport, 0, 30, chainLegs(legCount)),
                                  {}, {});
        return QVariant::fromValue(std::make_shared<JourneyDetailItem>(row, place("Home", -37.81, 144.96),
                                                                       place("Work", -37.85, 144.99)));
    }
    Q_INVOKABLE void fail(const QString& transportTypes, int sortType, int status) {
        StatusCodeError error;
        error.statusCode = status;
        m_source.last(transportTypes, SortType(sortType)).fail(APIError::statusCodeError(error));
        m_scheduler.runPending();
    }
    // A chosen trip for the details card: a cycling one with directions, or a public-transport one.
    Q_INVOKABLE QVariant makeTrip(bool cycling) {
        Journey j;
        if (cycling) {
            j = journey(JourneyTransportType::cycle, 0, 80,
                        {leg(JourneyLegType::walk, 60), leg(JourneyLegType::cycle, 4740)});
            j.distanceMeters = 1000.4;
            j.ascent = 12;
            j.descent = 8;
            j.directions = std::vector<Direction>(4);
            (*j.directions.begin()).instruction = QStringLiteral("Start");
            j.directions[1].instruction = QStringLiteral("Turn left onto Main Street");
            j.directions[1].action = DirectionAction::left;
            j.directions[1].distanceForward = 250;
            j.directions[2].instruction = QStringLiteral("Turn right onto Park Road");
            j.directions[2].action = DirectionAction::right;
        } else {
            JourneyDeparture departure;
            departure.routeId = QStringLiteral("r1");
            departure.disruptionIds = {QStringLiteral("d1")};
            departure.departureDescription = QStringLiteral("To Flinders Street");
            departure.departureArea = QStringLiteral("Platform 2");
            JourneyLeg train = leg(JourneyLegType::train, 1500, departure);
            train.steps = {{QStringLiteral("Richmond"), {}},
                           {QStringLiteral("Parliament"), {}},
                           {QStringLiteral("Melbourne Central"), {}},
                           {QStringLiteral("Flinders Street"), {}}};
            j = journey(JourneyTransportType::publicTransport, 0, 40,
                        {leg(JourneyLegType::walk, 300), train});
        }
        const Route route{QStringLiteral("r1"), QStringLiteral("Sandringham"), QStringLiteral("#F178AF"),
                          false};
        const Disruption works{QStringLiteral("d1"), QStringLiteral("Buses replace trains"),
                               QStringLiteral("Works between Richmond and Flinders Street."), std::nullopt};
        JourneyListItem row(j, {route}, {works});
        if (cycling)
            row.routeConditions = {RouteCondition::fastest};
        auto item = std::make_shared<JourneyDetailItem>(row, place("Home", -37.81, 144.96),
                                                        place("Work", -37.85, 144.99));
        return QVariant::fromValue(item);
    }

Q_SIGNALS:
    void storeChanged();
    void chosenChanged();
    void modalChanged();

private:
    // Walks of 4 minutes and bus rides of 6, in turn.
    static std::vector<JourneyLeg> chainLegs(int count) {
        std::vector<JourneyLeg> legs;
        for (int l = 0; l < count; ++l)
            legs.push_back(l % 2 == 0 ? leg(JourneyLegType::walk, 240) : leg(JourneyLegType::bus, 360));
        return legs;
    }

    RecordingAnalytics m_analytics;
    AnalyticsUseCase* m_previousAnalytics = nullptr;
    rx::AnyCancellable m_modals;
    Modal m_modal;
    rx::VirtualScheduler m_scheduler;
    SilentConfigurationSource m_configurationSource;
    LaunchConfigurationStore m_configuration{m_configurationSource, QStringLiteral("1.0"),
                                             QStringLiteral("1"), m_scheduler};
    FakeClock m_clock{utc(7, 30, 10), &m_scheduler};
    ManualJourneySource m_source;
    ManualLocation m_location;
    NoPlaceSearch m_placeSearch;
    NoFavouritesBackend m_favouritesBackend;
    FavouriteManager m_favourites{m_favouritesBackend, m_favouritesBackend.stops(), m_scheduler};
    std::unique_ptr<JourneySearchStore> m_store;
    std::vector<std::shared_ptr<JourneyDetailItem>> m_chosen;
};

} // namespace orvel::test
