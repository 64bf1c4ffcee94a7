/*
 * Lets QML open a card, settle its backend requests one by one and move its clock. Opening a card
 * builds a new clock, backend and store together; the answer and fail calls then settle the newest
 * request of their kind and run the scheduler, so the result can be checked right afterwards. The
 * constructor swaps the app-wide defaults, launch configuration and analytics for its own members,
 * and the destructor undoes this before those members die. Call openCard() before answering,
 * failing or advancing, because these use the clock and backend it creates.
 */
#pragma once
// A stop card's stores on virtual time over a backend that answers when the test says, for the
// view tests and the screenshots: QML drives it through this singleton.

#include "StopsFixtures.h"

#include "RecordingAnalytics.h"
#include "app/backend/LaunchConfigurationDataSource.h"
#include "app/backend/LaunchConfigurationStore.h"
#include "app/common/AnalyticsManager.h"
#include "app/common/ModalPresenter.h"
#include "app/stops/PointOfInterestDetailsStore.h"
#include "app/stops/ScheduledDepartureListItem.h"
#include "app/stops/ScheduledDeparturesConfiguration.h"
#include "app/stops/ScheduledDeparturesStore.h"
#include "platform/foundation/UserDefaults.h"

#include <QObject>
#include <QPointer>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace orvel::test {

// The id matches the one openCard() asks for, and routes A, B and C match those in
// answerDepartures(), so chips and rows agree. The disruptions cover three shapes: an https link,
// a null link, and a null title with an ftp link.
inline const QByteArray& sampleStop() {
    static const QByteArray body =
        "{\"features\":[{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[144.96,-37."
        "81]},"
        "    \"properties\":{\"property-identifier\":\"point_of_interest\",\"id\":\"S1\",\"name\":\"Flinders "
        "Street Station\",\"type\":\"train_station\","
        "    \"point-of-interest-details\":{\"address\":\"Flinders St & Swanston St, Melbourne\","
        "      "
        "\"routes\":[{\"id\":\"A\",\"name\":\"Frankston\",\"color\":\"#028430\",\"nightService\":false},"
        "                "
        "{\"id\":\"B\",\"name\":\"Sandringham\",\"color\":\"#F178AF\",\"nightService\":false},"
        "                {\"id\":\"C\",\"name\":\"N4\",\"color\":\"#1C2F5E\",\"nightService\":true}],"
        "      \"disruptions\":[{\"id\":\"d1\",\"title\":\"Platform works\",\"description\":\"Platform 2 is "
        "closed for works until 4pm. Trains depart from platform 3.\",\"url\":\"https://example.org/works\"},"
        "                     {\"id\":\"d2\",\"title\":\"Lift out of service\",\"description\":\"The lift to "
        "platform 1 is out of service.\",\"url\":null},"
        "                     {\"id\":\"d3\",\"title\":null,\"description\":\"Expect delays of up to 10 "
        "minutes.\",\"url\":\"ftp://example.org/no\"}]}}}]}";
    return body;
}

// A launch configuration that never arrives: the map chrome the card shares asks for one.
class SilentConfigurationSource final : public LaunchConfigurationDataSource {
public:
    rx::AnyPublisher<LaunchConfiguration, AnyError> fetchLaunchConfiguration() override { return pending; }
    rx::PassthroughSubject<LaunchConfiguration, AnyError> pending;
};

class StopsTestSupport : public QObject {
    Q_OBJECT
    Q_PROPERTY(orvel::PointOfInterestDetailsStore* store READ store NOTIFY storeChanged)
    Q_PROPERTY(int departuresRequests READ departuresRequests NOTIFY changed)
    Q_PROPERTY(int timetableRequests READ timetableRequests NOTIFY changed)
    // Modal requests seen on the app's channel, and the analytics screens logged.
    Q_PROPERTY(int dismissCount READ dismissCount NOTIFY changed)
    Q_PROPERTY(int presentCount READ presentCount NOTIFY changed)
    Q_PROPERTY(QStringList loggedStates READ loggedStates NOTIFY changed)
    Q_PROPERTY(QStringList loggedEvents READ loggedEvents NOTIFY changed)

public:
    // The store is built from m_configurationSource and m_idle, so both must stay declared above
    // m_configurationStore: members are initialised in declaration order.
    StopsTestSupport()
        : m_configurationStore(m_configurationSource, QStringLiteral("1.0"), QStringLiteral("1"), m_idle) {
        UserDefaults::setSharedInstanceForTesting(&m_defaults);
        LaunchConfigurationStore::setSharedInstanceForTesting(&m_configurationStore);
        m_previousAnalytics = AnalyticsManager::setSharedInstanceForTesting(&m_analytics);
        // The count goes up before changed() is emitted, so a binding that reads it again gets the
        // new number.
        m_modalWatch = ModalPresenter::dismissModalPublisher().sink([this](const Unit&) {
            ++m_dismissCount;
            Q_EMIT changed();
        });
        m_presentWatch = ModalPresenter::presentModalPublisher().sink([this](const Modal& modal) {
            ++m_presentCount;
            m_lastModal = modal;
            Q_EMIT changed();
        });
    }
    ~StopsTestSupport() override {
        // The store goes first, while the shared instances it may use are still in place. The
        // shared pointers are then reset before the members they point at are destroyed.
        m_store.reset();
        AnalyticsManager::setSharedInstanceForTesting(m_previousAnalytics);
        LaunchConfigurationStore::setSharedInstanceForTesting(nullptr);
        UserDefaults::setSharedInstanceForTesting(nullptr);
    }

    int dismissCount() const { return m_dismissCount; }
    int presentCount() const { return m_presentCount; }
    QStringList loggedStates() const { return m_analytics.states; }
    QStringList loggedEvents() const { return m_analytics.named; }
    // The button label of the last named event ("" when it had none).
    Q_INVOKABLE QString lastEventLabel() const {
        if (m_analytics.events.empty() || !m_analytics.events.back().second)
            return QString();
        return m_analytics.events.back().second->value(AnalyticsConstants::buttonLabelParameter).toString();
    }
    // The properties of the last modal presented ("title", "subtitle", "disruptions").
    Q_INVOKABLE QVariantMap lastModalProperties() const { return m_lastModal.properties; }

    // A fresh card: the details and the first departures request wait for answers.
    Q_INVOKABLE void openCard() {
        // The old store was built over the old clock and backend, so it must be gone before the
        // next two lines replace them.
        m_store.reset();
        m_time = std::make_unique<VirtualTime>();
        m_backend = std::make_unique<ManualStopBackend>();
        // The one backend fills the three source slots, and each kind of request lands in its own
        // list there. The banner slot is null and the favourite lookup is empty, so the saved
        // state comes from the list followed below.
        StopDetailsServices services{*m_backend,         *m_backend,     *m_backend, &m_configuration,
                                     m_time->scheduler,  &m_time->clock, nullptr,    {},
                                     [] { return true; }};
        m_store = std::make_unique<PointOfInterestDetailsStore>(
            QStringLiteral("S1"), services, std::vector<Route>{}, std::vector<Route>{}, [] {});
        // Emptied before the new store follows it, so a favourite saved on the previous card is
        // not carried over.
        m_favourites = std::vector<PointOfInterest>{};
        m_store->followFavouriteStops(m_favourites.publisher());
        // Bindings get the new store before turn() runs the work it has queued, which includes
        // sending the first departures request.
        Q_EMIT storeChanged();
        turn();
    }
    Q_INVOKABLE void closeCard() {
        m_store.reset();
        Q_EMIT storeChanged();
    }
    // The traveller saves the card's stop as a favourite (with its first route) or removes it,
    // as the favourites editor or another screen would.
    Q_INVOKABLE void setStopFavourited(bool favourited) {
        std::vector<PointOfInterest> stops;
        if (favourited) {
            PointOfInterest saved;
            // Must equal the id of the open card, since the store picks its entry out of the list
            // by id.
            saved.id = QStringLiteral("S1");
            saved.isFavourite = true;
            saved.favouritedRoutes = {Route{"A", "Frankston", "#028430", false}};
            stops.push_back(saved);
        }
        // Assigning publishes the whole list, so an empty one means the stop was removed. The
        // store takes it up during turn().
        m_favourites = stops;
        turn();
    }
    Q_INVOKABLE void answerDetails() {
        m_backend->details.back().respond(sampleStop());
        turn();
    }
    Q_INVOKABLE void failDetails(int status) {
        m_backend->details.back().fail(statusError(status));
        turn();
    }
    // Departures leaving in the given seconds (one per entry), alternating the stop's routes; the
    // second is three minutes late, the third a minute early and has two disruptions. Departure i
    // runs towards directions[i] when that is given, else to "City Loop".
    Q_INVOKABLE void answerDepartures(const QVariantList& inSeconds, const QStringList& directions = {}) {
        ScheduledDepartures answer;
        answer.routes = {Route{"A", "Frankston", "#028430", false},
                         Route{"B", "Sandringham", "#F178AF", false}, Route{"C", "N4", "#1C2F5E", true}};
        answer.disruptions = {Disruption{"d1", QStringLiteral("Platform works"),
                                         QStringLiteral("Platform 2 is closed."),
                                         QUrl(QStringLiteral("https://example.org/works"))},
                              Disruption{"d2", std::nullopt, QStringLiteral("Expect delays."), std::nullopt}};
        const char* routes[] = {"A", "B", "C"};
        for (int i = 0; i < inSeconds.size(); ++i) {
            // The lateness is taken off the scheduled time, so the row still leaves at the given
            // second. With 60, 300, 600 the second is scheduled at 120 and runs 180 late, leaving
            // at 300; the third is scheduled at 660 and runs 60 early, leaving at 600.
            const qint64 late = i == 1 ? 180 : i == 2 ? -60 : 0;
            // The middle part of the id, S2, is the id answerTimetable() gives its third stop, so
            // the current stop can be found by id. Routes wrap round after three: departure 3 is
            // on A again.
            auto d = departure(QStringLiteral("run%1-S2-x").arg(i), QString::fromLatin1(routes[i % 3]),
                               inSeconds[i].toLongLong() - late, late,
                               i == 2 ? std::vector<QString>{"d1", "d2"} : std::vector<QString>{});
            d.departureArea = i % 2 ? QStringLiteral("Platform 2") : QStringLiteral("Platform 1");
            d.routeDescription = i < directions.size() ? directions[i] : QStringLiteral("City Loop");
            answer.departures.push_back(d);
        }
        m_backend->departures.back().respond(answer);
        turn();
    }
    Q_INVOKABLE void failDepartures(int status) {
        m_backend->departures.back().fail(statusError(status));
        turn();
    }
    Q_INVOKABLE void answerTimetable(int stops) {
        DepartureTimetable timetable;
        const QString names[] = {"Frankston", "Kananook",       "Seaford",   "Carrum",     "Bonbeach",
                                 "Chelsea",   "Edithvale",      "Aspendale", "Mordialloc", "Parkdale",
                                 "Mentone",   "Cheltenham",     "Highett",   "Moorabbin",  "Caulfield",
                                 "Richmond",  "Flinders Street"};
        // Stops are three minutes apart and the third falls 120 seconds after the start: stop 0 is
        // at -240, stop 2 at 120, stop 3 at 300. With fewer than three there is no S2, and the
        // current stop has to be found by time.
        for (int i = 0; i < stops; ++i)
            timetable.stops.push_back(
                DepartureStop{i == 2 ? QStringLiteral("S2") : QStringLiteral("T%1").arg(i),
                              names[i % 17],
                              Geometry{},
                              {startTime().addSecs((i - 2) * 180 + 120), testZone()}});
        // A timetable request exists only once a departure has been focused, so do that first.
        m_backend->timetables.back().respond(timetable);
        turn();
    }
    Q_INVOKABLE void advanceSeconds(int seconds) {
        // Work that falls due on the way runs too, such as a departures poll, so the request count
        // may have grown when changed() is emitted.
        m_time->scheduler.advanceBy(std::chrono::seconds(seconds));
        Q_EMIT changed();
    }
    Q_INVOKABLE void turn() {
        m_time->scheduler.runPending();
        Q_EMIT changed();
    }

    // m_store keeps ownership. The pointer is dead after closeCard() or the next openCard(), which
    // is why both emit storeChanged().
    PointOfInterestDetailsStore* store() const { return m_store.get(); }
    int departuresRequests() const { return m_backend ? static_cast<int>(m_backend->departures.size()) : 0; }
    int timetableRequests() const { return m_backend ? static_cast<int>(m_backend->timetables.size()) : 0; }

Q_SIGNALS:
    void storeChanged();
    void changed();

private:
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(QStringLiteral("defaults.json"))};
    // Nothing here runs this scheduler, so work the configuration store puts on it stays queued,
    // apart from the card's clock.
    rx::VirtualScheduler m_idle;
    SilentConfigurationSource m_configurationSource;
    LaunchConfigurationStore m_configurationStore;
    RecordingAnalytics m_analytics;
    AnalyticsUseCase* m_previousAnalytics = nullptr;
    rx::AnyCancellable m_modalWatch;
    rx::AnyCancellable m_presentWatch;
    int m_dismissCount = 0;
    int m_presentCount = 0;
    Modal m_lastModal;
    std::unique_ptr<VirtualTime> m_time;
    std::unique_ptr<ManualStopBackend> m_backend;
    FixedDeparturesConfiguration m_configuration;
    rx::Published<std::vector<PointOfInterest>> m_favourites;
    std::unique_ptr<PointOfInterestDetailsStore> m_store;
};

} // namespace orvel::test
