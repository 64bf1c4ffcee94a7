/*
 * Checks what the analytics clients write to their logs and which calls they make on the services
 * behind them. A manager made for a temporary folder appends one JSON object per line, with named
 * events, states and app events each in a file of their own, and the tests read those files back.
 * Notices printed on the way are caught by a ScopedPrintCapture, which has to exist before the
 * call under test. The state and app-event services are shared instances that record their calls,
 * so the tests reset them before each case and at the end. The last test runs its checks in a
 * child process, because it needs one that has not yet made its log folder.
 */
#include "app/common/AnalyticsManager.h"
#include "app/common/AppEventAnalyticsService.h"
#include "app/common/DebugLog.h"
#include "app/common/StateAnalyticsService.h"

#include "EndedProcess.h"
#include "FullDisk.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

using namespace orvel;
using namespace orvel::AnalyticsConstants;

namespace {

// A file that cannot be opened gives an empty list, the same as an empty file. The newline after
// the last entry leaves an empty piece, which is skipped, but a line that is not valid JSON
// becomes an empty object and still counts, so damage shows up in the comparisons.
QList<QJsonObject> readLines(const QString& path) {
    QFile file(path);
    QList<QJsonObject> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            lines.append(QJsonDocument::fromJson(line).object());
    }
    return lines;
}

// Each test gets a new fixture and with it a new folder, removed at the end, so the logs start out
// absent.
class Analytics : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(Analytics, NamedEventsCarryParametersOnlyWhenGiven) {
    ScopedPrintCapture capture;
    const auto manager = AnalyticsManager::withLogDirectory(dir.path());
    manager->captureNamedEvent(NamedEvent::notifications_opened);
    // Zero is a value and not a missing one: the count is written as 0, while the label, given as
    // nullopt, gets no key.
    manager->captureNamedEvent(NamedEvent::routes_returned_calculated, std::nullopt, 0);
    manager->captureNamedEvent(NamedEvent::trip_planner_tapped, QStringLiteral("Plan"), 3);

    const auto lines = readLines(path("named-events.jsonl"));
    // Stops the test before lines[0] to lines[2] are read from a list that is too short.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], (QJsonObject{{"event", "notifications_opened"}})); // no map at all
    EXPECT_EQ(lines[1], (QJsonObject{{"event", "routes_returned_calculated"},
                                     {"parameters", QJsonObject{{"number_of_routes_returned", 0}}}}));
    EXPECT_TRUE(lines[1]["parameters"]["number_of_routes_returned"].isDouble()); // a number, not a text
    EXPECT_EQ(lines[2], (QJsonObject{{"event", "trip_planner_tapped"},
                                     {"parameters", QJsonObject{{"button_label", "Plan"},
                                                                {"number_of_routes_returned", 3}}}}));
    // The printed lines name the event and leave out its parameters, so the label "Plan" does not
    // show up there.
    const QStringList logged = capture.lines().filter(QStringLiteral("captureNamedEvent"));
    EXPECT_EQ(logged,
              (QStringList{QStringLiteral("AnalyticsManager: captureNamedEvent: notifications_opened"),
                           QStringLiteral("AnalyticsManager: captureNamedEvent: routes_returned_calculated"),
                           QStringLiteral("AnalyticsManager: captureNamedEvent: trip_planner_tapped")}));
}

TEST_F(Analytics, ScreensArriveAsStatesWithEmptyDataAndAppEventsByName) {
    ScopedPrintCapture capture;
    const auto manager = AnalyticsManager::withLogDirectory(dir.path());
    manager->trackScreen(ScreenName::webview_home);
    manager->trackState(QStringLiteral("orvel:custom"), QMap<QString, QString>{{"k", "v"}});
    manager->trackEvent(AppEvent::create_account_tapped);

    // Screens and custom states share one file, in the order of the calls. A screen carries no
    // data, yet its "data" key is there with an empty object, unlike the "parameters" of a named
    // event, which are left out.
    EXPECT_EQ(
        readLines(path("states.jsonl")),
        (QList<QJsonObject>{QJsonObject{{"state", "orvel:webview:home"}, {"data", QJsonObject()}},
                            QJsonObject{{"state", "orvel:custom"}, {"data", QJsonObject{{"k", "v"}}}}}));
    EXPECT_EQ(readLines(path("app-events.jsonl")),
              (QList<QJsonObject>{QJsonObject{{"event", "create_account_tapped"}}}));
}

TEST_F(Analytics, EmptyApplicationIdsAreReportedOnceEach) {
    ScopedPrintCapture capture;
    const StateAnalyticsClient state(dir.path(), QString());
    const auto configuration = AppEventAnalyticsConfiguration::fromAppId(QString());
    EXPECT_FALSE(state.isConfigured());
    EXPECT_EQ(configuration.appID, QString());
    EXPECT_EQ(configuration.appName, QStringLiteral("orvel"));
    EXPECT_EQ(configuration.urlScheme, QStringLiteral("fb"));
    // One notice from the state client and one from the configuration. The count is taken before
    // the objects with ids are made below, so it covers the empty ids alone.
    EXPECT_EQ(capture.lines().size(), 2);

    EXPECT_TRUE(StateAnalyticsClient(dir.path(), QStringLiteral("abc")).isConfigured());
    // The scheme is "fb" followed by the id: "42" gives "fb42", and the empty id above gives the
    // bare "fb".
    EXPECT_EQ(AppEventAnalyticsConfiguration::fromAppId(QStringLiteral("42")).urlScheme,
              QStringLiteral("fb42"));
}

// With an application id the state service is set up in one fixed order, started, and its lifecycle
// tracking started; a desktop has no advertising identifier, which is logged and handed on as an
// empty text. Without an id none of these calls is made.
TEST_F(Analytics, TheStateServiceStartsOnlyWithAnApplicationId) {
    StateAnalyticsService& service = StateAnalyticsService::sharedInstance();
    // The whole list is compared, so a call that is added, dropped or moved fails the test. The
    // entry "configureWithAppId" does not carry the id, which is why appId() is checked
    // separately.
    const QStringList startUp{
        QStringLiteral("setLogLevel 0"),
        QStringLiteral("configureWithAppId"),
        QStringLiteral("log 2 AnalyticsManager: Advertising Tracking is disabled by the user, cannot process "
                       "the advertising identifier"),
        QStringLiteral("setAdvertisingIdentifier \"\""),
        QStringLiteral(
            "registerExtensions analytics, userProfile, identity, lifecycle, signal, places, media"),
        QStringLiteral("start"),
        QStringLiteral("lifecycleStart"),
    };
    struct Case {
        QString appId;
        QStringList calls;
    };
    for (const Case& c : {Case{QStringLiteral("state-app-1"), startUp}, Case{QString(), {}}}) {
        SCOPED_TRACE(c.appId.toStdString());
        ScopedPrintCapture capture;
        // The service is shared and keeps its calls, so without the reset the second case would
        // still see those of the first.
        service.resetForTesting();
        // Making the client is what sets up and starts the service; no further call is needed.
        const StateAnalyticsClient client(dir.path(), c.appId);
        EXPECT_EQ(service.calls(), c.calls);
        EXPECT_EQ(service.isStarted(), !c.appId.isEmpty());
        EXPECT_EQ(service.appId(), c.appId);
        // With an id nothing is printed: the line about the advertising identifier goes to the
        // service's own log and is found among its calls.
        EXPECT_EQ(capture.lines().size(), c.appId.isEmpty() ? 1 : 0) << "the notice of a missing id";
    }
    service.resetForTesting();
}

// The app-event service is always initialised, with or without an application id: its settings
// take the id, the name "orvel" and the URL-scheme suffix "fb" followed by the id, and then it is
// initialised.
TEST_F(Analytics, TheAppEventServiceIsInitialisedWithItsSettings) {
    AppEventAnalyticsService& service = AppEventAnalyticsService::sharedInstance();
    // The recorded calls name the setters for the id and the suffix without their values, so the
    // same list fits both cases and the values are read back one by one below.
    const QStringList initialisation{QStringLiteral("setAppID"), QStringLiteral("setDisplayName orvel"),
                                     QStringLiteral("setURLSchemeSuffix"), QStringLiteral("initialize")};
    struct Case {
        QString appId;
        QString urlSchemeSuffix;
    };
    for (const Case& c : {Case{QStringLiteral("4711"), QStringLiteral("fb4711")},
                          Case{QString(), QStringLiteral("fb")}}) {
        SCOPED_TRACE(c.appId.toStdString());
        ScopedPrintCapture capture;
        service.resetForTesting();
        const AppEventAnalyticsClient client(dir.path(), service,
                                             AppEventAnalyticsConfiguration::fromAppId(c.appId));
        EXPECT_EQ(service.calls(), initialisation);
        EXPECT_TRUE(service.isInitialised());
        EXPECT_EQ(service.appID(), c.appId);
        EXPECT_EQ(service.displayName(), QStringLiteral("orvel"));
        EXPECT_EQ(service.urlSchemeSuffix(), c.urlSchemeSuffix);
    }
    service.resetForTesting();
}

TEST_F(Analytics, AnUnwritableLogIsReportedAndTrackingGoesOn) {
    ScopedPrintCapture capture;
    // A plain file in the folder's place makes the write fail for every user, while permission
    // bits would not stop root.
    QFile blocker(path("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    NamedEventAnalyticsClient client(path("blocked"));
    client.trackEvent(NamedEvent::parking_tapped, std::nullopt);
    client.trackEvent(NamedEvent::parking_tapped, std::nullopt);
    // Two events failed but one notice is expected: the client reports the trouble once and does
    // not repeat it for each entry.
    EXPECT_EQ(capture.lines().filter(QStringLiteral("cannot write")).size(), 1);
}

// What the app reported is the user's own: its files are 0600 whatever the umask, both when the log
// makes them and when an older run left them open to others, and so are the folders the log makes.
// A folder that was there before is not the log's to narrow: it keeps its permissions.
TEST_F(Analytics, TheLogsAreOwnerOnly) {
    // In octal, as "700".
    const auto modeOf = [](const QString& path) {
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) != 0)
            return QStringLiteral("missing");
        // st_mode also holds the file type, which the mask removes: 0100600 for a plain file gives
        // "600".
        return QString::number(info.st_mode & 07777, 8);
    };
    // Under this mask a file made with 0666 ends up as 0644 and a folder made with 0777 as 0755,
    // so the 600 and 700 expected below cannot come from the umask. It applies to the whole
    // process and is put back at the end.
    const mode_t previousMask = ::umask(022);
    struct Case {
        const char* name;
        QString folder;
        QString folderMode; // the folder's mode after the first entry
        QString above;      // a folder above the log's own, or empty
        QString aboveMode;
    };
    const QString older = path("older");
    // Qt's permissions are hexadecimal digits for owner, user, group and others, so 0x7755 is 755
    // on disk and 0x6644 further down is 644.
    ASSERT_TRUE(QDir().mkpath(older) && QFile::setPermissions(older, QFileDevice::Permissions(0x7755)));
    QFile oldFile(older + QStringLiteral("/states.jsonl"));
    ASSERT_TRUE(oldFile.open(QIODevice::WriteOnly) && oldFile.setPermissions(QFileDevice::Permissions(0x6644)));
    oldFile.close();
    // Makes sure that the loose modes are really there; otherwise the "older" case would pass
    // without anything having been narrowed.
    ASSERT_EQ(modeOf(older), "755");
    ASSERT_EQ(modeOf(oldFile.fileName()), "644");
    const QString shared = path("shared");
    ASSERT_TRUE(QDir().mkpath(shared) && QFile::setPermissions(shared, QFileDevice::Permissions(0x7755)));
    // In the first case neither "data" nor "analytics" exists, so the log makes both and both are
    // 700. In the last one "shared" was there and stays 755, while the folder made inside it is
    // 700.
    for (const Case& c : {Case{"new", path("data/analytics"), "700", path("data"), "700"},
                          Case{"older", older, "755", QString(), QString()},
                          Case{"inside a folder that was there", shared + QStringLiteral("/analytics"), "700",
                               shared, "755"}}) {
        SCOPED_TRACE(c.name);
        ScopedPrintCapture capture;
        // A screen is written to states.jsonl, the same name as the file prepared in "older", so
        // that case appends to an existing file.
        AnalyticsManager::withLogDirectory(c.folder)->trackScreen(ScreenName::map_home);
        EXPECT_EQ(modeOf(c.folder), c.folderMode);
        if (!c.above.isEmpty()) {
            EXPECT_EQ(modeOf(c.above), c.aboveMode);
        }
        EXPECT_EQ(modeOf(c.folder + QStringLiteral("/states.jsonl")), "600");
    }
    ::umask(previousMask);
}

// Has no state of its own; the parameter says in which way the disk is full, and each test runs
// once per kind.
class AnalyticsOnAFullDisk : public ::testing::TestWithParam<orvel::testing::FullDiskKind> {};

TEST_P(AnalyticsOnAFullDisk, AFailedAppendIsReportedAndLeavesWholeLines) {
    orvel::testing::FullDisk disk(GetParam());
    if (!disk.usable())
        GTEST_SKIP() << "no right to mount a small tmpfs here";
    ScopedPrintCapture capture;
    AnalyticsEventLog log(disk.path(QStringLiteral("events.jsonl")));
    // Written while there is room, so that the failing appends meet a file that already holds a
    // good line.
    log.append(QJsonObject{{"event", "first"}});

    disk.fill();
    // Longer than the room left in the file's last block, so that part of it would fit.
    const QJsonObject lost{{"event", "lost"}, {"padding", QString(8192, QLatin1Char('x'))}};
    // Appended twice to show that the second failure prints no further notice.
    log.append(lost);
    log.append(lost);
    disk.release();
    // The same log object is used after the room is back: a failure must not stop it from writing
    // later entries.
    log.append(QJsonObject{{"event", "after"}});

    EXPECT_EQ(capture.lines().filter(QStringLiteral("cannot write")).size(), 1);
    QFile file(log.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compares every byte. If a part of the lost entry had stayed, its padding would stand in
    // front of "after" and spoil that line as well.
    EXPECT_EQ(file.readAll(), QByteArray("{\"event\":\"first\"}\n{\"event\":\"after\"}\n"));
}

// The last argument names the instances; GoogleTest needs these names to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Devices, AnalyticsOnAFullDisk,
                         ::testing::Values(orvel::testing::FullDiskKind::smallTmpfs,
                                           orvel::testing::FullDiskKind::fileSizeLimit),
                         [](const auto& info) { return orvel::testing::fullDiskKindName(info.param); });

TEST(AnalyticsConstantsTest, VocabulariesRoundTripTheirNames) {
    int screens = 0;
    // Walks the values from 0 to the last enumerator, so it relies on bike_route_result staying
    // last and on values without gaps. A screen added before it changes the count below; one added
    // after it would not be visited.
    for (int i = 0; i <= static_cast<int>(ScreenName::bike_route_result); ++i, ++screens)
        EXPECT_TRUE(value(static_cast<ScreenName>(i)).startsWith(QLatin1String("orvel:")));
    EXPECT_EQ(screens, 19);
    int named = 0;
    // The same walk for the named events, 0 to 40, turning each into its text and back. Two events
    // with the same text would fail here, as one text cannot lead back to both.
    for (int i = 0; i <= static_cast<int>(NamedEvent::notifications_opened); ++i, ++named)
        EXPECT_EQ(namedEventFromRaw(toRaw(static_cast<NamedEvent>(i))), static_cast<NamedEvent>(i));
    EXPECT_EQ(named, 41);
    EXPECT_EQ(toRaw(NamedEvent::PT_returned_routes_tapped), QStringLiteral("PT_returned_routes_tapped"));
    EXPECT_EQ(appEventFromRaw(QStringLiteral("route_button_tapped")), AppEvent::route_button_tapped);
    // This name belongs to the named events, as the next test uses it, and the app events must not
    // accept it: the two vocabularies are separate.
    EXPECT_FALSE(appEventFromRaw(QStringLiteral("cont_as_guest")));
    EXPECT_EQ(value(ScreenName::map_poi_timetable), QStringLiteral("orvel:map:poi_timetable"));
}

TEST(AnalyticsSharedInstance, CanBeReplacedForATest) {
    // Keeps named events and ignores the rest. It does not define captureNamedEvent, so the label
    // has already become a "button_label" parameter when the event reaches it.
    class Fake final : public AnalyticsUseCase {
    public:
        void trackEvent(AppEvent) override {}
        void trackEvent(NamedEvent event, const std::optional<QVariantMap>& parameters) override {
            events.push_back({event, parameters});
        }
        void trackState(const QString&, const std::optional<QMap<QString, QString>>&) override {}
        void trackScreen(ScreenName) override {}
        std::vector<std::pair<NamedEvent, std::optional<QVariantMap>>> events;
    } fake;
    AnalyticsUseCase* previous = AnalyticsManager::setSharedInstanceForTesting(&fake);
    AnalyticsManager::sharedInstance().captureNamedEvent(NamedEvent::cont_as_guest, QStringLiteral("GUEST"));
    // Put back before the first ASSERT, so that a failed check cannot leave the shared pointer
    // aimed at a local that is gone.
    AnalyticsManager::setSharedInstanceForTesting(previous);
    ASSERT_EQ(fake.events.size(), 1u);
    EXPECT_EQ(fake.events[0].second, (QVariantMap{{"button_label", "GUEST"}}));
}

// A test run's analytics folder is its own, named after its process; the folders of runs that
// were killed before they could remove theirs go when the next run makes its own, and those of
// runs still going stay. Run in a process of its own, where the folder is not yet made.
TEST(AnalyticsSharedInstance, ATestRunRemovesTheFoldersOfEndedRuns) {
    const pid_t endedPid = test::idOfAnEndedProcess();
    ASSERT_GT(endedPid, 0);
    QTemporaryDir parent;
    const QString prefix = QStringLiteral("orvel-test-analytics-");
    // The name is the prefix, the process id, a dash and a random-looking ending; the id in the
    // middle tells whether the run is still going.
    const QString endedRun = parent.filePath(prefix + QString::number(endedPid) + QStringLiteral("-aB3dE9"));
    const QString runningRun = parent.filePath(prefix + QString::number(QCoreApplication::applicationPid()) +
                                               QStringLiteral("-Zx81Qp"));
    ASSERT_TRUE(QDir().mkpath(endedRun) && QDir().mkpath(runningRun));
    // In this style the child starts the test program again and runs this test from its beginning
    // up to the statement below. The parent folder and both runs' folders are thus made anew
    // there, and runningRun carries the child's own process id.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // TMPDIR is set before the log folder is first asked for, so the folder lands inside parent. A
    // failed EXPECT in the child would not reach the test's result, so the exit code carries it: 0
    // if the name is right, the ended run's folder is gone and the running one's is there. The
    // empty pattern accepts any output; the printed line is there for reading when the test fails.
    EXPECT_EXIT(
        {
            qputenv("TMPDIR", parent.path().toLocal8Bit());
            qputenv("ORVEL_TEST_MODE", "1");
            const QFileInfo own(AnalyticsManager::defaultLogDirectory());
            const bool named =
                own.absolutePath() == parent.path() &&
                own.fileName().startsWith(prefix + QString::number(QCoreApplication::applicationPid()) +
                                          QLatin1Char('-'));
            std::fprintf(
                stderr,
                "own folder %s named after this run: %d, ended run's kept: %d, running run's kept: %d\n",
                qPrintable(own.filePath()), named, QFileInfo::exists(endedRun),
                QFileInfo::exists(runningRun));
            const bool removed = !QFileInfo::exists(endedRun) && QFileInfo::exists(runningRun);
            parent.remove(); // the process ends here, without leaving the test's scope
            std::exit(named && removed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
