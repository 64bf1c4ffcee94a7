/*
 * Lets a guided trip run on virtual time against fakes that record what guidance asks of them.
 * GuidanceWorld owns the fakes, passes them to a TurnByTurnNavigationStore in start and connects
 * an OrvelTbTNavigationController to that store and the map. A test then feeds positions with move
 * and reads the recorded camera moves, spoken texts, requests, arrivals and location batches.
 * straightTrip and journeyOf supply trips with simple geometry, and offset places points a known
 * distance away, so expected distances can be worked out by hand.
 */
#pragma once

#include "AcceptingIdentity.h"
#include "app/backend/IdentityProviding.h"
#include "app/backend/JourneySearchDataSource.h"
#include "app/backend/TBTFeedbackDataSource.h"
#include "app/backend/UserStore.h"
#include "app/common/UserLocationDataSource.h"
#include "app/model/LocationSearchResult.h"
#include "guidance/GuidanceMapSurface.h"
#include "guidance/OrvelTbTNavigationController.h"
#include "guidance/TurnByTurnNavigationStore.h"
#include "planner/JourneyDetailItem.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/GeoCoordinate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Polyline.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/reactive/CurrentValueSubject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Sources.h"
#include "platform/reactive/VirtualScheduler.h"
#include "platform/speech/RecordingSpeechSynthesizer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cmath>
#include <deque>
#include <memory>
#include <vector>

namespace orvel::testing {

using namespace std::chrono_literals;

// Where the test trips start.
inline const Coordinate kStart{-37.8, 144.96, 10, 5};

// Metres north and east of a point, on the ellipsoid closely enough for step geometry.
inline Coordinate offset(const Coordinate& from, double northMeters, double eastMeters) {
    // A degree of latitude is taken as 111,132 m and a degree of longitude as 111,320 m times the
    // cosine of the latitude. From kStart, 100 m north adds about 0.0009 degrees and 100 m east
    // about 0.00114, since a degree of longitude is only some 88 km there. Near a pole the cosine
    // approaches zero and the eastward result is useless.
    const double lat = from.latitude + northMeters / 111'132.0;
    const double lon = from.longitude + eastMeters / (111'320.0 * std::cos(from.latitude * M_PI / 180.0));
    // The last two fields are fixed to the values kStart has; they are not copied from the
    // starting point.
    return Coordinate{lat, lon, 10.0, 5.0};
}

inline double metres(const Coordinate& a, const Coordinate& b) {
    // The result is dereferenced unchecked, so both points must be ones for which a distance
    // exists.
    return *distanceMeters(GeoCoordinate{a.latitude, a.longitude}, GeoCoordinate{b.latitude, b.longitude});
}

class FakeLocation final : public UserLocationDataSource {
public:
    const rx::CurrentValueSubject<std::optional<Coordinate>>& usersLocation() const override {
        return location;
    }
    bool hasLocationPermissions() const override { return true; }
    // Starts without a position, so whoever reads it before the first send gets nullopt.
    rx::CurrentValueSubject<std::optional<Coordinate>> location{std::nullopt};
};

struct JourneyRequest {
    Coordinate from;
    Coordinate to;
    QString transportTypes;
    SortType sortType;
    rx::PassthroughSubject<JourneyRoutes, AnyError> answer;
};

class FakeJourneySearch final : public JourneySearchDataSource {
public:
    // The two optional times are not recorded, so a test cannot check them through requests.
    rx::AnyPublisher<JourneyRoutes, AnyError> searchJourneyPlanner(const Coordinate& from,
                                                                   const Coordinate& to, const QString& types,
                                                                   const std::optional<QDateTime>&,
                                                                   const std::optional<QDateTime>&,
                                                                   SortType sortType) override {
        requests.push_back(JourneyRequest{from, to, types, sortType, {}});
        return requests.back().answer;
    }
    // A deque, because adding at its end leaves references to existing elements valid: a test can
    // hold on to one request while further ones arrive.
    std::deque<JourneyRequest> requests;
};

using FakeIdentity = orvel::test::AcceptingIdentity;

struct FeedbackCall {
    int score;
    QString code;
    QString comment;
    rx::PassthroughSubject<QByteArray, AnyError> answer;
};

// Accepts any score and code without checking them, so the recorded call shows exactly what the
// caller passed.
class FakeFeedback final : public TBTFeedbackDataSource {
public:
    rx::AnyPublisher<QByteArray, AnyError> feedback(int score, const QString& code,
                                                    const QString& comment) override {
        calls.push_back(FeedbackCall{score, code, comment, {}});
        return calls.back().answer;
    }
    // A deque for the same reason as the journey requests: a held reference to a call survives
    // later calls.
    std::deque<FeedbackCall> calls;
};

// A style with a base layer and two road-label layers, as the app's styles have them.
inline QByteArray guidanceStyleJson() {
    // Background layers need no source, so the empty sources object is enough for all three.
    return R"({"version":8,"name":"test","sources":{},"layers":[
        {"id":"background","type":"background"},
        {"id":"road-label-minor","type":"background"},
        {"id":"road-label-major","type":"background"}]})";
}

// Camera calls are recorded and nothing more: neither setCamera nor ease changes the bearing or
// runs an animation, so a test that needs another bearing sets it directly.
class FakeMapSurface final : public GuidanceMapSurface {
public:
    struct Ease {
        map::CameraOptions options;
        std::chrono::milliseconds duration;
        map::AnimationCurve curve;
    };
    FakeMapSurface() {
        auto parsed = map::Style::parse(guidanceStyleJson());
        // Should the style not parse, an empty one takes its place, so style() has an object to
        // return in either case.
        m_style = parsed.ok() ? std::move(parsed.value().style) : std::make_unique<map::Style>();
    }
    // The reference is good only until the next loadStyleUri, which destroys this style and puts a
    // new one in its place.
    map::Style& style() override { return *m_style; }
    double cameraBearing() const override { return bearing; }
    void setCamera(const map::CameraOptions& options) override { cameraSets.push_back(options); }
    void ease(const map::CameraOptions& options, std::chrono::milliseconds duration,
              map::AnimationCurve curve) override {
        eases.push_back(Ease{options, duration, curve});
    }
    void cancelAnimations() override { ++cancels; }
    std::optional<Coordinate> latestLocation() const override { return latest; }
    void setMapPuckVisible(bool visible) override { puckVisible = visible; }
    void removeLocationConsumer() override { ++consumerRemovals; }
    QUrl styleUri() const override { return uri; }
    // A new style drops every source, layer and image drawn on the old one.
    void loadStyleUri(const QUrl& newUri) override {
        uri = newUri;
        loadedStyles.push_back(newUri);
        // The same built-in style is loaded whatever the address, so only uri and loadedStyles
        // tell which one was asked for.
        auto parsed = map::Style::parse(guidanceStyleJson());
        m_style = parsed.ok() ? std::move(parsed.value().style) : std::make_unique<map::Style>();
    }
    void setDestinationMarker(const PointAnnotation& marker) override {
        destinationMarkers.push_back(marker);
    }

    double bearing = 0;
    QUrl uri;
    std::vector<QUrl> loadedStyles;
    std::vector<PointAnnotation> destinationMarkers;
    // Independent of FakeLocation: moving the shared position does not change it, and it stays
    // empty until a test fills it.
    std::optional<Coordinate> latest;
    std::vector<map::CameraOptions> cameraSets;
    std::vector<Ease> eases;
    int cancels = 0;
    int consumerRemovals = 0;
    bool puckVisible = false;

private:
    std::unique_ptr<map::Style> m_style;
};

// A straight cycling trip north from `start`: one step every `spacing` metres, `count` steps, the
// last one at the destination. Step i says "Step i".
inline std::shared_ptr<JourneyDetailItem>
straightTrip(const Coordinate& start, int count, double spacing,
             JourneyTransportType type = JourneyTransportType::cycle,
             const QString& routeId = QStringLiteral("route-1")) {
    auto trip = std::make_shared<JourneyDetailItem>();
    trip->transportType = type;
    trip->routeId = routeId;
    std::vector<Direction> steps;
    std::vector<GeoCoordinate> line;
    // There is one gap fewer than there are steps, so count should be at least 1. Three steps at
    // 100 m make a trip of 200 m, with points at 0, 100 and 200 m.
    const double total = spacing * (count - 1);
    for (int i = 0; i < count; ++i) {
        const Coordinate point = offset(start, spacing * i, 0);
        Direction step;
        step.instruction = QStringLiteral("Step %1").arg(i);
        step.lat = point.latitude;
        step.lon = point.longitude;
        step.remaining.distanceMeters = total - spacing * i;
        // Time left assumes 5 metres per second for every transport type, walking included. In the
        // 200 m example the steps have 40, 20 and 0 seconds to go.
        step.remaining.timeInSec = static_cast<qint64>((total - spacing * i) / 5.0);
        steps.push_back(step);
        line.push_back(GeoCoordinate{point.latitude, point.longitude});
    }
    trip->directions = steps;
    JourneyTripChainLegItem leg;
    leg.id = 0;
    // Every type other than walk gets a cycle leg.
    leg.type = type == JourneyTransportType::walk ? JourneyLegType::walk : JourneyLegType::cycle;
    leg.leg.type = leg.type;
    // Precision 5 rounds to 0.00001 degrees, roughly a metre of latitude, so the decoded line can
    // lie slightly off the exact step positions.
    leg.leg.encodedPolyline = encodePolyline(line, 5).value();
    trip->journeyTripChain.push_back(leg);
    // Computed like the last step's point, so the destination and the final step coincide.
    const Coordinate end = offset(start, total, 0);
    auto destination = std::make_shared<DestinationResult>(
        QStringLiteral("d1"), Geometry::fromPosition(end.latitude, end.longitude), QStringLiteral("Library"),
        QStringLiteral("1 Main St"), std::nullopt);
    trip->toDestination = destination;
    return trip;
}

// A journey of the planner's answer: `straightTrip`'s steps and leg under another route id.
inline Journey journeyOf(JourneyTransportType type, const QString& routeId, const Coordinate& from) {
    // Three steps 100 m apart, so each such journey is 200 m long and runs north from the given
    // point.
    const auto trip = straightTrip(from, 3, 100, type, routeId);
    Journey journey;
    journey.routeId = routeId;
    journey.transportType = type;
    // Dereferenced unchecked, which holds because straightTrip fills in the directions each time.
    journey.directions = *trip->directions;
    JourneyLeg leg = trip->journeyTripChain[0].leg;
    journey.legs.push_back(leg);
    return journey;
}

// One guided trip on virtual time with recording fakes.
struct GuidanceWorld {
    explicit GuidanceWorld(GuidanceSettingsSource settings = {})
        : settingsSource(std::move(settings)) {
        userStore.mainRouteId = QStringLiteral("main-1");
    }

    TurnByTurnNavigationStore::Services services() {
        // The services refer to this world's own members, so the store made from them must not
        // outlive it. The appearance is read through a callback, so changing dark after start
        // shows the next time it is asked for.
        return TurnByTurnNavigationStore::Services{scheduler,     location,
                                                   journeys,      userStore,
                                                   notifications, &clock,
                                                   speaker,       GuidanceSettings::fixed(settingsSource),
                                                   &feedback,     [this] { return dark; }};
    }

    void start(std::shared_ptr<JourneyDetailItem> trip, std::shared_ptr<MapStore> mapStore = nullptr) {
        store = std::make_unique<TurnByTurnNavigationStore>(services(), std::move(mapStore), std::move(trip),
                                                            false, false);
        // Added after the store is built, so a batch posted during its construction is not
        // collected. Notifications with another kind of payload are skipped, as objectAs gives
        // null for them.
        batchObserver = notifications.addObserver(QStringLiteral("batchLocationTrackingNotification"),
                                                  [this](const Notification& note) {
                                                      if (const auto* batch = note.objectAs<LocationBatch>())
                                                          handedOff.push_back(*batch);
                                                  });
        // The controller gets a plain pointer to the store, so the store has to exist first and
        // stay in place as long as the controller does.
        controller = std::make_unique<OrvelTbTNavigationController>(store.get(), map, &arrived);
        // A passthrough subject does not replay, so only values sent from here on end up in
        // arrivals.
        arrivedToken = arrived.sink([this](bool value) { arrivals.push_back(value); });
    }

    // A position from the map's feed, also the shared position.
    void move(const Coordinate& position) {
        // The shared position is updated before the controller hears of the move, so code that
        // reads it while handling the update sees the new place. Call start first, as there is no
        // controller before it.
        location.location.send(position);
        controller->locationUpdate(position);
        // Runs what is due now without running on through later timers, so a test decides itself
        // when time passes.
        scheduler.runPending();
    }

    QStringList spokenTexts() const {
        QStringList texts;
        for (const auto& u : speaker->spoken)
            texts.append(u.text);
        return texts;
    }

    GuidanceSettingsSource settingsSource;
    bool dark = false; // the app's appearance
    rx::VirtualScheduler scheduler;
    FakeClock clock{QDateTime(QDate(2026, 3, 5), QTime(9, 0), QTimeZone::utc()), &scheduler};
    FakeLocation location;
    FakeJourneySearch journeys;
    FakeIdentity identity;
    QTemporaryDir dir;
    // Lives inside the temporary directory, which is declared first so that it exists before this
    // file path is built and is removed only after the defaults are gone.
    UserDefaults defaults{dir.path() + QStringLiteral("/defaults.json")};
    NotificationCenter notifications;
    UserStore userStore{identity, defaults, scheduler, notifications};
    // Shared with the store through services, so the test can read what was spoken from the same
    // object.
    std::shared_ptr<speech::RecordingSpeechSynthesizer> speaker =
        std::make_shared<speech::RecordingSpeechSynthesizer>();
    FakeFeedback feedback;
    FakeMapSurface map;
    rx::PassthroughSubject<bool> arrived;
    rx::AnyCancellable arrivedToken;
    std::vector<bool> arrivals;
    std::vector<LocationBatch> handedOff;
    rx::AnyCancellable batchObserver;
    std::unique_ptr<TurnByTurnNavigationStore> store;
    // Declared last and therefore destroyed first, before the store it points to; both go before
    // the fakes they use.
    std::unique_ptr<OrvelTbTNavigationController> controller;
};

} // namespace orvel::testing
