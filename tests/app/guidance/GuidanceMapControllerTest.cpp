// The guidance map's own set-up around the engine: its style per appearance, its own location
// feed for when the app is not active, the return to the foreground, and the location permission.
#include "GuidanceFixtures.h"

#include "app/common/LocalizedString.h"
#include "app/common/OrvelAlert.h"
#include "app/kit/OrvelColors.h"
#include "app/kit/OrvelImages.h"
#include "app/map/store/MapStoreFixtures.h"
#include "platform/location/LocationAuthorization.h"
#include "platform/location/LocationManager.h"
#include "platform/location/NmeaReplaySource.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testing;
using Controller = OrvelTbTNavigationController;

namespace {

// Fixes `northMetres` north of kStart, at the given seconds of the replay.
NmeaLog trackNorth(const std::vector<std::pair<int, double>>& secondsAndMetres) {
    NmeaLog log;
    for (const auto& [second, north] : secondsAndMetres) {
        const Coordinate at = offset(kStart, north, 0);
        Location location;
        location.latitude = at.latitude;
        location.longitude = at.longitude;
        location.horizontalAccuracy = 5;
        log.epochs.push_back({std::chrono::seconds(second), location, std::nullopt});
    }
    return log;
}

struct AlertRecorder {
    AlertRecorder() {
        token = OrvelAlert::presentAlertPublisher().sink(
            [this](const OrvelAlert::Alert& alert) { alerts.push_back(alert); });
    }
    std::vector<OrvelAlert::Alert> alerts;
    rx::AnyCancellable token;
};

} // namespace

TEST(GuidanceMap, AStyleSwitchMidTripDrawsTheTripAgainOnTheNewStyle) {
    test::MapStoreWorld maps;
    GuidanceWorld w;
    w.location.location.send(kStart);
    const auto mapStore = maps.cyclingStore();
    w.start(straightTrip(kStart, 4, 100), mapStore);
    const QUrl light = mapStore->styleURLFor(InterfaceStyle::light);
    const QUrl dark = mapStore->styleURLFor(InterfaceStyle::dark);
    ASSERT_NE(light, dark);

    w.controller->loadInitialStyle(false);
    ASSERT_EQ(w.map.loadedStyles, std::vector<QUrl>{light});
    w.controller->mapLoaded();
    const QString line = (*w.store->poylineRoutes.get())[0].reuseIdentifier();
    ASSERT_TRUE(w.map.style().layerExists(line));
    ASSERT_EQ(w.map.destinationMarkers.size(), 1u);
    w.move(kStart);
    w.move(offset(kStart, 20, 0));
    ASSERT_TRUE(w.map.style().layerExists(Controller::kTraceId));

    // The same appearance again loads nothing.
    w.controller->traitCollectionDidChange(false);
    EXPECT_EQ(w.map.loadedStyles.size(), 1u);

    // Dark: the dark style replaces everything drawn; its map load draws the trip again, the leg
    // without a colour of its own in the dark colour of its kind.
    w.controller->traitCollectionDidChange(true);
    ASSERT_EQ(w.map.loadedStyles, (std::vector<QUrl>{light, dark}));
    EXPECT_FALSE(w.map.style().layerExists(line));
    w.controller->mapLoaded();
    const QString darkLine = (*w.store->poylineRoutes.get())[0].reuseIdentifier();
    ASSERT_TRUE(w.map.style().layerExists(darkLine));
    const auto colour = w.map.style().layerProperty(darkLine, QStringLiteral("line-color"));
    ASSERT_TRUE(colour.ok());
    EXPECT_EQ(QColor(colour.value().toString()), kit::OrvelColors::routeColor(JourneyLegType::cycle).dark);
    // The marker the map draws is the catalogue's art in the dark look, at twice its size.
    const auto art = w.map.style().snapshot().images.at(Controller::kMarkerImage);
    const QString asset = QStringLiteral("icn_user_location_tbt");
    EXPECT_EQ(art->pixelRatio, 2);
    EXPECT_EQ(art->image.convertToFormat(QImage::Format_ARGB32_Premultiplied),
              kit::OrvelImages::render(asset, kit::OrvelImages::naturalSize(asset) * 2, QColor(), true)
                  .convertToFormat(QImage::Format_ARGB32_Premultiplied));
    const auto bearingImage = w.map.style().layerProperty(Controller::kMarkerId, "bearing-image");
    ASSERT_TRUE(bearingImage.ok());
    EXPECT_EQ(bearingImage.value().toString(), Controller::kMarkerImage);
    ASSERT_EQ(w.map.destinationMarkers.size(), 2u);
    const Coordinate destination = offset(kStart, 300, 0);
    EXPECT_NEAR(metres(w.map.destinationMarkers.back().point, destination), 0, 0.5);
    // The trace comes back with the next accepted position, not before.
    EXPECT_FALSE(w.map.style().layerExists(Controller::kTraceId));
    w.move(offset(kStart, 30, 0));
    EXPECT_TRUE(w.map.style().layerExists(Controller::kTraceId));

    // An appearance change whose style is the one loaded already loads nothing.
    w.map.uri = light;
    w.controller->traitCollectionDidChange(false);
    EXPECT_EQ(w.map.loadedStyles.size(), 2u);
}

// A guided trip to a saved place or a saved stop ends at that favourite's own pin, as the
// planner's map draws it; a trip anywhere else ends at the destination pin.
TEST(GuidanceMap, ATripToAFavouriteEndsAtTheFavouritesPin) {
    test::MapStoreWorld maps;
    const Coordinate end = offset(kStart, 200, 0);
    maps.favourites.favouriteItems = std::vector<FavouriteItem>{
        FavouriteItem(QStringLiteral("home-1"), QStringLiteral("Home"), QStringLiteral("Home"), std::nullopt,
                      end.latitude, end.longitude, FavouriteType::home,
                      Geometry::fromPosition(end.latitude, end.longitude))};
    PointOfInterest stop;
    stop.id = QStringLiteral("stop-7");
    stop.type = PointOfInterestType::tram_stop;
    maps.favourites.favouritePOIItems = std::vector<PointOfInterest>{stop};

    const struct {
        const char* destinationId;
        const char* image;
    } cases[] = {
        {"home-1", "fav_pin_home_ic_highlighted"},
        {"stop-7", "tram_stop_selected_favourited"},
        {"elsewhere", "SearchDestinationResultAnnotationIndentifier"},
    };
    for (const auto& c : cases) {
        GuidanceWorld w;
        w.location.location.send(kStart);
        auto trip = straightTrip(kStart, 3, 100);
        trip->toDestination = std::make_shared<DestinationResult>(
            QString::fromLatin1(c.destinationId), Geometry::fromPosition(end.latitude, end.longitude),
            QStringLiteral("Place"), std::nullopt, std::nullopt);
        w.start(trip, maps.cyclingStore());
        w.controller->mapLoaded();
        ASSERT_EQ(w.map.destinationMarkers.size(), 1u) << c.destinationId;
        const PointAnnotation& marker = w.map.destinationMarkers.back();
        ASSERT_TRUE(marker.image) << c.destinationId;
        EXPECT_EQ(marker.image->name, QLatin1String(c.image)) << c.destinationId;
        EXPECT_EQ(marker.iconAnchor, IconAnchor::bottom) << c.destinationId;
        EXPECT_NEAR(metres(marker.point, end), 0, 0.5) << c.destinationId;
    }
}

TEST(GuidanceMap, TheOwnFeedCountsWhileTheAppIsAwayAndTheReturnCatchesUpTwoSecondsLater) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 4, 100));
    LocationAuthorization authorization{AuthorizationStatus::AuthorizedAlways};
    std::vector<std::pair<int, double>> fixes{{0, 0}};
    for (int s = 1; s <= 17; ++s)
        fixes.emplace_back(s, 10.0 * (s - 1)); // from the start up to 160 m
    for (int s = 30; s <= 44; ++s)
        fixes.emplace_back(s, 160.0 + 10.0 * (s - 29)); // on to 310 m, past the destination
    w.controller->startLocationUpdates(std::make_unique<LocationManager>(
        std::make_shared<NmeaReplaySource>(w.scheduler, trackNorth(fixes)), authorization));
    ASSERT_TRUE(w.controller->locationManager()->allowsBackgroundLocationUpdates());

    // Active: the map's feed counts, the own one is not used.
    w.scheduler.advanceBy(std::chrono::milliseconds(500));
    EXPECT_FALSE(w.controller->lastLocation);

    w.controller->setAppState(GuidanceAppState::background);
    w.scheduler.advanceBy(std::chrono::seconds(17)); // to 17.5 s
    EXPECT_EQ(w.store->passedPoint.get(), 2);
    EXPECT_FALSE(w.store->passedLocation.get().empty());
    EXPECT_TRUE(w.map.eases.empty());
    EXPECT_FALSE(w.map.style().layerExists(Controller::kTraceId));

    // Back in front: nothing at once; two seconds later one heading update (the follow move) and
    // one trace drawn from the feed's newest position.
    w.controller->setAppState(GuidanceAppState::active);
    w.controller->applicationWillEnterForeground();
    w.scheduler.advanceBy(std::chrono::milliseconds(1900));
    EXPECT_TRUE(w.map.eases.empty());
    w.scheduler.advanceBy(std::chrono::milliseconds(100));
    w.scheduler.runPending();
    EXPECT_EQ(w.map.eases.size(), 1u);
    EXPECT_TRUE(w.map.style().layerExists(Controller::kTraceId));
    EXPECT_NEAR(metres(*w.controller->lastLocation, offset(kStart, 160, 0)), 0, 0.5);

    // Away again until the trip arrives; each return afterwards tells of the arrival again.
    w.controller->setAppState(GuidanceAppState::background);
    w.scheduler.advanceBy(std::chrono::seconds(30));
    EXPECT_TRUE(w.store->isFinished.get());
    EXPECT_EQ(w.arrivals, std::vector<bool>{true});
    w.controller->setAppState(GuidanceAppState::active);
    w.controller->applicationWillEnterForeground();
    w.scheduler.advanceBy(std::chrono::seconds(2));
    EXPECT_EQ(w.arrivals, (std::vector<bool>{true, true}));
}

// Back in front before any position was accepted: no heading to take, so the camera stays, but
// the trace is drawn from the own feed's position; without one nothing happens.
TEST(GuidanceMap, BackInFrontBeforeAnyAcceptedPositionTheTraceIsDrawnAndTheCameraStays) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 4, 100));
    w.controller->returnToForeground(std::nullopt);
    EXPECT_FALSE(w.map.style().layerExists(Controller::kTraceId));

    w.controller->returnToForeground(offset(kStart, 20, 0));
    EXPECT_FALSE(w.controller->lastLocation);
    w.scheduler.runPending();
    EXPECT_TRUE(w.map.eases.empty());
    ASSERT_TRUE(w.map.style().layerExists(Controller::kTraceId));
    const auto& trace = w.store->passedLocation.get();
    ASSERT_FALSE(trace.empty());
    EXPECT_NEAR(metres(trace.back(), offset(kStart, 20, 0)), 0, 0.5);
}

TEST(GuidanceMap, LocationPermissionAsksForAlwaysAndLeadsToTheSettingsWhenOnlyWhileInUse) {
    struct Case {
        AuthorizationStatus status;
        bool asksForAlways;
        bool alert;
    };
    const std::vector<Case> cases{
        {AuthorizationStatus::NotDetermined, true, false},
        {AuthorizationStatus::AuthorizedWhenInUse, false, true},
        {AuthorizationStatus::AuthorizedAlways, false, false},
        {AuthorizationStatus::Denied, false, false},
        {AuthorizationStatus::Restricted, false, false},
    };
    for (const Case& c : cases) {
        const int row = static_cast<int>(&c - cases.data());
        GuidanceWorld w;
        w.start(straightTrip(kStart, 3, 100));
        LocationAuthorization authorization{c.status};
        std::vector<LocationAuthorization::Request> requests;
        authorization.setPolicy([&requests](LocationAuthorization::Request request) {
            requests.push_back(request);
            return AuthorizationStatus::AuthorizedAlways;
        });
        LocationManager manager(std::make_shared<NmeaReplaySource>(w.scheduler, NmeaLog{}), authorization);
        int settingsOpened = 0;
        w.controller->openSettingsHandler = [&settingsOpened] { ++settingsOpened; };
        AlertRecorder recorder;

        w.controller->locationManagerDidChangeAuthorization(manager, c.status);
        EXPECT_EQ(requests.size(), c.asksForAlways ? 1u : 0u) << row;
        if (c.asksForAlways) {
            EXPECT_EQ(requests[0], LocationAuthorization::Request::Always) << row;
        }
        ASSERT_EQ(recorder.alerts.size(), c.alert ? 1u : 0u) << row;
        if (!c.alert)
            continue;
        const OrvelAlert::Alert& alert = recorder.alerts[0];
        EXPECT_EQ(alert.id, OrvelAlert::OrvelAlertId::mapView);
        EXPECT_EQ(alert.title, LocalizedString::lookup(QStringLiteral("error_location_permission")));
        EXPECT_EQ(alert.message.value_or(QStringLiteral("<none>")), QString());
        ASSERT_TRUE(alert.primaryAction && alert.cancelAction);
        EXPECT_EQ(alert.primaryAction->title, LocalizedString::lookup(QStringLiteral("btn_cancel")));
        EXPECT_EQ(alert.cancelAction->title, LocalizedString::lookup(QStringLiteral("tabbar_settings")));
        alert.primaryAction->handler();
        EXPECT_EQ(settingsOpened, 0);
        alert.cancelAction->handler();
        EXPECT_EQ(settingsOpened, 1);
    }
}

TEST(GuidanceMap, StartingTheOwnFeedWithOnlyWhileInUseGrantedShowsTheAlertOnce) {
    GuidanceWorld w;
    w.start(straightTrip(kStart, 3, 100));
    LocationAuthorization authorization{AuthorizationStatus::AuthorizedWhenInUse};
    // The traveller keeps "while in use" when asked for "always".
    authorization.setPolicy(
        [](LocationAuthorization::Request) { return AuthorizationStatus::AuthorizedWhenInUse; });
    AlertRecorder recorder;
    w.controller->startLocationUpdates(std::make_unique<LocationManager>(
        std::make_shared<NmeaReplaySource>(w.scheduler, NmeaLog{}), authorization));
    w.scheduler.runPending();
    EXPECT_EQ(recorder.alerts.size(), 1u);
    EXPECT_TRUE(w.controller->locationManager()->isUpdatingLocation());
}

TEST(GuidanceMap, TheCameraOpensOverTheFirstStepOrTheCityCentreWithoutSteps) {
    struct Case {
        int steps; // -1: a trip whose steps are missing altogether
        map::LatLng centre;
    };
    const Case cases[] = {
        {3, map::LatLng{kStart.latitude, kStart.longitude}},
        {0, map::LatLng{-37.8188, 144.95397}},
        {-1, map::LatLng{-37.8188, 144.95397}},
    };
    for (const Case& c : cases) {
        GuidanceWorld w;
        auto trip = straightTrip(kStart, 3, 100);
        if (c.steps == 0)
            trip->directions = std::vector<Direction>{};
        else if (c.steps < 0)
            trip->directions = std::nullopt;
        w.start(trip);
        ASSERT_FALSE(w.map.cameraSets.empty()) << c.steps;
        ASSERT_TRUE(w.map.cameraSets.front().center) << c.steps;
        EXPECT_EQ(*w.map.cameraSets.front().center, c.centre) << c.steps;
        EXPECT_EQ(w.store->userDirection.get().has_value(), c.steps > 0) << c.steps;
        // A controller made over a store in the middle of a trip: with steps it starts the trip
        // over; without, the store keeps what it had.
        w.store->passedPoint = 2;
        w.store->isFinished = true;
        OrvelTbTNavigationController again(w.store.get(), w.map, &w.arrived);
        EXPECT_EQ(w.store->passedPoint.get(), c.steps > 0 ? 0 : 2) << c.steps;
        EXPECT_EQ(w.store->isFinished.get(), c.steps <= 0) << c.steps;
    }
}
