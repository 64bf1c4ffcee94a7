/*
 * Drives LocationManager with replayed, fixed and hand-fed sources under a virtual clock, and
 * checks what reaches its delegate and when. Nothing scheduled happens until a test calls
 * runPending, which runs what is due now, or advanceBy, which moves the clock; an hour passes at
 * no cost. Positions flow from a source through the manager's permission check and filters to a
 * Recorder, which notes them with the virtual time. Further tests cover LocationAuthorization
 * alone, with its grant kept in a file between launches, and the parsing of a source choice from
 * text.
 */
#include "platform/location/LocationManager.h"
#include "platform/location/FixedLocationSource.h"
#include "platform/location/LocationSourceChoice.h"
#include "platform/location/NmeaReplaySource.h"
#include "platform/location/SystemLocationSource.h"
#include "platform/reactive/VirtualScheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// ORVEL_SOURCE_DIR has to be defined by the build as a string literal, since it is joined to the
// rest at compile time.
const QString walkPath = QStringLiteral(ORVEL_SOURCE_DIR "/tests/fixtures/location/melbourne-walk.nmea");

// Everything a manager tells, with the virtual time it was told at.
struct Recorder final : LocationManagerDelegate {
    // Keeps a reference to the scheduler, so the scheduler must outlive the recorder.
    explicit Recorder(const rx::VirtualScheduler& s)
        : scheduler(s) {}
    // One call of the delegate makes one batch, so tests can tell two fixes delivered together
    // from two deliveries.
    struct Batch {
        milliseconds at;
        std::vector<Location> locations;
    };
    const rx::VirtualScheduler& scheduler;
    std::vector<Batch> batches;
    std::vector<AuthorizationStatus> statuses;
    std::vector<LocationError::Code> errors;
    std::vector<Heading> headings;
    // Set by a test before headings arrive; it is the answer given each time the manager asks
    // whether to show the calibration display, and calibrationQuestions counts how often that was.
    bool calibrationAnswer = false;
    int calibrationQuestions = 0;

    void locationManagerDidUpdateLocations(LocationManager&, std::span<const Location> locations) override {
        // The span only views the manager's locations, so they are copied to be compared after the
        // call.
        batches.push_back({std::chrono::duration_cast<milliseconds>(scheduler.now()),
                           std::vector<Location>(locations.begin(), locations.end())});
    }
    void locationManagerDidFail(LocationManager&, const LocationError& error) override {
        errors.push_back(error.code);
    }
    void locationManagerDidChangeAuthorization(LocationManager&, AuthorizationStatus status) override {
        statuses.push_back(status);
    }
    void locationManagerDidUpdateHeading(LocationManager&, const Heading& heading) override {
        headings.push_back(heading);
    }
    bool locationManagerShouldDisplayHeadingCalibration(LocationManager&) override {
        ++calibrationQuestions;
        return calibrationAnswer;
    }

    // Joins the batches in the order they came, so back() is the newest fix delivered.
    std::vector<Location> locations() const {
        std::vector<Location> all;
        for (const auto& b : batches)
            all.insert(all.end(), b.locations.begin(), b.locations.end());
        return all;
    }
    // One time per batch, not per fix: the result is shorter than locations() when fixes arrive
    // together.
    std::vector<milliseconds> times() const {
        std::vector<milliseconds> all;
        for (const auto& b : batches)
            all.push_back(b.at);
        return all;
    }
};

// A log of fixes (and headings) one second apart, along a meridian through Melbourne's centre;
// `northMetres` places each fix north of the first.
NmeaLog track(std::initializer_list<double> northMetres, std::initializer_list<double> headings = {}) {
    NmeaLog log;
    milliseconds time{0};
    for (double north : northMetres) {
        Location location;
        // Takes 111000 metres to a degree of latitude, so 10 metres north adds about 0.00009
        // degrees. Tests turn latitudes back into metres with the same figure, and the longitude
        // never changes.
        location.latitude = -37.8124517 + north / 111000.0;
        location.longitude = 144.9595111;
        location.horizontalAccuracy = 5;
        log.epochs.push_back({time, location, std::nullopt});
        time += 1s;
    }
    // Headings carry on where the fixes end: track({0}, {10, 12}) has its fix at 0 s and the
    // headings at 1 s and 2 s.
    for (double degrees : headings) {
        log.epochs.push_back({time, std::nullopt, Heading{degrees, degrees, 2}});
        time += 1s;
    }
    return log;
}

// A compass the test turns: each heading reaches the heading listeners when the test gives it.
class Compass final : public LocationSource {
public:
    using LocationSource::LocationSource;
    // Tells the manager that this source can give headings.
    bool providesHeading() const override { return true; }
    // Delivers inside the call, without the scheduler, so a test can check the delegate straight
    // after it.
    void give(const Heading& heading) { deliverHeading(heading); }

protected:
    // Nothing is scheduled on start, so no heading arrives except through give.
    void startUpdates() override {}
    void stopUpdates() override {}
};

// Gives each test a fresh clock, permission and recorder. The app starts out authorised, so that
// only tests about permission need to touch it. The scheduler is declared before the recorder,
// which refers to it, and all three members outlive the managers a test makes in its body.
class LocationManagerTest : public ::testing::Test {
protected:
    rx::VirtualScheduler scheduler;
    LocationAuthorization authorization{AuthorizationStatus::AuthorizedWhenInUse};
    Recorder recorder{scheduler};

    // The manager gets the delegate's address, so the delegate must live longer than the manager;
    // tests that add a Recorder of their own declare it first. All managers of one test share the
    // fixture's permission, so a change of status reaches each of them.
    std::unique_ptr<LocationManager> manager(std::shared_ptr<LocationSource> source, Recorder& delegate) {
        auto m = std::make_unique<LocationManager>(std::move(source), authorization);
        m->setDelegate(&delegate);
        return m;
    }
};

TEST_F(LocationManagerTest, ReplaysTheWalkInVirtualTime) {
    auto source = NmeaReplaySource::fromFile(scheduler, walkPath);
    // Copied before the next line moves the source away; the copy is what the delivered fixes are
    // compared with.
    const NmeaLog log = source->log();
    auto m = manager(std::move(source), recorder);
    m->startUpdatingLocation();
    EXPECT_TRUE(recorder.batches.empty()); // never inside the call

    // Runs what is due at 0 s without moving the clock, so just the first fix arrives.
    scheduler.runPending();
    ASSERT_EQ(recorder.batches.size(), 1u);
    EXPECT_EQ(recorder.batches[0].locations.front(), *log.epochs[0].location);
    EXPECT_EQ(recorder.statuses, std::vector{AuthorizationStatus::AuthorizedWhenInUse});

    // One millisecond short of the second fix, then exactly on it, which shows that replay neither
    // rounds nor runs early.
    scheduler.advanceBy(999ms);
    EXPECT_EQ(recorder.batches.size(), 1u);
    scheduler.advanceBy(1ms);
    EXPECT_EQ(recorder.batches.size(), 2u);

    scheduler.advanceBy(1h);
    // Each fix at the gap its log records, the pause at the crossing included; the epoch without
    // a position gives nothing.
    const std::vector<milliseconds> expected{0s, 1s, 2s, 3s, 4s, 5s, 11s, 12s, 13s, 14s, 15s, 17s};
    EXPECT_EQ(recorder.times(), expected);
    const auto locations = recorder.locations();
    ASSERT_EQ(locations.size(), 12u);
    // 2.9 knots x 0.514444 = 1.4919, so the speed is held in metres per second, not in the knots
    // of the log.
    EXPECT_NEAR(locations[0].speed, 1.4919, 1e-4); // 2.9 knots
    EXPECT_EQ(locations[0].course, 90.0);
    EXPECT_EQ(locations[6].course, 0.0);
    // No real speed is negative, so -1 can't be mistaken for a standstill, which is 0.
    EXPECT_EQ(locations[11].speed, -1);
    EXPECT_TRUE(recorder.errors.empty());
    EXPECT_TRUE(recorder.headings.empty()); // heading updates were not asked for
    // The manager keeps the newest fix after the replay has run out.
    EXPECT_EQ(m->location(), locations.back());
}

TEST_F(LocationManagerTest, HeadingsFlowOnlyWhileAskedForAndPassTheHeadingFilter) {
    auto source = std::make_shared<NmeaReplaySource>(scheduler, track({0}, {10, 12, 16, 359, 2}));
    EXPECT_TRUE(source->providesHeading());
    auto m = manager(source, recorder);
    // Turns are measured from the last heading handed out, not the last received: 16 is only 4
    // degrees from 12, but 12 was dropped, and from 10 it is 6, enough to pass.
    m->setHeadingFilter(5);
    m->startUpdatingHeading(); // no position updates: the heading needs no permission either
    scheduler.advanceBy(1h);

    std::vector<double> degrees;
    for (const Heading& h : recorder.headings)
        degrees.push_back(h.trueHeading);
    // 12 turned 2 degrees from 10; 359 is 17 degrees from 16 across north; 2 is 3 from 359.
    EXPECT_EQ(degrees, (std::vector<double>{10, 16, 359}));
    // The log does hold one fix, at 0 s; it must not arrive, as only headings were asked for.
    EXPECT_TRUE(recorder.batches.empty());
}

TEST_F(LocationManagerTest, AnInvalidHeadingAsksOnceWhetherTheCalibrationDisplayShows) {
    // The manager may ask its delegate once per stretch of invalid headings, and the display
    // follows the answer. A valid heading or a stop ends the stretch and hides the display;
    // dismissing hides it too but leaves the stretch running, so the next invalid heading neither
    // asks nor shows it again.
    enum Step { Invalid, Valid, Dismiss, Stop, Start };
    // Each row lists the steps, the number of questions and the states published. For Invalid,
    // Valid, Invalid with the answer yes: the first asks and shows, the second hides, the third
    // asks again and shows, so two questions and false, true, false, true.
    const struct {
        const char* what;
        bool answer;
        std::vector<Step> steps;
        int questions;
        std::vector<bool> shown; // every state published, the first on subscribing
    } cases[] = {
        {"answered no", false, {Invalid, Invalid}, 1, {false}},
        {"answered yes", true, {Invalid}, 1, {false, true}},
        {"invalid again in the same stretch", true, {Invalid, Invalid, Invalid}, 1, {false, true}},
        {"a valid heading ends the stretch", true, {Invalid, Valid, Invalid}, 2, {false, true, false, true}},
        {"dismissed", true, {Invalid, Dismiss, Invalid}, 1, {false, true, false}},
        {"heading updates stopped", true, {Invalid, Stop}, 1, {false, true, false}},
        {"stopped and started again", true, {Invalid, Stop, Start, Invalid}, 2, {false, true, false, true}},
        {"valid headings only", true, {Valid, Valid}, 0, {false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new delegate, compass and manager for each row, so counts and stretches can't carry
        // over.
        Recorder delegate(scheduler);
        delegate.calibrationAnswer = c.answer;
        auto compass = std::make_shared<Compass>(scheduler);
        auto m = manager(compass, delegate);
        // The steps repeat the same direction, which any heading filter above zero would drop;
        // without it every step gets through and can be counted.
        m->setHeadingFilter(filterNone);
        m->startUpdatingHeading();
        // Declared before the subscription, which writes to it through a reference, so that it is
        // destroyed after it.
        std::vector<bool> shown;
        auto watching = m->headingCalibrationDisplay().sink([&](bool showing) { shown.push_back(showing); });
        for (Step step : c.steps) {
            switch (step) {
            case Invalid:
                // The negative accuracy is what makes this heading invalid; its direction is the
                // same as in the valid one.
                compass->give(Heading{120, 121, -1});
                break;
            case Valid:
                compass->give(Heading{120, 121, 3});
                break;
            case Dismiss:
                m->dismissHeadingCalibrationDisplay();
                break;
            case Stop:
                m->stopUpdatingHeading();
                break;
            case Start:
                m->startUpdatingHeading();
                break;
            }
        }
        EXPECT_EQ(delegate.calibrationQuestions, c.questions);
        EXPECT_EQ(shown, c.shown);
        // The state that can be asked for must match the last one published.
        EXPECT_EQ(m->isDisplayingHeadingCalibration(), c.shown.back());
        // Every heading still reaches the delegate, the invalid ones too.
        EXPECT_EQ(delegate.headings.size(),
                  std::size_t(std::count_if(c.steps.begin(), c.steps.end(),
                                            [](Step s) { return s == Invalid || s == Valid; })));
    }
}

// With a filter of 5 metres, 3 is dropped and 6 passes because it is 6 from 0, though only 3 from
// the fix before it. 12 is 6 further on, 13 only 1, and 20 is 8 from 12. Measuring from the
// dropped fixes would lose 6.
TEST_F(LocationManagerTest, DistanceFilterMeasuresFromTheLastFixHandedOut) {
    auto m = manager(std::make_shared<NmeaReplaySource>(scheduler, track({0, 3, 6, 12, 13, 20})), recorder);
    m->setDistanceFilter(5);
    m->startUpdatingLocation();
    scheduler.advanceBy(1h);

    // Turns latitudes back into metres with the formula of track(); rounding takes away the
    // floating-point remainder so that whole numbers can be compared.
    std::vector<long> north;
    for (const Location& l : recorder.locations())
        north.push_back(std::lround((l.latitude + 37.8124517) * 111000.0));
    EXPECT_EQ(north, (std::vector<long>{0, 6, 12, 20}));
}

TEST_F(LocationManagerTest, FixesDueTogetherArriveAsOneBatchNewestLast) {
    NmeaLog log = track({0, 10, 20});
    // Moves the third fix from 2 s to 1 s, so the log gives one fix at 0 s and two at 1 s: two
    // batches, the second with both in log order.
    log.epochs[2].time = log.epochs[1].time; // two fixes of one moment
    auto m = manager(std::make_shared<NmeaReplaySource>(scheduler, log), recorder);
    m->startUpdatingLocation();
    scheduler.advanceBy(1h);
    ASSERT_EQ(recorder.batches.size(), 2u);
    ASSERT_EQ(recorder.batches[1].locations.size(), 2u);
    EXPECT_EQ(recorder.batches[1].locations.back(), *log.epochs[2].location);
}

TEST_F(LocationManagerTest, FixedSourceGivesItsOneFixToEveryListener) {
    // A still location has speed 0, which is known, but course -1, as something that doesn't move
    // has no direction.
    const Location centre = FixedLocationSource::stillLocation({-37.8124517, 144.9595111});
    auto source = std::make_shared<FixedLocationSource>(scheduler, centre);
    auto first = manager(source, recorder);
    first->startUpdatingLocation();
    // A whole hour brings the fix once; it is not repeated on a timer.
    scheduler.advanceBy(1h);
    EXPECT_EQ(recorder.locations(), std::vector{centre});
    EXPECT_EQ(recorder.locations()[0].speed, 0);
    EXPECT_EQ(recorder.locations()[0].course, -1);

    // Joins an hour after the fix was first given and must still get it, without the clock moving.
    Recorder late(scheduler);
    auto second = manager(source, late);
    second->startUpdatingLocation();
    scheduler.runPending();
    EXPECT_EQ(late.locations(), std::vector{centre});
    EXPECT_EQ(recorder.locations().size(), 1u); // the first listener is not told again
}

TEST_F(LocationManagerTest, ManagersShareOneReplayAndItsWorldKeepsMoving) {
    auto source = std::make_shared<NmeaReplaySource>(scheduler, track({0, 10, 20, 30, 40, 50}));
    // Both managers hold the same source object, so there is one replay whose position both see,
    // not one replay for each.
    auto first = manager(source, recorder);
    first->startUpdatingLocation();
    scheduler.advanceBy(2500ms); // fixes at 0, 1, 2 s

    Recorder joined(scheduler);
    auto second = manager(source, joined);
    second->startUpdatingLocation(); // joins at 2.5 s: the newest fix at once, then in step
    scheduler.advanceBy(1s);
    // The fix of 2 s is handed to the newcomer at 2.5 s, the time it joined; the next one comes at
    // 3 s, the same moment as for the first manager.
    EXPECT_EQ(joined.times(), (std::vector<milliseconds>{2500ms, 3s}));
    EXPECT_EQ(joined.locations().front(), recorder.locations()[2]);
    EXPECT_EQ(joined.locations().back(), recorder.locations().back());

    // Both have to stop, so that nobody is listening while the log's time goes on from 3.5 s to 5
    // s.
    first->stopUpdatingLocation();
    second->stopUpdatingLocation();
    scheduler.advanceBy(1500ms); // 5 s: the fixes of 4 and 5 s passed unseen
    // Four by now, from 0, 1, 2 and 3 s. The restart adds two: the fix 30 metres north again, then
    // the one at 50, while the one at 40 is passed over.
    const auto seen = recorder.locations().size();
    first->startUpdatingLocation();
    scheduler.runPending();
    // On restart: the last fix seen, then the newest one that fell due meanwhile.
    ASSERT_EQ(recorder.locations().size(), seen + 2);
    EXPECT_NEAR(recorder.locations().back().latitude, -37.8124517 + 50 / 111000.0, 1e-9);
}

TEST_F(LocationManagerTest, PositionsWaitForPermissionAndStopWhenItIsWithdrawn) {
    // Takes back the permission the fixture gives, before the manager exists.
    authorization.setStatus(AuthorizationStatus::NotDetermined);
    auto m = manager(std::make_shared<NmeaReplaySource>(scheduler, track({0, 10, 20, 30})), recorder);
    m->startUpdatingLocation();
    scheduler.advanceBy(1500ms);
    EXPECT_TRUE(recorder.batches.empty());
    // No position may be read from the manager either while permission is undecided.
    EXPECT_EQ(m->location(), std::nullopt);
    EXPECT_EQ(recorder.statuses,
              std::vector{AuthorizationStatus::NotDetermined}); // told once the delegate is set

    // No policy is set, and then a request is granted.
    m->requestWhenInUseAuthorization();
    scheduler.runPending();
    EXPECT_EQ(recorder.statuses.back(), AuthorizationStatus::AuthorizedWhenInUse);
    EXPECT_EQ(recorder.batches.size(), 1u); // the replay starts now: its first fix, at once

    authorization.setStatus(AuthorizationStatus::Denied); // withdrawn in the settings
    // The log still has three fixes to give, so an unchanged batch count shows that the denial
    // stopped them. The manager also forgets the position it had, so location() is empty again.
    scheduler.advanceBy(1h);
    EXPECT_EQ(recorder.statuses.back(), AuthorizationStatus::Denied);
    EXPECT_EQ(recorder.batches.size(), 1u);
    EXPECT_EQ(m->location(), std::nullopt);
}

TEST_F(LocationManagerTest, RequestsFollowThePolicyAndAskOnlyOnce) {
    authorization.setStatus(AuthorizationStatus::NotDetermined);
    // The policy plays the user who answers the question; here it refuses whatever is asked.
    authorization.setPolicy([](LocationAuthorization::Request) { return AuthorizationStatus::Denied; });
    auto m = manager(std::make_shared<FixedLocationSource>(scheduler, Location{}), recorder);
    m->requestWhenInUseAuthorization();
    EXPECT_EQ(m->authorizationStatus(), AuthorizationStatus::Denied);
    m->startUpdatingLocation();
    scheduler.advanceBy(1h);
    EXPECT_TRUE(recorder.batches.empty());
    // Starting without permission reports one error, not one for each fix held back.
    EXPECT_EQ(recorder.errors, std::vector{LocationError::Code::Denied});

    // Without a policy a request would be granted, as the test before this one shows, so a status
    // that stays Denied proves that the earlier refusal stands.
    authorization.setPolicy({}); // a later request is not asked again
    m->requestWhenInUseAuthorization();
    EXPECT_EQ(m->authorizationStatus(), AuthorizationStatus::Denied);

    // "Always" may be asked once after "when in use"; declining it keeps "when in use".
    LocationAuthorization app;
    // Grants "when in use" and refuses "always".
    app.setPolicy([](LocationAuthorization::Request r) {
        return r == LocationAuthorization::Request::WhenInUse ? AuthorizationStatus::AuthorizedWhenInUse
                                                              : AuthorizationStatus::Denied;
    });
    app.request(LocationAuthorization::Request::WhenInUse);
    app.request(LocationAuthorization::Request::Always);
    EXPECT_EQ(app.status(), AuthorizationStatus::AuthorizedWhenInUse);
    // Now "always" would be granted if it were asked again; the status stays because its one
    // question has been used up.
    app.setPolicy({});
    app.request(LocationAuthorization::Request::Always);
    EXPECT_EQ(app.status(), AuthorizationStatus::AuthorizedWhenInUse);
}

// A permission granted is kept for the next launch, in the file named for it; a refusal, or a
// file that holds anything else, leaves the next launch undecided, to ask again.
TEST(LocationAuthorization, AGrantIsKeptForTheNextLaunchAndNothingElseIs) {
    using Request = LocationAuthorization::Request;
    // firstLaunch acts on a fresh LocationAuthorization that already knows its file; nextLaunch is
    // the status a second one must find when it is given the same file.
    struct Case {
        const char* name;
        std::function<void(LocationAuthorization&)> firstLaunch;
        AuthorizationStatus nextLaunch;
    };
    const std::vector<Case> cases{
        {"granted when in use", [](LocationAuthorization& a) { a.request(Request::WhenInUse); },
         AuthorizationStatus::AuthorizedWhenInUse},
        {"granted always", [](LocationAuthorization& a) { a.request(Request::Always); },
         AuthorizationStatus::AuthorizedAlways},
        {"upgraded to always",
         [](LocationAuthorization& a) {
             a.request(Request::WhenInUse);
             a.request(Request::Always);
         },
         AuthorizationStatus::AuthorizedAlways},
        {"nothing asked", [](LocationAuthorization&) {}, AuthorizationStatus::NotDetermined},
        {"refused when asked",
         [](LocationAuthorization& a) {
             a.setPolicy([](Request) { return AuthorizationStatus::Denied; });
             a.request(Request::WhenInUse);
         },
         AuthorizationStatus::NotDetermined},
        {"granted, then refused by the location service",
         [](LocationAuthorization& a) {
             a.request(Request::WhenInUse);
             // The request has already stored the grant, so the later refusal must also take the
             // file away, or the next launch would start out authorised.
             a.setStatus(AuthorizationStatus::Denied);
         },
         AuthorizationStatus::NotDetermined},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so a file left by one can't pass for the grant of the next.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("orvel.location-permission"));
        {
            // The block ends the first launch: the object is gone before the next one reads the
            // file, so nothing but the file links the two.
            LocationAuthorization first;
            first.rememberIn(path);
            c.firstLaunch(first);
        }
        LocationAuthorization next;
        next.rememberIn(path);
        EXPECT_EQ(next.status(), c.nextLaunch) << c.name;
        // The file itself is the grant: it exists exactly when the next launch is authorised, and
        // is not left behind empty or holding a refusal.
        EXPECT_EQ(QFile::exists(path), isAuthorized(c.nextLaunch)) << c.name;
    }

    // A kept "when in use" may still be upgraded to "always" once.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvel.location-permission"));
    {
        LocationAuthorization first;
        first.rememberIn(path);
        first.request(Request::WhenInUse);
    }
    LocationAuthorization next;
    next.rememberIn(path);
    // The status read from the file must not count as an "always" already asked for, or this
    // request would be ignored.
    next.request(Request::Always);
    EXPECT_EQ(next.status(), AuthorizationStatus::AuthorizedAlways);
}

TEST(LocationAuthorization, AnUnusableFileIsNoGrantAndLosesNothingOfThisLaunch) {
    QTemporaryDir dir;
    // The third text names a real grant but lacks the newline at its end, and the fourth has a
    // second line; near misses are refused like an empty file or 4096 bytes of 0xff. Only the
    // exact content counts.
    for (const QByteArray& content : {QByteArray("yes\n"), QByteArray(), QByteArray("when-in-use"),
                                      QByteArray("when-in-use\nalways\n"), QByteArray(4096, '\xff')}) {
        const QString path = dir.filePath(QStringLiteral("odd"));
        QFile file(path);
        // All rounds use the same path, and Truncate clears the valid grant that the round before
        // wrote at its end.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        // Closing writes out what QFile still buffers; until then the reader below might find an
        // empty file.
        file.close();
        LocationAuthorization authorization;
        authorization.rememberIn(path);
        EXPECT_EQ(authorization.status(), AuthorizationStatus::NotDetermined)
            << content.left(40).toStdString();
        // A grant now replaces what was there.
        authorization.request(LocationAuthorization::Request::WhenInUse);
        // Reading it back in a second object proves that the odd content was replaced on disk, not
        // only the status in memory.
        LocationAuthorization next;
        next.rememberIn(path);
        EXPECT_EQ(next.status(), AuthorizationStatus::AuthorizedWhenInUse);
    }

    // Where nothing can be written (a folder stands at the path), the grant holds for this launch.
    const QString folder = dir.filePath(QStringLiteral("folder"));
    // A folder can't be opened as a file for reading or writing, which makes both rememberIn and
    // the later save fail.
    ASSERT_TRUE(QDir().mkpath(folder));
    LocationAuthorization authorization;
    authorization.rememberIn(folder);
    EXPECT_EQ(authorization.status(), AuthorizationStatus::NotDetermined);
    authorization.request(LocationAuthorization::Request::WhenInUse);
    EXPECT_EQ(authorization.status(), AuthorizationStatus::AuthorizedWhenInUse);
    // The failed save must leave the folder in place, not replace it with a file.
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// A manager made in a launch after the grant reports it at once and needs no request to deliver
// positions.
TEST(LocationAuthorization, AManagerOnAKeptGrantStartsWithoutAsking) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvel.location-permission"));
    {
        LocationAuthorization first;
        first.rememberIn(path);
        first.request(LocationAuthorization::Request::WhenInUse);
    }
    // Declared ahead of the source, the recorder and the manager that use it, so it is destroyed
    // after them.
    rx::VirtualScheduler scheduler;
    LocationAuthorization authorization;
    authorization.rememberIn(path);
    Recorder recorder(scheduler);
    const Location centre = FixedLocationSource::stillLocation({-37.8124517, 144.9595111});
    LocationManager manager(std::make_shared<FixedLocationSource>(scheduler, centre), authorization);
    manager.setDelegate(&recorder);
    // Delivers the status before any updates are started, so the one status recorded below comes
    // from setting the delegate alone.
    scheduler.runPending();
    EXPECT_EQ(recorder.statuses, std::vector{AuthorizationStatus::AuthorizedWhenInUse});
    manager.startUpdatingLocation();
    scheduler.runPending();
    EXPECT_EQ(recorder.locations(), std::vector{centre});
}

TEST_F(LocationManagerTest, TemporaryFullAccuracyIsGrantedOnTheDesktop) {
    authorization.setAccuracy(AccuracyAuthorization::ReducedAccuracy);
    auto m = manager(std::make_shared<FixedLocationSource>(scheduler, Location{}), recorder);
    // Answered within the call; the scheduler is never run. The text names the purpose of the
    // request, and no policy is needed for the grant.
    m->requestTemporaryFullAccuracyAuthorization(QStringLiteral("Navigation"));
    EXPECT_EQ(m->accuracyAuthorization(), AccuracyAuthorization::FullAccuracy);
}

TEST_F(LocationManagerTest, SourceFailuresReachTheDelegateAndARefusalDeniesTheApp) {
    // An unreadable path still gives a source; the failure shows up as an error to the delegate
    // once updates start, so the caller has nothing to check here.
    auto unreadable =
        manager(NmeaReplaySource::fromFile(scheduler, QStringLiteral("/nonexistent/walk.nmea")), recorder);
    unreadable->startUpdatingLocation();
    scheduler.advanceBy(1h);
    // Exactly one error in an hour: a source that failed doesn't go on reporting it.
    EXPECT_EQ(recorder.errors, std::vector{LocationError::Code::LocationUnknown});
    EXPECT_TRUE(recorder.batches.empty());

    // A recorder of its own keeps these errors apart from those of the first manager, which is
    // still alive.
    Recorder system(scheduler);
    // A positioning plugin that doesn't exist is told with the same code as a log that can't be
    // read.
    auto missing =
        manager(std::make_shared<SystemLocationSource>(scheduler, QStringLiteral("no-such-plugin")), system);
    missing->startUpdatingLocation();
    scheduler.advanceBy(1h);
    EXPECT_EQ(system.errors, std::vector{LocationError::Code::LocationUnknown});
}

TEST_F(LocationManagerTest, DroppingAManagerStopsItsSource) {
    // The test keeps its own share of the source, so the manager's end, not the source's, has to
    // stop the replay.
    auto source = std::make_shared<NmeaReplaySource>(scheduler, track({0, 10, 20}));
    {
        auto m = manager(source, recorder);
        m->startUpdatingLocation();
        scheduler.advanceBy(500ms);
    }
    scheduler.advanceBy(1h); // nothing reaches the dropped manager's delegate
    EXPECT_EQ(recorder.batches.size(), 1u);
    // The fix due at 1 s was already waiting when the manager went. No pending work means its
    // timer was cancelled, not just that its result was ignored.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(LocationSourceChoice, ReadsTheThreeForms) {
    // Latitude comes first, then longitude, with a comma between them.
    const auto fixed = LocationSourceChoice::parse(QStringLiteral("fixed:-37.8124517,144.9595111"));
    ASSERT_TRUE(fixed.ok());
    EXPECT_EQ(fixed.value().kind, LocationSourceChoice::Kind::Fixed);
    EXPECT_EQ(fixed.value().fixedCoordinate, (GeoCoordinate{-37.8124517, 144.9595111}));
    const auto nmea = LocationSourceChoice::parse(QStringLiteral("nmea:/tmp/walk.nmea"));
    ASSERT_TRUE(nmea.ok());
    EXPECT_EQ(nmea.value().nmeaPath, QStringLiteral("/tmp/walk.nmea"));
    // Blanks around the text are ignored.
    EXPECT_EQ(LocationSourceChoice::parse(QStringLiteral(" system ")).value().kind,
              LocationSourceChoice::Kind::System);
    // What toString writes must be readable by parse and give back the same coordinate, without
    // losing digits.
    EXPECT_EQ(LocationSourceChoice::parse(fixed.value().toString()).value().fixedCoordinate,
              fixed.value().fixedCoordinate);

    // Among the refused are one number or three instead of two, a latitude beyond 90, a longitude
    // beyond 180, and nan and inf, which many number parsers accept. A form with nothing after its
    // colon is refused as well.
    for (const char* bad : {"", "gps", "fixed:", "fixed:1", "fixed:-37,144,3", "fixed:abc,144", "fixed:91,0",
                            "fixed:0,181", "fixed:nan,0", "fixed:inf,0", "fixed:-37;144", "nmea:"}) {
        const auto choice = LocationSourceChoice::parse(QString::fromLatin1(bad));
        EXPECT_FALSE(choice.ok()) << bad;
        // The error is read only if there is one, so a text wrongly accepted fails the check above
        // and the loop goes on to the next.
        if (!choice.ok()) {
            EXPECT_FALSE(choice.error().isEmpty());
        }
    }
}

} // namespace
} // namespace orvel
