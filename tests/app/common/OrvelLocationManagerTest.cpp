/*
 * Drives OrvelLocationManager in two ways: through a LocationManager fed by a fixed or replayed
 * source, and by calling its delegate methods directly. The sources run on a virtual scheduler, so
 * a test has to run or advance it before their reports arrive. The fixture's authorization is
 * shared with the manager, which lets a test grant or withdraw permission midway. Analytics events
 * go to a temporary directory and are read back from its file. The last test stands apart and
 * checks how an environment variable chooses the source.
 */
#include "app/common/OrvelLocationManager.h"
#include "app/common/AnalyticsManager.h"
#include "app/common/DebugLog.h"
#include "platform/location/FixedLocationSource.h"
#include "platform/location/NmeaReplaySource.h"
#include "platform/reactive/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// Returns the event names in the order they were written, one JSON object to a line. A file that
// can't be opened gives an empty list, so a caller that expects events fails on its own
// comparison. On the way it also checks that no entry carries parameters.
QStringList namedEvents(const QTemporaryDir& dir) {
    QFile file(dir.filePath(QStringLiteral("named-events.jsonl")));
    QStringList events;
    if (!file.open(QIODevice::ReadOnly))
        return events;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Splitting at newlines leaves an empty piece after a final newline, which is not an
        // entry.
        if (line.isEmpty())
            continue;
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        EXPECT_FALSE(entry.contains(QStringLiteral("parameters"))) << line.constData();
        events.append(entry.value(QStringLiteral("event")).toString());
    }
    return events;
}

// The speed is in metres per second, as the sources give it; the manager publishes kilometres per
// hour.
Location fix(double latitude, double longitude, double speed, double accuracy = 5) {
    Location location;
    location.latitude = latitude;
    location.longitude = longitude;
    location.speed = speed;
    location.horizontalAccuracy = accuracy;
    return location;
}

class OrvelLocationManagerTest : public ::testing::Test {
protected:
    rx::VirtualScheduler scheduler;
    LocationAuthorization authorization;
    // Declared before analytics, which takes its path while the members are initialised in order.
    // It is also destroyed later, so the directory outlasts the client that writes to it.
    QTemporaryDir analyticsDir;
    std::unique_ptr<AnalyticsManager> analytics = AnalyticsManager::withLogDirectory(analyticsDir.path());
    ScopedPrintCapture quiet; // the analytics clients print each event

    // The result owns its LocationManager, but gets analytics as a plain pointer that the fixture
    // keeps owning. A manager must therefore not outlive the fixture, which holds when it is a
    // local of the test.
    std::unique_ptr<OrvelLocationManager> make(std::shared_ptr<LocationSource> source) {
        return std::make_unique<OrvelLocationManager>(
            std::make_unique<LocationManager>(std::move(source), authorization), analytics.get());
    }
    // For tests in which the position given by the source does not matter.
    std::unique_ptr<OrvelLocationManager> make() {
        return make(std::make_shared<FixedLocationSource>(scheduler, Location{}));
    }
};

TEST_F(OrvelLocationManagerTest, PermissionFlowPublishesPositionsAndLogsOnAndOff) {
    auto manager = make(std::make_shared<FixedLocationSource>(scheduler, fix(-37.8124517, 144.9595111, 10)));
    std::vector<std::optional<Coordinate>> published;
    // Subscribing delivers the current value at once, which accounts for the first absent entry
    // checked at the end.
    auto subscription =
        manager->usersLocation().sink([&](const std::optional<Coordinate>& c) { published.push_back(c); });

    scheduler.runPending(); // the first status report: not determined
    EXPECT_FALSE(manager->hasLocationPermissions());
    EXPECT_EQ(namedEvents(analyticsDir), QStringList{QStringLiteral("location_services_off")});

    manager->requestPermissions();
    scheduler.runPending();
    EXPECT_TRUE(manager->hasLocationPermissions());
    ASSERT_TRUE(manager->usersLocation().value());
    // Equality of Coordinate compares the position only, so speed and accuracy need their own
    // checks.
    EXPECT_EQ(*manager->usersLocation().value(), (Coordinate{-37.8124517, 144.9595111}));
    EXPECT_DOUBLE_EQ(manager->usersLocation().value()->speed, 36.0); // 10 m/s in km/h
    EXPECT_DOUBLE_EQ(manager->usersLocation().value()->horizontalAccuracy, 5.0);

    authorization.setStatus(AuthorizationStatus::Denied); // withdrawn in the settings
    // Repeated absent values are published and not merged, so a further report during this hour
    // would raise the count above the four expected below.
    scheduler.advanceBy(1h);
    EXPECT_FALSE(manager->usersLocation().value());
    EXPECT_EQ(namedEvents(analyticsDir),
              (QStringList{QStringLiteral("location_services_off"), QStringLiteral("location_services_on"),
                           QStringLiteral("location_services_off")}));
    // Absent at first, absent for the undetermined report, the fix, absent once withdrawn.
    ASSERT_EQ(published.size(), 4u);
    EXPECT_FALSE(published[0]);
    EXPECT_FALSE(published[1]);
    EXPECT_TRUE(published[2]);
    EXPECT_FALSE(published[3]);
}

TEST_F(OrvelLocationManagerTest, EveryAuthorisedReportRestartsUpdatesAndLogsOn) {
    authorization.setStatus(AuthorizationStatus::AuthorizedAlways);
    auto manager = make();
    scheduler.runPending();
    // Repeats the report by hand with an unchanged status. It is not filtered out as a duplicate,
    // so a second "on" event is logged.
    manager->locationManagerDidChangeAuthorization(manager->coreLocationManager(),
                                                   AuthorizationStatus::AuthorizedAlways);
    EXPECT_TRUE(manager->coreLocationManager().isUpdatingLocation());
    EXPECT_EQ(namedEvents(analyticsDir),
              (QStringList{QStringLiteral("location_services_on"), QStringLiteral("location_services_on")}));
    for (auto status :
         {AuthorizationStatus::NotDetermined, AuthorizationStatus::Restricted, AuthorizationStatus::Denied,
          AuthorizationStatus::AuthorizedAlways, AuthorizationStatus::AuthorizedWhenInUse}) {
        // The scheduler is not run between the two lines: the permission is read from the current
        // status and not from the last report delivered.
        authorization.setStatus(status);
        EXPECT_EQ(manager->hasLocationPermissions(), isAuthorized(status));
    }
}

TEST_F(OrvelLocationManagerTest, PublishesTheNewestFixWithItsSpeedInKilometresPerHour) {
    auto manager = make();
    LocationManager& core = manager->coreLocationManager();
    // The factor is 3.6, so 10 m/s gives 36 km/h. The marker for no speed is converted too, from
    // -1 to -3.6, so readers have to test for a negative speed and not for -1.
    const struct {
        double metresPerSecond;
        double kilometresPerHour;
    } speeds[] = {{10, 36}, {-1, -3.6}, {0, 0}, {1.5, 5.4}};
    for (const auto& s : speeds) {
        const Location location = fix(-37.81, 144.96, s.metresPerSecond, 12);
        manager->locationManagerDidUpdateLocations(core, std::span<const Location>(&location, 1));
        ASSERT_TRUE(manager->usersLocation().value());
        EXPECT_DOUBLE_EQ(manager->usersLocation().value()->speed, s.kilometresPerHour);
        EXPECT_DOUBLE_EQ(manager->usersLocation().value()->horizontalAccuracy, 12);
    }

    // Of several fixes in one report the last is taken: 2 m/s from the second gives 7.2 km/h.
    const std::vector<Location> batch{fix(-37.80, 144.90, 1), fix(-37.82, 144.97, 2)};
    manager->locationManagerDidUpdateLocations(core, batch);
    EXPECT_EQ(*manager->usersLocation().value(), (Coordinate{-37.82, 144.97}));
    EXPECT_DOUBLE_EQ(manager->usersLocation().value()->speed, 7.2);

    // An empty report clears the position; the earlier one is not kept.
    manager->locationManagerDidUpdateLocations(core, {});
    EXPECT_FALSE(manager->usersLocation().value());
}

TEST_F(OrvelLocationManagerTest, AFailurePublishesAbsentAndIsKeptUntilPermissionIsAskedAgain) {
    auto manager = make();
    LocationManager& core = manager->coreLocationManager();
    const Location location = fix(-37.81, 144.96, 3);
    // Publishes a position first, so that its absence after the failure is a real change.
    manager->locationManagerDidUpdateLocations(core, std::span<const Location>(&location, 1));
    const LocationError error{LocationError::Code::LocationUnknown, QStringLiteral("no fix")};
    manager->locationManagerDidFail(core, error);
    EXPECT_FALSE(manager->usersLocation().value());
    EXPECT_EQ(manager->lastError(), error);

    // The error is cleared by the call itself, before the scheduler has run.
    manager->requestPermissions();
    EXPECT_FALSE(manager->lastError());
}

TEST_F(OrvelLocationManagerTest, HeadingPrefersAPositiveTrueHeadingAndIgnoresInvalidOnes) {
    auto manager = make();
    LocationManager& core = manager->coreLocationManager();
    // The rows run in order on one manager, so each depends on those before it. The fields are
    // magnetic heading, true heading and accuracy; a negative accuracy makes the heading invalid,
    // while 0 is still valid. The row with 200 and accuracy -1 therefore leaves the 90 of the row
    // above it.
    const struct {
        Heading heading;
        double expected;
    } steps[] = {
        {{30, 40, -1}, -1},  // invalid before any valid heading: still -1
        {{12, 0, 5}, 12},    // true heading exactly 0 falls back to magnetic
        {{80, 90, 5}, 90},   // true heading
        {{10, 200, -1}, 90}, // invalid: the previous value stays
        {{45, -1, 0}, 45},   // no true heading: magnetic
    };
    EXPECT_EQ(manager->userHeading(), -1.0);
    for (const auto& step : steps) {
        manager->locationManagerDidUpdateHeading(core, step.heading);
        EXPECT_EQ(manager->userHeading(), step.expected);
    }
}

TEST_F(OrvelLocationManagerTest, ACompassNeedingCalibrationShowsTheCalibrationDisplayUntilItIsValidAgain) {
    // A replayed compass that has no heading to give at 1 and 2 s, then a valid one at 3 s.
    auto manager = make(NmeaReplaySource::fromFile(
        scheduler, QStringLiteral(ORVEL_SOURCE_DIR "/tests/fixtures/location/compass-calibration.nmea")));
    const LocationManager& core = manager->coreLocationManager();
    // No permission is granted in this test, yet the headings arrive: they do not depend on the
    // location authorisation.
    manager->startUpdateHeading();
    // The checks fall halfway between the whole seconds of the replay, so they do not depend on
    // what happens first at the exact instant of a report.
    scheduler.advanceBy(500ms);
    EXPECT_EQ(manager->userHeading(), 88.5);
    EXPECT_FALSE(core.isDisplayingHeadingCalibration());

    scheduler.advanceBy(1s); // 1.5 s: not valid, the app lets the display show
    EXPECT_TRUE(core.isDisplayingHeadingCalibration());
    EXPECT_EQ(manager->userHeading(), 88.5); // the invalid heading is not taken
    scheduler.advanceBy(1s);                 // 2.5 s: still invalid, still shown
    EXPECT_TRUE(core.isDisplayingHeadingCalibration());
    scheduler.advanceBy(1s); // 3.5 s: calibrated
    EXPECT_FALSE(core.isDisplayingHeadingCalibration());
    EXPECT_EQ(manager->userHeading(), 90.0);
}

TEST_F(OrvelLocationManagerTest, ReplayedWalkGivesSpeedAndHeading) {
    // Set before the manager is made, so its first report is already an authorised one and
    // positions flow without a request.
    authorization.setStatus(AuthorizationStatus::AuthorizedWhenInUse);
    auto manager = make(NmeaReplaySource::fromFile(
        scheduler, QStringLiteral(ORVEL_SOURCE_DIR "/tests/fixtures/location/melbourne-walk.nmea")));
    manager->startUpdateHeading();
    scheduler.advanceBy(2500ms);
    ASSERT_TRUE(manager->usersLocation().value());
    // 2.9 knots is 5.3708 km/h. The value passes through metres per second on its way, hence the
    // small tolerance.
    EXPECT_NEAR(manager->usersLocation().value()->speed, 2.9 * 1.852, 1e-9); // knots in km/h
    // NMEA gives degrees and decimal minutes: 57.5727 minutes are 0.959545 degrees, so the
    // longitude is 144.959545.
    EXPECT_NEAR(manager->usersLocation().value()->longitude, 144 + 57.5727 / 60, 1e-12);
    EXPECT_EQ(manager->userHeading(), 90.5);

    // Stops only the headings. During the next hour the heading stays at its last value while
    // positions go on to the end of the replay, where the missing speed of -1 shows as -3.6.
    manager->stopUpdateHeading();
    scheduler.advanceBy(1h);
    EXPECT_EQ(manager->userHeading(), 90.5);
    EXPECT_DOUBLE_EQ(manager->usersLocation().value()->speed, -3.6); // the last fix has no speed
}

TEST(OrvelLocationManagerSource, EnvironmentChoosesTheSourceAndABadValueIsIgnored) {
    // The variable belongs to the whole process, so its value is kept and put back at the end.
    const QByteArray saved = qgetenv("ORVEL_LOCATION");
    const GeoCoordinate centre{-37.8124517, 144.9595111};
    ScopedPrintCapture capture;

    // When unset, the choice depends on the argument: a given centre becomes a fixed position, and
    // without one the system's source is used.
    qunsetenv("ORVEL_LOCATION");
    EXPECT_EQ(OrvelLocationManager::sourceChoice(centre).kind, LocationSourceChoice::Kind::Fixed);
    EXPECT_EQ(OrvelLocationManager::sourceChoice(centre).fixedCoordinate, centre);
    EXPECT_EQ(OrvelLocationManager::sourceChoice(std::nullopt).kind, LocationSourceChoice::Kind::System);

    qputenv("ORVEL_LOCATION", "nmea:/var/tmp/trip.nmea");
    EXPECT_EQ(OrvelLocationManager::sourceChoice(centre).nmeaPath, QStringLiteral("/var/tmp/trip.nmea"));
    // An explicit "system" wins over the centre passed in.
    qputenv("ORVEL_LOCATION", "system");
    EXPECT_EQ(OrvelLocationManager::sourceChoice(centre).kind, LocationSourceChoice::Kind::System);

    // 200 is no latitude, as the range ends at 90. The whole value is dropped, the result is the
    // same as with the variable unset, and a line in the log says so.
    qputenv("ORVEL_LOCATION", "fixed:200,0");
    EXPECT_EQ(OrvelLocationManager::sourceChoice(centre).fixedCoordinate, centre);
    EXPECT_TRUE(capture.text().contains(QStringLiteral("ORVEL_LOCATION ignored")));

    // qgetenv returns a null array for an unset variable and an empty one for a variable set to
    // nothing, so isNull tells the two apart. The checks above are all EXPECT, which carry on
    // after a failure, so this point is still reached.
    if (saved.isNull())
        qunsetenv("ORVEL_LOCATION");
    else
        qputenv("ORVEL_LOCATION", saved);
}

} // namespace
} // namespace orvel
