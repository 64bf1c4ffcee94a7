#pragma once
// The map screen's stores for the view tests: a real map store, card store and card view state on
// virtual time over hand-answered data sources, the shared user defaults, analytics and launch
// configuration replaced, and helpers that put a stop, a car park, a picked place or a trip on the
// screen the way the coordinator would.
#include "MapStoreFixtures.h"
#include "RecordingAnalytics.h"

#include "FakeIdentity.h"
#include "app/backend/DepartureTimetableDataSource.h"
#include "app/backend/JourneySearchDataSource.h"
#include "app/backend/POIParkingDetailsDataSource.h"
#include "app/backend/PointOfInterestDetailsDataSource.h"
#include "app/backend/ReachabilityService.h"
#include "app/backend/ScheduledDeparturesDataSource.h"
#include "app/backend/SearchDestinationDataSource.h"
#include "app/backend/UserStore.h"
#include "app/cards/CardPresentationStateCoordinator.h"
#include "app/cards/CardPresentationStore.h"
#include "app/cards/CardPresentationViewState.h"
#include "app/cards/MapPresentationActions.h"
#include "app/common/AnalyticsManager.h"
#include "app/common/AnalyticsUseCase.h"
#include "app/common/ModalPresenter.h"
#include "app/common/OrvelConstants.h"
#include "app/guidance/GuidanceSettings.h"
#include "app/kit/KeyboardNotifications.h"
#include "app/kit/KeyboardObserver.h"
#include "app/kit/OrvelBannerStore.h"
#include "app/map/MapChromeHost.h"
#include "app/model/LocationSearchResult.h"
#include "app/model/POIParkingAnnotation.h"
#include "app/model/PointAnnotations.h"
#include "app/parking/POIParkingDetailsStore.h"
#include "app/planner/JourneyDetailItem.h"
#include "app/planner/JourneySearchStore.h"
#include "app/search/SearchDestinationListItem.h"
#include "app/search/SearchDestinationStore.h"
#include "app/shell/TestDriver.h"
#include "app/stops/PointOfInterestDetailsStore.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/NetworkPathSource.h"
#include "platform/net/Reachability.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/MainLoopScheduler.h"

#include <QGuiApplication>
#include <QImage>
#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

namespace orvel::test {

class SilentStopDetails final : public PointOfInterestDetailsDataSource,
                                public ScheduledDeparturesDataSource,
                                public DepartureTimetableDataSource {
public:
    rx::AnyPublisher<QByteArray, AnyError> fetchPointOfInterestDetails(const QString&) override {
        return pending;
    }
    rx::AnyPublisher<ScheduledDepartures, AnyError>
    fetchScheduledDepartures(const QString&, const QStringList&, qint64) override {
        return departures;
    }
    rx::AnyPublisher<DepartureTimetable, AnyError> fetchDepartureTimetable(const QString&) override {
        return timetables;
    }
    rx::PassthroughSubject<QByteArray, AnyError> pending;
    rx::PassthroughSubject<ScheduledDepartures, AnyError> departures;
    rx::PassthroughSubject<DepartureTimetable, AnyError> timetables;
};

class SilentParkingDetails final : public POIParkingDetailsDataSource {
public:
    rx::AnyPublisher<QByteArray, AnyError> fetchPOIParkingDetails(const QString&, const QString&,
                                                                  const std::optional<QString>&,
                                                                  const std::optional<QString>&,
                                                                  std::optional<double>,
                                                                  std::optional<double>) override {
        return pending;
    }
    rx::PassthroughSubject<QByteArray, AnyError> pending;
};

class SilentJourneys final : public JourneySearchDataSource {
public:
    rx::AnyPublisher<JourneyRoutes, AnyError> searchJourneyPlanner(const Coordinate&, const Coordinate&,
                                                                   const QString&,
                                                                   const std::optional<QDateTime>&,
                                                                   const std::optional<QDateTime>&,
                                                                   SortType) override {
        return pending;
    }
    rx::PassthroughSubject<JourneyRoutes, AnyError> pending;
};

class SilentSearches final : public SearchDestinationDataSource {
public:
    rx::AnyPublisher<QByteArray, AnyError> searchDestinationsData(const QString&,
                                                                  const std::optional<Coordinate>&) override {
        return pending;
    }
    rx::PassthroughSubject<QByteArray, AnyError> pending;
};

class MapScreenTestSupport : public QObject {
    Q_OBJECT
    Q_PROPERTY(orvel::CardPresentationStore* cardStore READ cardStore CONSTANT)
    Q_PROPERTY(orvel::CardPresentationViewState* viewState READ viewState CONSTANT)
    Q_PROPERTY(orvel::MapStore* mapStore READ mapStore CONSTANT)
    // The screen's real coordinator and actions, as the app hands them to the screen.
    Q_PROPERTY(orvel::CardPresentationStateCoordinator* coordinator READ coordinator CONSTANT)
    Q_PROPERTY(orvel::MapPresentationActions* actions READ actions CONSTANT)
    Q_PROPERTY(int legendsPresented MEMBER m_legendsPresented NOTIFY countsChanged)
    Q_PROPERTY(QString lastLegend MEMBER m_lastLegend NOTIFY countsChanged)
    Q_PROPERTY(int legendsDismissed MEMBER m_legendsDismissed NOTIFY countsChanged)

public:
    MapScreenTestSupport()
        : m_lateConfiguration(m_lateSource, QStringLiteral("1.0"), QStringLiteral("1"), m_world.scheduler) {
        UserDefaults::setSharedInstanceForTesting(&m_world.defaults);
        AnalyticsManager::setSharedInstanceForTesting(&m_analytics);
        LaunchConfigurationStore::setSharedInstanceForTesting(&m_lateConfiguration);
        // The session the settings menu reads and signs out of: the screen's own, on the
        // stand-in identity service, as the app's session is on the app's.
        UserStore::setSharedInstanceForTesting(&m_userStore);
        m_cardStore = std::make_unique<CardPresentationStore>(*m_world.store, m_world.location,
                                                              m_world.defaults, m_identity);
        m_viewState = std::make_unique<CardPresentationViewState>(m_world.scheduler);
        m_coordinator = std::make_unique<CardPresentationStateCoordinator>(
            *m_cardStore, *m_viewState,
            CardCoordinatorServices{
                m_world.scheduler, m_banner, m_userStore, m_world.favourites, m_notifications,
                StopDataSources{m_stopDetails, m_stopDetails, m_stopDetails}, m_parkingDetails, m_searches,
                m_journeys, m_world.location, [this](const Coordinate&) { return m_placeLookups; },
                [] { return std::shared_ptr<MapStore>(); }});
        m_actions = std::make_unique<MapPresentationActions>(
            *m_cardStore, *m_viewState, *m_coordinator,
            MapPresentationActions::Services{m_world.scheduler, m_userStore, m_world.favourites,
                                             m_world.location, [] { return 30.0; }, false});
        ModalPresenter::presentModalPublisher()
            .sink([this](const Modal& modal) {
                ++m_legendsPresented;
                m_lastLegend = modal.view.fileName();
                Q_EMIT countsChanged();
            })
            .store(m_cancellables);
        ModalPresenter::dismissModalPublisher()
            .sink([this](Unit) {
                ++m_legendsDismissed;
                Q_EMIT countsChanged();
            })
            .store(m_cancellables);
    }
    ~MapScreenTestSupport() override {
        GuidanceSettings::installDefault({});
        m_actions.reset();
        m_coordinator.reset();
        UserStore::setSharedInstanceForTesting(nullptr);
        LaunchConfigurationStore::setSharedInstanceForTesting(nullptr);
        AnalyticsManager::setSharedInstanceForTesting(nullptr);
        UserDefaults::setSharedInstanceForTesting(nullptr);
    }

    CardPresentationStore* cardStore() { return m_cardStore.get(); }
    CardPresentationViewState* viewState() { return m_viewState.get(); }
    MapStore* mapStore() { return m_world.store.get(); }
    CardPresentationStateCoordinator* coordinator() { return m_coordinator.get(); }
    MapPresentationActions* actions() { return m_actions.get(); }

    // The card layers above the dashboard come a moment after the screen, and a card found while
    // they are being made may not have its bindings yet: tests wait for them before reaching in.
    Q_INVOKABLE bool cardLayersIn(QObject* screen) const {
        auto* loader = screen ? screen->findChild<QObject*>(QStringLiteral("cardLayers")) : nullptr;
        return loader && loader->property("item").value<QObject*>() != nullptr;
    }

    // No card stores, no selection on the map.
    Q_INVOKABLE void clearCards() {
        m_cardStore->pointOfInterestDetailsStore = nullptr;
        m_cardStore->pOIParkingDetailsStore = nullptr;
        m_cardStore->selectedSearchResult = nullptr;
        m_cardStore->journeySearchStore = nullptr;
        m_cardStore->journeyDetailsItem = nullptr;
        m_world.store->selectedAnnotation = nullptr;
        m_world.store->selectedParkingAnnotation = nullptr;
    }
    // A stop card's store, with its stop selected on the map unless `selected` is false.
    Q_INVOKABLE void showStop(bool selected) {
        m_cardStore->pointOfInterestDetailsStore = std::make_shared<PointOfInterestDetailsStore>(
            QStringLiteral("stop-1"), StopDataSources{m_stopDetails, m_stopDetails, m_stopDetails},
            m_world.scheduler, std::vector<Route>{}, std::vector<Route>{}, [] {});
        m_world.store->selectedAnnotation =
            selected ? std::make_shared<PointOfInterestAnnotation>(PointOfInterestType::bus_stop,
                                                                   QStringLiteral("stop-1"))
                     : nullptr;
        m_viewState->pointOfInterestDetailsCardPresented = true;
    }
    // The open stop card's details arrive: a bus stop with no routes.
    Q_INVOKABLE void answerStop() {
        m_stopDetails.pending.send(QByteArrayLiteral(
            R"({"features":[{"type":"Feature","geometry":{"type":"Point","coordinates":[144.96,-37.81]},)"
            R"("properties":{"property-identifier":"point_of_interest","id":"stop-1","name":"Swanston St",)"
            R"("type":"bus_stop","point-of-interest-details":{"address":"Swanston St, Melbourne","routes":[],)"
            R"("disruptions":[]}}}]})"));
        m_world.scheduler.runPending();
    }
    // The traveller's saved stops, by id, as a loaded favourites document leaves them.
    Q_INVOKABLE void setFavouriteStops(const QStringList& ids) {
        std::vector<PointOfInterest> stops;
        for (const QString& id : ids)
            stops.push_back(PointOfInterest{.id = id});
        m_world.favourites.favouritePOIItems = std::move(stops);
    }
    // The traveller's saved places, by name, each of type other at a place of its own.
    Q_INVOKABLE void setFavouritePlaces(const QStringList& names) {
        std::vector<FavouriteItem> places;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const double latitude = -37.8 - 0.01 * static_cast<double>(i);
            const double longitude = 144.96;
            places.emplace_back(coordinateId(latitude, longitude), names[i], names[i],
                                QStringLiteral("%1 Example Street").arg(i + 1), latitude, longitude,
                                FavouriteType::other, Geometry::fromPosition(latitude, longitude));
        }
        m_world.favourites.favouriteItems = std::move(places);
    }
    Q_INVOKABLE void showParking(bool selected) {
        m_cardStore->pOIParkingDetailsStore = std::make_shared<POIParkingDetailsStore>(
            QStringLiteral("park-1"), POIParkingType::off_street, m_world.parkingTime, m_parkingDetails,
            m_world.location, m_world.scheduler, nullptr);
        m_world.store->selectedParkingAnnotation =
            selected
                ? std::make_shared<POIParkingAnnotation>(POIParkingType::off_street, QStringLiteral("park-1"))
                : nullptr;
        m_viewState->pOIParkingDetailsCardPresented = true;
    }
    // A picked place, as the search hands it over.
    Q_INVOKABLE void pickPlace(const QString& name) { pickPlaceAt(name, QStringLiteral("1 Example Street")); }
    // A picked place with the given address; undefined or null is a place without one.
    Q_INVOKABLE void pickPlaceAt(const QString& name, const QVariant& address) {
        std::optional<QString> text;
        if (address.isValid() && !address.isNull())
            text = address.toString();
        m_cardStore->selectedSearchResult = std::make_shared<DestinationResult>(
            QStringLiteral("place-1"), Geometry{}, name, std::move(text), std::nullopt);
    }
    // A dropped pin whose address is still being looked up.
    Q_INVOKABLE void dropLoadingPin() {
        m_cardStore->selectedSearchResult = std::make_shared<DestinationResult>(
            QString(), Geometry::fromPosition(-37.81, 144.96), QString(), QString(), QString());
    }
    // The open search's answer: `count` places.
    Q_INVOKABLE void answerSearch(int count) { answer(*m_cardStore->searchDestinationStore.get(), count); }
    // The same for the planner's place search.
    Q_INVOKABLE void answerPlannerSearch(int count) {
        answer(m_cardStore->journeySearchStore.get()->searchDestinationStore(), count);
    }
    Q_INVOKABLE void showTrip() {
        m_cardStore->journeyDetailsItem = std::make_shared<JourneyDetailItem>();
        m_viewState->journeyDetailsCardPresented = true;
    }
    // The planner opened between two places and a cycling trip of it chosen, through the
    // coordinator as the planner's trip rows do it.
    Q_INVOKABLE void planCyclingTrip() {
        auto from = std::make_shared<DestinationResult>(QStringLiteral("from"),
                                                        Geometry::fromPosition(-37.81, 144.96),
                                                        QStringLiteral("Pier"), std::nullopt, std::nullopt);
        auto to =
            std::make_shared<DestinationResult>(QStringLiteral("to"), Geometry::fromPosition(-37.80, 144.97),
                                                QStringLiteral("Park"), std::nullopt, std::nullopt);
        m_viewState->presentJourneySearchView.send(JourneySearchRequest{from, to});
        m_world.scheduler.runPending();
        auto trip = std::make_shared<JourneyDetailItem>();
        trip->isOnlyCycleJourney = true;
        trip->fromDestination = from;
        trip->toDestination = to;
        m_viewState->presentJourneyDetailsCard.send(trip);
        m_world.scheduler.runPending();
    }
    // The traveller's position becomes known (or unknown again).
    Q_INVOKABLE void setUserLocation(bool known) {
        m_world.location.location.send(known ? std::optional(Coordinate{-37.81, 144.96}) : std::nullopt);
        m_world.scheduler.runPending();
    }
    Q_INVOKABLE void makeJourneySearch() {
        m_cardStore->journeySearchStore = std::make_shared<JourneySearchStore>(nullptr, nullptr, std::nullopt,
                                                                               m_journeys, m_world.location);
        m_cardStore->journeySearchStore.get()->setSearchDestinationSources(&m_searches, &m_world.location);
    }
    Q_INVOKABLE void setParkingLegendFlag(int value) {
        OrvelUserDefaults::setIsShownParkingLegend(m_world.defaults, value);
    }
    Q_INVOKABLE int showPulseFlag() const {
        return static_cast<int>(OrvelUserDefaults::showPulse(m_world.defaults));
    }
    // The launch configuration arrives, with the parking feature or without, and with the
    // favourites feature when `favourites` is true. One delivered earlier is fetched again.
    Q_INVOKABLE void deliverConfiguration(bool parking, bool favourites = false) {
        if (m_lateConfiguration.hasCompleted.get())
            m_lateConfiguration.retryFetch();
        LaunchConfiguration loaded;
        loaded.ios.minVersion = QStringLiteral("1.0");
        if (parking || favourites)
            loaded.features.emplace();
        if (parking)
            loaded.features->parking.emplace();
        if (favourites)
            loaded.features->favourites.emplace();
        m_lateSource.pending.send(loaded);
        m_lateSource.pending.complete(rx::Completion<AnyError>::finished());
        m_world.scheduler.runPending();
    }
    Q_INVOKABLE void runPending() { m_world.scheduler.runPending(); }
    // The identity service reports a signed-in traveller with every detail, or nobody.
    Q_INVOKABLE void setSignedIn(bool signedIn) {
        m_identity.report(signedIn ? std::optional(userWithDetails()) : std::nullopt);
        m_world.scheduler.runPending();
    }
    // An observer of the platform's on-screen keyboard, told once the keyboard has shown, as the
    // root container makes the map screen's.
    Q_INVOKABLE orvel::kit::KeyboardObserver* keyboardObserver() {
        if (!m_keyboardObserver) {
            m_keyboardNotifications = std::make_unique<kit::KeyboardNotifications>(m_keyboardCenter);
            m_keyboardObserver = std::make_unique<kit::KeyboardObserver>(false, m_keyboardCenter,
                                                                         rx::MainLoopScheduler::shared());
            QQmlEngine::setObjectOwnership(m_keyboardObserver.get(), QQmlEngine::CppOwnership);
        }
        return m_keyboardObserver.get();
    }
    // How many of the on-screen keyboard's letter keys show their glyph in the window's picture as
    // the screenshots take it (the keyboard drawn over the part of `item`'s window it covers): the
    // letter's box in the picture is the keyboard's own, as its window draws it, and holds pixels
    // of another colour than its key's background.
    Q_INVOKABLE int keyboardGlyphsSeenOver(QQuickItem* item) const {
        QQuickWindow* window = item ? item->window() : nullptr;
        if (!window)
            return 0;
        const QImage seen = grabAsSeen(*window).convertToFormat(QImage::Format_RGB32);
        const qreal ratio = qreal(seen.width()) / window->width();
        int glyphs = 0;
        for (QQuickWindow* keyboard : onScreenKeyboards()) {
            const QImage own = keyboard->grabWindow().convertToFormat(QImage::Format_RGB32);
            const qreal ownRatio = qreal(own.width()) / keyboard->width();
            const QPointF offset = keyboard->mapToGlobal(QPointF(0, 0)) - window->mapToGlobal(QPointF(0, 0));
            for (const QQuickItem* key : keyboard->contentItem()->findChildren<QQuickItem*>()) {
                const QString text = key->property("text").toString();
                if (!key->isVisible() || !key->inherits("QQuickText") || text.size() != 1 ||
                    !text[0].isLetter())
                    continue;
                const QRectF onKeyboard = key->mapRectToScene(QRectF(0, 0, key->width(), key->height()));
                const QRectF inWindow = onKeyboard.translated(offset);
                const QRect box = QRectF(inWindow.topLeft() * ratio, inWindow.size() * ratio)
                                      .toAlignedRect()
                                      .intersected(seen.rect());
                if (box.width() < 4 || box.height() < 4)
                    continue;
                const int background = qGray(seen.pixel(box.topLeft()));
                int ink = 0;
                int asDrawn = 0;
                for (int y = box.top(); y <= box.bottom(); ++y) {
                    for (int x = box.left(); x <= box.right(); ++x) {
                        const int gray = qGray(seen.pixel(x, y));
                        ink += qAbs(gray - background) > 64;
                        const QPoint there = ((QPointF(x, y) / ratio - offset) * ownRatio).toPoint();
                        asDrawn += own.rect().contains(there) && qAbs(qGray(own.pixel(there)) - gray) < 48;
                    }
                }
                glyphs += ink >= 4 && asDrawn >= box.width() * box.height() * 9 / 10;
            }
        }
        return glyphs;
    }
    // Types `text` on the on-screen keyboard as a person does: a click on the key of each letter
    // (either case: the keyboard chooses it) and on the space bar. False when a key is not shown.
    Q_INVOKABLE bool typeOnKeyboard(const QString& text) const {
        for (const QChar letter : text) {
            QQuickItem* pressed = nullptr;
            for (QQuickWindow* keyboard : onScreenKeyboards()) {
                for (QQuickItem* key : keyboard->contentItem()->findChildren<QQuickItem*>()) {
                    const QVariant code = key->property("key");
                    if (!key->isVisible() || !key->isEnabled() || !code.isValid() || key->width() <= 0)
                        continue;
                    const bool match =
                        letter == u' '
                            ? code.toInt() == Qt::Key_Space
                            : key->property("text").toString().compare(letter, Qt::CaseInsensitive) == 0;
                    if (match) {
                        QTest::mouseClick(
                            keyboard, Qt::LeftButton, {},
                            key->mapToScene(QPointF(key->width(), key->height()) / 2).toPoint());
                        pressed = key;
                        break;
                    }
                }
                if (pressed)
                    break;
            }
            if (!pressed)
                return false;
        }
        return true;
    }
    // The feedback's reasons, the last one taking a comment, for feedback stores made from now on.
    Q_INVOKABLE void offerFeedbackReasons() {
        GuidanceSettings::installDefault([] {
            LaunchConfiguration::TurnByTurn turnByTurn;
            turnByTurn.feedback = LaunchConfiguration::TBTFeedBack{
                {{QStringLiteral("ROUTE"), QStringLiteral("The route was wrong")},
                 {QStringLiteral("OTHER"), QStringLiteral("Something else")}}};
            return GuidanceSettingsSource{turnByTurn, std::nullopt, 14.0};
        });
    }

Q_SIGNALS:
    void countsChanged();

private:
    // The on-screen keyboard's windows that show: they take no focus of their own.
    static QList<QQuickWindow*> onScreenKeyboards() {
        QList<QQuickWindow*> found;
        for (QWindow* other : QGuiApplication::topLevelWindows()) {
            auto* keyboard = qobject_cast<QQuickWindow*>(other);
            if (keyboard && keyboard->isVisible() && keyboard->width() > 0 &&
                keyboard->flags().testFlag(Qt::WindowDoesNotAcceptFocus))
                found.push_back(keyboard);
        }
        return found;
    }
    // Answers a search with `count` places.
    void answer(SearchDestinationStore& store, int count) {
        std::vector<std::shared_ptr<SearchDestinationListItem>> items;
        for (int i = 0; i < count; ++i)
            items.push_back(std::make_shared<SearchDestinationListItem>(
                DestinationResult(QStringLiteral("place-%1").arg(i), Geometry{},
                                  QStringLiteral("Place %1").arg(i),
                                  QStringLiteral("%1 Example Street").arg(i + 1), std::nullopt),
                std::nullopt));
        store.hasPerformedSearch = true;
        store.searchResults = std::move(items);
        m_world.scheduler.runPending();
    }

    MapStoreWorld m_world;
    ManualConfigurationSource m_lateSource;
    LaunchConfigurationStore m_lateConfiguration;
    RecordingAnalytics m_analytics;
    FakeIdentity m_identity{m_world.scheduler};
    SilentStopDetails m_stopDetails;
    SilentParkingDetails m_parkingDetails;
    SilentJourneys m_journeys;
    SilentSearches m_searches;
    rx::PassthroughSubject<QByteArray, AnyError> m_placeLookups;
    NotificationCenter m_notifications;
    UserStore m_userStore{m_identity, m_world.defaults, m_world.scheduler, m_notifications};
    net::Reachability m_reachability{std::make_unique<net::ManualNetworkPathSource>()};
    ReachabilityService m_reachabilityService{m_reachability};
    OrvelBannerStore m_banner{m_reachabilityService, m_world.scheduler};
    std::unique_ptr<CardPresentationStore> m_cardStore;
    std::unique_ptr<CardPresentationViewState> m_viewState;
    std::unique_ptr<CardPresentationStateCoordinator> m_coordinator;
    std::unique_ptr<MapPresentationActions> m_actions;
    NotificationCenter m_keyboardCenter;
    std::unique_ptr<kit::KeyboardNotifications> m_keyboardNotifications;
    std::unique_ptr<kit::KeyboardObserver> m_keyboardObserver;
    rx::CancellableSet m_cancellables;
    int m_legendsPresented = 0;
    int m_legendsDismissed = 0;
    QString m_lastLegend;
};

} // namespace orvel::test
