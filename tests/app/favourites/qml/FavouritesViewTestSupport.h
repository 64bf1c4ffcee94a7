#pragma once
// What the favourite views' tests work on: a favourites manager over a hand-answered backend on
// virtual time, already loaded with a home, and favourite cards opened on it.
#include "app/backend/LaunchConfigurationDataSource.h"
#include "app/backend/LaunchConfigurationStore.h"
#include "app/common/Bundle.h"
#include "app/favourites/EditFavouriteController.h"
#include "app/favourites/LimitedTextModel.h"
#include "app/search/PlaceCardController.h"
#include "app/stops/PointOfInterestDetailsStore.h"
#include "app/stops/ScheduledDeparturesConfiguration.h"
#include "favourites/FavouritesFixtures.h"
#include "platform/foundation/Clock.h"
#include "platform/reactive/PassthroughSubject.h"

#include <QObject>
#include <QQmlEngine>

#include <memory>
#include <vector>

namespace orvel::test {

// A launch configuration that never arrives.
class PendingConfigurationSource final : public LaunchConfigurationDataSource {
public:
    rx::AnyPublisher<LaunchConfiguration, AnyError> fetchLaunchConfiguration() override { return pending; }
    rx::PassthroughSubject<LaunchConfiguration, AnyError> pending;
};

class FavouritesViewTestSupport : public QObject {
    Q_OBJECT
    Q_PROPERTY(int uploads READ uploads NOTIFY changed)
    Q_PROPERTY(QStringList outcomes READ outcomes NOTIFY changed)

public:
    FavouritesViewTestSupport()
        : m_configuration(m_configurationSource, QStringLiteral("1.0"), QStringLiteral("1"),
                          m_world.scheduler) {
        // The map chrome reads the launch configuration; this one never arrives.
        LaunchConfigurationStore::setSharedInstanceForTesting(&m_configuration);
        // Now: the departure rows count down against the time of day.
        m_world.clock.set(QDateTime::currentDateTimeUtc());
        // Handed to the views, never theirs to delete.
        QQmlEngine::setObjectOwnership(&m_world.manager, QQmlEngine::CppOwnership);
        m_world.load(R"([{"label":"Home","type":"home","order":1,"address":"1 Main St",
                          "coordinate":{"latitude":-37.8,"longitude":144.9}}])");
    }

    // The cards go before the favourites they work on.
    ~FavouritesViewTestSupport() override {
        qDeleteAll(findChildren<EditFavouriteController*>());
        m_stopCards.clear();
        // The stop stores go before the clock they read.
        m_world.manager.clearFavourites();
        LaunchConfigurationStore::setSharedInstanceForTesting(nullptr);
        Bundle::setMainForTesting(nullptr);
    }

    int uploads() const { return int(m_world.backend.uploads.size()); }
    QStringList outcomes() const { return m_outcomes; }

    // A card for a new place picked from search.
    Q_INVOKABLE orvel::EditFavouriteController* openPlace(const QString& name) {
        EditFavouriteController::Target target;
        target.pinItem = std::make_shared<const DestinationResult>(
            QStringLiteral("p1"), Geometry::fromPosition(-37.81, 144.96), name, QStringLiteral("7 Queen St"),
            QString());
        return open(std::move(target));
    }
    // No favourites at all: a new place is offered every type.
    Q_INVOKABLE void clearFavourites() {
        m_world.load("[]");
        m_world.scheduler.runUntilIdle();
    }
    // A card for a new stop with three routes.
    Q_INVOKABLE orvel::EditFavouriteController* openStop() {
        PointOfInterest stop;
        stop.id = QStringLiteral("s1");
        stop.name = QStringLiteral("Queen St");
        stop.type = PointOfInterestType::tram_stop;
        stop.routes = {Route{QStringLiteral("r1"), QStringLiteral("19"), QStringLiteral("#336699"), false},
                       Route{QStringLiteral("r2"), QStringLiteral("57"), QStringLiteral("#993366"), false},
                       Route{QStringLiteral("r3"), QStringLiteral("59"), QStringLiteral("#669933"), false}};
        EditFavouriteController::Target target;
        target.isPublicTransport = true;
        target.pointOfInterest = stop;
        return open(std::move(target));
    }

    Q_INVOKABLE orvel::FavouriteManager* manager() { return &m_world.manager; }

    // The favourites become one stop, "Queen St" with route 19, whose next departure is due in
    // `minutes`, `lateMinutes` behind its timetable (negative: early).
    Q_INVOKABLE void favouriteStopWithDeparture(int minutes, int lateMinutes) {
        m_world.load(R"([{"label":"Tram","type":"public-transport","order":1,"stopId":"s9","routes":[]}])");
        m_world.backend.details[QStringLiteral("s9")].send(
            testing::stopDetails(QStringLiteral("s9"), QStringLiteral("Queen St"), {QStringLiteral("19")}));
        m_world.scheduler.runUntilIdle();
        ScheduledDepartures answer;
        answer.routes = {Route{QStringLiteral("19"), QStringLiteral("19"), QStringLiteral("#336699"), false}};
        ScheduledDeparture departure;
        departure.routeId = QStringLiteral("19");
        departure.departureId = QStringLiteral("d0");
        // The countdown runs from the answer's seconds to go; the times are the row's clock texts.
        departure.departingInSec = 60 * minutes + 30;
        const QDateTime due = m_world.clock.now().addSecs(departure.departingInSec);
        departure.estimatedDepartureTime = DateTimeZone{due, QTimeZone::utc()};
        departure.scheduledDepartureTime = DateTimeZone{due.addSecs(-60 * lateMinutes), QTimeZone::utc()};
        answer.departures.push_back(departure);
        m_world.backend.departures.send(answer);
        // Not runUntilIdle: the countdown schedules its next tick for ever, and running those
        // would move the clock on until the departure had gone.
        m_world.scheduler.runPending();
        Q_EMIT changed();
    }
    // A stop card's store for stop "s1", loaded, on a build that offers favourites.
    Q_INVOKABLE orvel::PointOfInterestDetailsStore* openStopCard() {
        StopDetailsServices services{m_world.backend,    m_world.backend, m_world.backend, nullptr,
                                     m_world.scheduler,  nullptr,         nullptr,         {},
                                     [] { return true; }};
        m_stopCards.push_back(std::make_unique<PointOfInterestDetailsStore>(
            QStringLiteral("s1"), services, std::vector<Route>{}, std::vector<Route>{}, [] {}));
        PointOfInterestDetailsStore* store = m_stopCards.back().get();
        QQmlEngine::setObjectOwnership(store, QQmlEngine::CppOwnership);
        m_world.scheduler.runUntilIdle();
        m_world.backend.details[QStringLiteral("s1")].send(
            testing::stopDetails(QStringLiteral("s1"), QStringLiteral("Queen St"), {QStringLiteral("r1")}));
        m_world.scheduler.runUntilIdle();
        return store;
    }
    // Stars stop "s1" through the favourites; its upload waits for an answer.
    Q_INVOKABLE void starStop() {
        PointOfInterest stop;
        stop.id = QStringLiteral("s1");
        stop.name = QStringLiteral("Queen St");
        m_world.manager.adddFavouritePOIItem(stop);
        m_world.scheduler.runUntilIdle();
        Q_EMIT changed();
    }
    // Shows the place "Queen Market" on a place card of a build whose cards offer favourites.
    Q_INVOKABLE void showPlace(orvel::PlaceCardController* card) {
        Bundle::setMainForTesting(std::make_shared<Bundle>(QJsonObject{{"APP_FLAVOUR", "zelvi"}}));
        LaunchConfiguration document;
        document.ios.minVersion = QStringLiteral("1.0");
        document.features = LaunchConfiguration::Feature{};
        document.features->favourites = LaunchConfiguration::FavouriteFeature{};
        m_configurationSource.pending.send(document);
        m_world.scheduler.runUntilIdle();
        card->setPlace(queenMarket());
    }
    // Stars "Queen Market" as a place of the "other" type; its upload waits for an answer.
    Q_INVOKABLE void starPlace() {
        m_world.manager.addFavouriteItem(FavouriteItem::draftItem(*queenMarket(), FavouriteType::other));
        m_world.scheduler.runUntilIdle();
        Q_EMIT changed();
    }
    Q_INVOKABLE void failUpload() {
        m_world.backend.failSave();
        m_world.scheduler.runUntilIdle();
    }
    Q_INVOKABLE void answerUpload() {
        m_world.backend.answerSave();
        m_world.scheduler.runUntilIdle();
    }
    Q_INVOKABLE void settle() {
        m_world.scheduler.runUntilIdle();
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    EditFavouriteController* open(EditFavouriteController::Target target) {
        EditFavouriteController::Actions actions;
        actions.back = [this] { record(QStringLiteral("back")); };
        actions.selectFavouriteItem = [this](const EditFavouriteController::EditedItem&) {
            record(QStringLiteral("select"));
        };
        actions.deleteFavouriteItem = [this](const EditFavouriteController::EditedItem&) {
            record(QStringLiteral("delete"));
        };
        auto* card = new EditFavouriteController(m_world.manager, m_nickname, std::move(target),
                                                 std::move(actions), this);
        return card;
    }
    // A search result whose id is the one its favourite takes (the place's coordinates).
    static std::shared_ptr<const DestinationResult> queenMarket() {
        const Geometry at = Geometry::fromPosition(-37.81, 144.96);
        const DestinationResult found(QString(), at, QStringLiteral("Queen Market"),
                                      QStringLiteral("7 Queen St"), QString());
        return std::make_shared<const DestinationResult>(
            FavouriteItem::draftItem(found, FavouriteType::other).id(), at, found.name(), found.address(),
            QString());
    }
    void record(const QString& outcome) {
        m_outcomes.append(outcome);
        Q_EMIT changed();
    }

    testing::FavouritesWorld m_world;
    PendingConfigurationSource m_configurationSource;
    LaunchConfigurationStore m_configuration;
    LimitedTextModel m_nickname{25, m_world.scheduler};
    QStringList m_outcomes;
    std::vector<std::unique_ptr<PointOfInterestDetailsStore>> m_stopCards;
};

} // namespace orvel::test
