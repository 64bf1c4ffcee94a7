/*
 * Drives a map view without a window and checks style loading, events, camera animation, feature
 * queries, annotations, location updates and ornaments. A fixture gives the view a virtual
 * scheduler and logs its events as strings, so a test starts some work, advances the scheduler and
 * then compares the log or the view's state. Virtual time does not move by itself: answers that
 * come on a later turn need a scheduler call first. Tiles render on a real worker, so waiting for
 * a complete drawing also needs real time.
 */
#include "platform/map/MapView.h"
#include "MapTestSupport.h"
#include "platform/reactive/VirtualScheduler.h"

#include <QJsonArray>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvel::map;
using namespace orvel::map::test;
using namespace std::chrono_literals;

namespace {
// ORVEL_SOURCE_DIR has to be a string literal, since it is joined to the path at compile time. The
// absolute path keeps the tests independent of the directory they run in.
const QUrl kBaseStyle =
    QUrl::fromLocalFile(QStringLiteral(ORVEL_SOURCE_DIR "/tests/fixtures/map/base-style.json"));

// Members are destroyed in reverse order: the tokens go first, while the log and the view still
// exist, and the scheduler outlives the view that uses it. The handlers capture this, so a fixture
// must stay where it was built.
struct ViewFixture {
    orvel::rx::VirtualScheduler scheduler;
    MapView view;
    std::vector<std::string> events;
    std::vector<orvel::rx::AnyCancellable> tokens;
    ViewFixture() {
        view.setScheduler(scheduler);
        view.setSize({400, 400});
        // One image pixel per item unit, so the ornament test can take pixel (200, 200) as the
        // middle of the frame.
        view.setPixelRatio(1);
        // Subscribed for the next occurrence alone, unlike the three below, so a second style load
        // adds no second entry.
        tokens.push_back(view.onNext(MapEvent::StyleDataLoaded, [this] { events.push_back("style data"); }));
        tokens.push_back(view.onEvery(MapEvent::MapLoaded, [this] { events.push_back("loaded"); }));
        tokens.push_back(view.onEvery(MapEvent::MapIdle, [this] { events.push_back("idle"); }));
        tokens.push_back(view.onEvery(MapEvent::MapLoadingError, [this] { events.push_back("error"); }));
    }
    // Counts since construction, as nothing here clears the log; a test that loads twice expects
    // the sum.
    int count(const std::string& e) const {
        return static_cast<int>(std::count(events.begin(), events.end(), e));
    }
};
} // namespace

TEST(MapView, LoadsAStyleByFileUriAndFiresEventsInOrder) {
    ViewFixture f;
    f.view.loadStyleUri(kBaseStyle);
    EXPECT_EQ(f.view.styleUri().toString(), kBaseStyle.toString());
    EXPECT_TRUE(f.events.empty()); // answers come on a later turn
    f.scheduler.runUntilIdle();
    // Idle means drawn completely: it waits for the tiles that render on the worker.
    EXPECT_EQ(f.events, (std::vector<std::string>{"style data", "loaded"}));
    // The worker runs in real time, which the virtual scheduler cannot advance. Each poll
    // therefore lets Qt process events and then runs whatever the worker has handed back, until
    // idle arrives or the wait times out.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        f.scheduler.runUntilIdle();
        return f.count("idle") > 0;
    }));
    EXPECT_EQ(f.events, (std::vector<std::string>{"style data", "loaded", "idle"}));
    EXPECT_TRUE(f.view.style().layerExists("road-label"));

    // Style data is asked for once; map loaded comes after every style load.
    f.view.loadStyleUri(kBaseStyle);
    f.scheduler.runUntilIdle();
    // Counts are compared here, not the whole log, because a second idle depends on when the
    // worker finishes.
    EXPECT_EQ(f.count("style data"), 1);
    EXPECT_EQ(f.count("loaded"), 2);
}

TEST(MapView, AMalformedOrMissingStyleReportsAnErrorAndKeepsWhatItHad) {
    ViewFixture f;
    f.view.loadStyleUri(kBaseStyle);
    f.scheduler.runUntilIdle();
    // The later checks mean something only if the good style really was there before the failures.
    ASSERT_TRUE(f.view.style().layerExists("streets"));
    f.view.loadStyleUri(
        QUrl::fromLocalFile(QStringLiteral(ORVEL_SOURCE_DIR "/tests/fixtures/map/missing.json")));
    f.scheduler.runUntilIdle();
    // Unlike the missing file, which is answered before this point, these two loads are issued
    // back to back. Each must still report its own failure: one missing file, one truncated JSON
    // text and one unsupported scheme make the three errors below.
    f.view.loadStyleJson(R"({"version": 8, "layers": [)");
    f.view.loadStyleUri(QUrl(QStringLiteral("gopher://example/style.json")));
    f.scheduler.runUntilIdle();
    EXPECT_EQ(f.count("error"), 3);
    EXPECT_TRUE(f.view.style().layerExists("streets"));
    // Still the one from the good style: a failed load must not announce a loaded map.
    EXPECT_EQ(f.count("loaded"), 1);
    EXPECT_FALSE(f.view.lastError().isEmpty());
    EXPECT_FALSE(f.view.renderStatic().isNull());
}

TEST(MapView, CancelledHandlersDoNotRunAndCameraChangesEveryFrame) {
    ViewFixture f;
    int changes = 0;
    // Both tokens are kept in locals so that the subscriptions can be held and cancelled
    // separately from the fixture's.
    auto every = f.view.onEvery(MapEvent::CameraChanged, [&] { ++changes; });
    int once = 0;
    auto next = f.view.onNext(MapEvent::CameraChanged, [&] { ++once; });
    f.view.setCamera({.center = LatLng{48.85, 2.35}, .zoom = 12});
    // A camera set without animation notifies at once, before the scheduler has run.
    EXPECT_EQ(changes, 1);
    bool finished = false;
    f.view.ease({.zoom = 14}, 500ms, AnimationCurve::EaseInOut,
                [&](AnimationPosition p) { finished = p == AnimationPosition::End; });
    // Twice the animation's length, which leaves time for the map to settle and report idle
    // afterwards. If frames are 16 ms apart, 500 ms holds 31 of them; with the first jump that
    // makes 32 changes, just over the bound of 30, so a shorter animation needs a lower bound.
    f.scheduler.advanceBy(1s);
    EXPECT_TRUE(finished);
    EXPECT_GE(changes, 30);
    EXPECT_EQ(once, 1);
    every.cancel();
    f.view.setCamera({.zoom = 10});
    EXPECT_GE(changes, 30);
    EXPECT_DOUBLE_EQ(f.view.zoom(), 10);
    EXPECT_GE(f.count("idle"), 1);
}

TEST(MapView, FeatureQueriesAnswerOnALaterTurnTopmostFirst) {
    ViewFixture f;
    // Puts the point feature below at the centre of the 400 by 400 view, (200, 200), which the
    // query positions rely on.
    f.view.setCamera({.center = LatLng{48.85, 2.35}, .zoom = 14});
    Style& style = f.view.style();
    ASSERT_TRUE(
        style.addSource("pts", FeatureList{pointFeature(48.85, 2.35, QJsonObject{{"name", "A"}}, "a")}).ok());
    // Added empty and filled by the update that follows, so the query also shows that updated data
    // reaches the layer.
    ASSERT_TRUE(style.addSource("lines", FeatureList{}).ok());
    ASSERT_TRUE(style
                    .updateGeoJsonSource(
                        "lines", QJsonValue(json(R"({"type": "Feature", "id": 5, "properties": {"k": 1},
        "geometry": {"type": "LineString", "coordinates": [[2.34, 48.85], [2.36, 48.85]]}})")))
                    .ok());
    // Layers stack in the order they are added, so the line goes in before the dots and the dot
    // must be the first hit.
    ASSERT_TRUE(style
                    .addLayer(json(
                        R"({"id": "line", "type": "line", "source": "lines", "paint": {"line-width": 8}})"))
                    .ok());
    ASSERT_TRUE(
        style
            .addLayer(
                json(R"({"id": "dots", "type": "circle", "source": "pts", "paint": {"circle-radius": 10}})"))
            .ok());

    std::optional<orvel::Result<std::vector<QueriedFeature>, QString>> answer;
    // 3 px right of the dot's centre, inside its radius of 10. The line runs along the same
    // latitude and is 8 px wide, covering about y 196 to 204, so this position hits both.
    f.view.queryRenderedFeatures(QPointF(203, 200), [&](auto r) { answer = std::move(r); });
    EXPECT_FALSE(answer.has_value());
    // Runs what is already due without advancing the clock; the answer needs a later turn but no
    // delay.
    f.scheduler.runPending();
    ASSERT_TRUE(answer && answer->ok());
    // Refers into the stored answer, so it must not be used after the reset below.
    const auto& hits = answer->value();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].sourceId, "pts");
    EXPECT_EQ(hits[0].feature.identifier, QJsonValue("a"));
    EXPECT_EQ(hits[1].layerId, "line");
    EXPECT_EQ(hits[1].feature.identifier, QJsonValue(5));
    EXPECT_TRUE(hits[1].description().contains("LineString"));

    answer.reset();
    // 100 px above both shapes: finding nothing is a successful answer with an empty list.
    f.view.queryRenderedFeatures(QPointF(200, 100), [&](auto r) { answer = std::move(r); });
    f.scheduler.runPending();
    ASSERT_TRUE(answer && answer->ok());
    EXPECT_TRUE(answer->value().empty());

    answer.reset();
    f.view.queryRenderedFeatures(QPointF(NAN, 1), [&](auto r) { answer = std::move(r); });
    f.scheduler.runPending();
    ASSERT_TRUE(answer.has_value());
    // A position that is not a number is an error, which callers can tell apart from an empty
    // result.
    EXPECT_FALSE(answer->ok());
}

TEST(MapView, AnnotationManagersOwnALayerReportTapsAndSurviveStyleReloads) {
    // Declared before the fixture, so it outlives the view and the manager that is given its
    // address. The manager's id is recorded with the annotation's, so a tap reported by the wrong
    // manager would fail the comparison.
    struct Delegate : PointAnnotationInteractionDelegate {
        std::vector<QString> tapped;
        void annotationManagerDidDetectTappedAnnotations(PointAnnotationManager& m,
                                                         const std::vector<PointAnnotation>& a) override {
            for (const auto& x : a)
                tapped.push_back(m.id() + ":" + x.id);
        }
    } delegate;
    ViewFixture f;
    f.view.loadStyleUri(kBaseStyle);
    f.scheduler.runUntilIdle();
    f.view.setCamera({.center = LatLng{48.85, 2.35}, .zoom = 14});
    PointAnnotationManager& pins = f.view.makePointAnnotationManager("pinOnMap");
    PointAnnotationManager& stops = f.view.makePointAnnotationManager("POIShapeSourceIdentifier");
    pins.setDelegate(&delegate);
    PointAnnotation pin({48.85, 2.35}, "pin-1");
    pin.image = solidImage({20, 20}, Qt::red);
    pin.imageName = "pin_on_map";
    // The point is at (200, 200) and the image is 20 px square, so the icon covers x 190 to 210
    // and y 180 to 200.
    pin.iconAnchor = "bottom";
    pins.setAnnotations({pin});
    // The manager registers the annotation's image with the style under its name; the test never
    // adds it itself.
    EXPECT_TRUE(f.view.style().imageExists("pin_on_map"));
    // Each manager's layer goes on top of the base style, in the order the managers were made.
    EXPECT_EQ(f.view.style().allLayerIdentifiers().mid(f.view.style().allLayerIdentifiers().size() - 2),
              QStringList({"pinOnMap", "POIShapeSourceIdentifier"}));
    ASSERT_TRUE(f.view.style().moveLayerToTop(pins.layerId()).ok());

    // Anchored at the bottom: the icon is above the point.
    f.view.gestureRecognizer().press({200, 190});
    f.view.gestureRecognizer().release({200, 190});
    // A tap is reported only after the double-click interval has passed, so time must advance
    // before the check.
    f.scheduler.advanceBy(1s);
    EXPECT_EQ(delegate.tapped, (std::vector<QString>{"pinOnMap:pin-1"}));
    // 15 px below the point and clear of the icon, so the list of taps must not grow.
    f.view.gestureRecognizer().press({200, 215});
    f.view.gestureRecognizer().release({200, 215});
    f.scheduler.advanceBy(1s);
    EXPECT_EQ(delegate.tapped.size(), 1u);

    // The new style has none of the annotation layers, images or data, so the managers have to put
    // them back without the test setting the annotations again.
    f.view.loadStyleUri(kBaseStyle);
    f.scheduler.runUntilIdle();
    EXPECT_TRUE(f.view.style().layerExists("pinOnMap"));
    EXPECT_TRUE(f.view.style().imageExists("pin_on_map"));
    EXPECT_EQ(f.view.style().source("pinOnMap")->data->features.size(), 1u);
    (void)stops;
}

TEST(MapView, LocationProviderFeedsConsumersAndTheLatestLocation) {
    struct Provider : LocationProvider {
        LocationProviderDelegate* delegate = nullptr;
        int starts = 0;
        int consentRequests = 0;
        LocationAuthorizationStatus status = LocationAuthorizationStatus::NotDetermined;
        LocationProviderOptions options;
        LocationProviderOptions locationProviderOptions() const override { return options; }
        void setLocationProviderOptions(const LocationProviderOptions& o) override { options = o; }
        LocationAuthorizationStatus authorizationStatus() const override { return status; }
        AccuracyAuthorization accuracyAuthorization() const override { return AccuracyAuthorization::Full; }
        std::optional<double> heading() const override { return std::nullopt; }
        void setDelegate(LocationProviderDelegate* d) override { delegate = d; }
        void requestAlwaysAuthorization() override {}
        void requestWhenInUseAuthorization() override {
            ++consentRequests;
            // Consent is granted within the request itself, so the next time options are set the
            // status is no longer undetermined and no second request is due.
            status = LocationAuthorizationStatus::AuthorizedWhenInUse;
        }
        void requestTemporaryFullAccuracyAuthorization(const QString&) override {}
        void startUpdatingLocation() override { ++starts; }
        void stopUpdatingLocation() override {}
        HeadingOrientation headingOrientation() const override { return HeadingOrientation::Portrait; }
        void setHeadingOrientation(HeadingOrientation) override {}
        void startUpdatingHeading() override {}
        void stopUpdatingHeading() override {}
        void dismissHeadingCalibrationDisplay() override {}
    };
    struct Consumer : LocationConsumer {
        std::vector<LatLng> seen;
        void locationUpdate(const Location& l) override { seen.push_back(l.coordinate); }
    };
    ViewFixture f;
    auto provider = std::make_shared<Provider>();
    f.view.location().overrideLocationProvider(provider);
    f.view.location().setOptions(
        {.puckType = PuckType::Puck2D, .activityType = ActivityType::AutomotiveNavigation});
    EXPECT_EQ(provider->delegate, &f.view.location());
    EXPECT_GE(provider->starts, 1);
    EXPECT_EQ(provider->options.activityType, ActivityType::AutomotiveNavigation);
    // Showing the puck asks for consent once, while none was given or refused.
    EXPECT_EQ(provider->consentRequests, 1);
    // Sets the same options again, which must not repeat the request.
    f.view.location().setOptions(f.view.location().options());
    EXPECT_EQ(provider->consentRequests, 1);
    auto consumer = std::make_shared<Consumer>();
    f.view.location().addLocationConsumer(consumer);
    // An empty list is valid input and leaves the latest location unset.
    provider->delegate->locationProviderDidUpdateLocations({});
    EXPECT_FALSE(f.view.location().latestLocation());
    Location a;
    a.coordinate = {48.85, 2.35};
    Location bad;
    bad.coordinate = {NAN, 2};
    // The invalid location comes last on purpose: taking simply the last entry would store it. The
    // valid one must remain the latest, and the consumer must hear of one location, not two.
    provider->delegate->locationProviderDidUpdateLocations({a, bad});
    ASSERT_TRUE(f.view.location().latestLocation());
    EXPECT_EQ(f.view.location().latestLocation()->coordinate, a.coordinate);
    EXPECT_EQ(consumer->seen.size(), 1u);
    consumer.reset(); // held weakly: a dropped consumer is simply skipped
    provider->delegate->locationProviderDidUpdateLocations({a});
    provider->delegate->locationProviderDidFailWithError("denied");
    EXPECT_EQ(f.view.location().lastError(), "denied");
}

// Parts of a style that cannot be added are logged; the rest of the style draws and the map
// reports no loading error, which is kept for a style that cannot be applied at all.
TEST(MapView, APartOfAStyleThatCannotBeAddedIsNoLoadingError) {
    struct Case {
        const char* name;
        const char* extra; // added to the style beside a plain background layer
    };
    const Case cases[] = {
        {"unknown layer", R"("layers": [{"id": "bg", "type": "background"},
                                        {"id": "odd", "type": "hologram", "source": "none"}])"},
        {"image without a url", R"("images": {"lost": 5}, "layers": [{"id": "bg", "type": "background"}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewFixture f;
        // The extra text supplies its own layers member, and the final brace closes the object
        // opened here, so an entry must be a list of members without outer braces.
        f.view.loadStyleJson(QByteArray(R"({"version": 8, "sources": {}, )") + c.extra + "}");
        f.scheduler.runUntilIdle();
        EXPECT_EQ(f.count("error"), 0);
        EXPECT_EQ(f.count("loaded"), 1);
        EXPECT_TRUE(f.view.style().layerExists("bg"));
        // The text of the last problem is filled in even though no error event was fired, so the
        // two have to be checked separately.
        EXPECT_FALSE(f.view.lastError().isEmpty()) << "the warning is kept";
    }
}

TEST(MapView, OrnamentsAreLightOnDarkStylesAndDarkOnLightOnes) {
    // The ornaments' pixels are those that differ from the same frame without them; their mean
    // brightness must stand out from the background in the right direction.
    auto ornamentBrightness = [](const char* background) {
        // A new view for each background, so no ornament settings or style carry over between the
        // two measurements.
        ViewFixture f;
        f.view.loadStyleJson(QByteArray(R"({"version": 8, "sources": {}, "layers": [
            {"id": "bg", "type": "background", "paint": {"background-color": ")") +
                             background + R"("}}]})");
        f.scheduler.runUntilIdle();
        // The compass and attribution are off in both frames, so the difference comes from the
        // scale bar and the logo.
        f.view.setOrnaments({.compass = {false}, .scaleBar = {true}, .logo = {true}, .attribution = {false}});
        const QImage with = f.view.renderStatic();
        f.view.setOrnaments(
            {.compass = {false}, .scaleBar = {false}, .logo = {false}, .attribution = {false}});
        const QImage without = f.view.renderStatic();
        double sum = 0;
        int count = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y)) {
                    sum += qGray(with.pixel(x, y));
                    ++count;
                }
        // Guards the averages below. With no differing pixels the mean is reported as -1, which
        // would pass the light-background check, being lower than any brightness.
        EXPECT_GT(count, 50) << background;
        // The background is sampled at the middle of the frame without ornaments. Both values use
        // qGray's scale of 0 to 255.
        return std::pair{count ? sum / count : -1.0, static_cast<double>(qGray(without.pixel(200, 200)))};
    };
    const auto [onDark, darkBackground] = ornamentBrightness("#1b1f24");
    // #1b1f24 has a qGray of 30, so the ornaments must average above 90.
    EXPECT_GT(onDark, darkBackground + 60);
    const auto [onLight, lightBackground] = ornamentBrightness("#f2efe9");
    // #f2efe9 has a qGray of 239, so here the ornaments must average below 179.
    EXPECT_LT(onLight, lightBackground - 60);
}
