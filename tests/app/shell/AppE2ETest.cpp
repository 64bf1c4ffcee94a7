// The flavour executables end to end against the sample backend on loopback: the start-up
// screens of a first and a second launch, and the forced update. The app runs offscreen (or on
// the platform named by ORVEL_E2E_QPA, e.g. xcb under Xvfb), driven by a scripted session.
#include "FakeSettingsPortal.h"
#include "MapStyles.h"
#include "PinnedProcessClock.h"
#include "PrivateSessionBus.h"
#include "Region.h"
#include "WireTime.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

const QString kBin = QStringLiteral(ORVEL_BINARY_DIR "/bin/");

// A whole run may take six times what the app's test driver allows one step (20 s unless
// ORVEL_TEST_STEP_SECONDS says more, as the sanitized build does).
qint64 runAllowanceMs() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("ORVEL_TEST_STEP_SECONDS", &ok);
    return 6000LL * (ok && seconds > 0 && seconds <= 3600 ? seconds : 20);
}

class Backend {
public:
    explicit Backend(const QString& flavour, const QStringList& extra = {}) {
        m_process.setProgram(kBin + QStringLiteral("orvel-sample-backend"));
        // With --test-mode the backend also answers on plain HTTP, where a test arms its faults.
        const bool testMode = extra.contains(QStringLiteral("--test-mode"));
        m_process.setArguments(QStringList{QStringLiteral("--flavour"), flavour, QStringLiteral("--port"),
                                           QStringLiteral("0"), QStringLiteral("--http-port"),
                                           testMode ? QStringLiteral("0") : QStringLiteral("-1"),
                                           QStringLiteral("--quiet")} +
                               extra);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        const QRegularExpression address(QStringLiteral("https://127\\.0\\.0\\.1:\\d+"));
        const QRegularExpression plain(QStringLiteral("http://127\\.0\\.0\\.1:\\d+"));
        QByteArray seen;
        while (m_process.waitForReadyRead(20000)) {
            seen += m_process.readAll();
            const auto match = address.match(QString::fromUtf8(seen));
            const auto plainMatch = plain.match(QString::fromUtf8(seen));
            if (match.hasMatch() && (!testMode || plainMatch.hasMatch())) {
                url = match.captured(0);
                if (testMode)
                    httpUrl = plainMatch.captured(0);
                return;
            }
        }
        ADD_FAILURE() << "the sample backend did not start: " << seen.constData();
    }
    // Asked to stop, the backend removes its data folder; killed, it would leave it behind.
    ~Backend() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }
    // Makes the next `count` requests whose path starts with `pathPrefix` fail with `fault`
    // ("status=503"); needs --test-mode.
    bool armFault(const QString& pathPrefix, const QString& fault, int count = 1) const {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(httpUrl + QStringLiteral("/test/faults")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        const QByteArray body = QStringLiteral(R"({"pathPrefix":"%1","fault":"%2","count":%3})")
                                    .arg(pathPrefix, fault)
                                    .arg(count)
                                    .toUtf8();
        return succeeded(network.post(request, body));
    }
    // Disarms every armed fault; needs --test-mode.
    bool disarmFaults() const {
        QNetworkAccessManager network;
        return succeeded(
            network.deleteResource(QNetworkRequest(QUrl(httpUrl + QStringLiteral("/test/faults")))));
    }
    QString url;
    QString httpUrl;

private:
    // Waits for the tools request to end; whether the backend took it.
    static bool succeeded(QNetworkReply* reply) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const bool ok = reply->error() == QNetworkReply::NoError;
        reply->deleteLater();
        return ok;
    }

    QProcess m_process;
};

struct AppRun {
    int exitCode = -1;
    QStringList screens;
    QString output;
};

// `onGate` runs for each "gate: PATH" the script's gate steps print; the file is made after it.
// With `inWindow` the app runs in a real window: on the xcb platform under a display of its own
// (xvfb-run).
AppRun runApp(const QString& flavour, const Backend& backend, const QString& configHome,
              const QString& script, const QString& urlLog = {}, const QStringList& extraArguments = {},
              const std::function<void(const QString&)>& onGate = {}, bool inWindow = false) {
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVEL_TEST_MODE"), QStringLiteral("1"));
    env.insert(QStringLiteral("ORVEL_BACKEND_URL"), backend.url);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               inWindow ? QStringLiteral("xcb")
                        : qEnvironmentVariable("ORVEL_E2E_QPA", QStringLiteral("offscreen")));
    if (!urlLog.isEmpty())
        env.insert(QStringLiteral("ORVEL_TEST_URL_LOG"), urlLog);
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList arguments = QStringList{QStringLiteral("--drive"), script} + extraArguments;
    if (inWindow)
        app.start(QStringLiteral("xvfb-run"),
                  QStringList{QStringLiteral("-a"), QStringLiteral("-s"),
                              QStringLiteral("-screen 0 1280x1000x24"), kBin + flavour} +
                      arguments);
    else
        app.start(kBin + flavour, arguments);
    AppRun run;
    QByteArray output;
    qsizetype scanned = 0;
    QElapsedTimer clock;
    clock.start();
    while (app.state() != QProcess::NotRunning && clock.elapsed() < runAllowanceMs()) {
        app.waitForReadyRead(100);
        output += app.readAll();
        const qsizetype end = output.lastIndexOf('\n') + 1;
        for (const QByteArray& line : output.mid(scanned, end - scanned).split('\n')) {
            if (!line.startsWith("gate: "))
                continue;
            const QString path = QString::fromUtf8(line.mid(6));
            if (onGate)
                onGate(path);
            QFile made(path);
            EXPECT_TRUE(made.open(QIODevice::WriteOnly));
        }
        scanned = std::max(scanned, end);
    }
    if (app.state() != QProcess::NotRunning) {
        app.kill();
        app.waitForFinished();
    }
    run.exitCode = app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
    run.output = QString::fromUtf8(output + app.readAll());
    for (const QString& line : run.output.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("screen: ")))
            run.screens.append(line.mid(8));
    return run;
}

// A first launch's way to the live map, as a guest who skips the walkthrough.
const QString kFirstLaunchToMap =
    QStringLiteral("screen:walkthrough;tap:walkthroughSkip;screen:welcome;tap:continueAsGuest;screen:map;");

} // namespace

TEST(AppE2E, FirstLaunchWalksThroughTheStartUpScreensAndTheSecondSkipsTheWalkthrough) {
    Backend backend(QStringLiteral("orvel"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    const AppRun first =
        runApp(QStringLiteral("orvel"), backend, config.path(), kFirstLaunchToMap + QStringLiteral("quit"));
    EXPECT_EQ(first.exitCode, 0) << first.output.toStdString();
    EXPECT_EQ(first.screens, (QStringList{QStringLiteral("splash"), QStringLiteral("walkthrough"),
                                          QStringLiteral("welcome"), QStringLiteral("map")}))
        << first.output.toStdString();

    const AppRun second =
        runApp(QStringLiteral("orvel"), backend, config.path(), QStringLiteral("screen:map;quit"));
    EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_EQ(second.screens, (QStringList{QStringLiteral("splash"), QStringLiteral("map")}))
        << second.output.toStdString();
}

TEST(AppE2E, TheLiveMapOpensAStopCardOverTheDashboardAndDropsAPinOnALongPress) {
    Backend backend(QStringLiteral("orvel"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    // A click on a stop drawn from the backend's answer opens its card and hides the dashboard;
    // Escape closes it and brings the dashboard back; a right-click drops a pin whose address is
    // looked up.
    const AppRun run = runApp(
        QStringLiteral("orvel"), backend, config.path(),
        kFirstLaunchToMap +
            QStringLiteral(
                "visible:dashboardCard;tapmarker:stop;visible:stopCardLayer;hidden:dashboardCard;settle;"
                "key:Escape;hidden:expandableCard;visible:dashboardCard;"
                "longpress:300,300;visible:pinCard;quit"));
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QRegularExpression(QStringLiteral("captureNamedEvent: \\w+_poi_tapped"))))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("/places/at?location="))) << run.output.toStdString();
}

namespace {

// What the steps "texts:NAME" read from the screen, in order, each step's texts in one line.
QStringList shownTexts(const QString& output, const QString& objectName) {
    const QString prefix = QStringLiteral("texts: ") + objectName + QStringLiteral(": ");
    QStringList shown;
    for (const QString& line : output.split(QLatin1Char('\n')))
        if (line.startsWith(prefix))
            shown.append(line.mid(prefix.size()));
    return shown;
}

// The texts the first "texts:OBJECTNAME" step printed, one by one.
QStringList printedTexts(const QString& output, const QString& objectName) {
    return shownTexts(output, objectName).value(0).split(QStringLiteral(" | "));
}

} // namespace

TEST(AppE2E, ASearchWithAccentsAndAnAmpersandRoutesAndADroppedPinBecomesAFavouriteWithItsAddress) {
    // The favourites are offered in this flavour.
    Backend backend(QStringLiteral("zelvi"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    const QString place = QString::fromUtf8("Café Amélie & Bakery");
    // Signed in, the traveller searches with the keyboard and routes to the place; then
    // right-clicks the map, waits for the address and saves the dropped pin as a favourite.
    const AppRun run = runApp(
        QStringLiteral("zelvi"), backend, config.path(),
        QString::fromUtf8(
            "screen:welcome;tap:continueAsGuest;screen:map;"
            "signin:+61491570001;visible:dashboardCard;settle;"
            "tap:searchBar;visible:searchDestinationBar;settle;"
            "type:searchDestinationBar:café &;visible:searchRow0;texts:searchRow0;key:Down;key:Return;"
            "visible:searchResultCardBody;hidden:searchDestinationBar;settle;texts:searchResultCardBody;"
            "tap:placeRouteButton;visible:journeySearchView;settle;texts:journeySearchView;"
            "key:Escape;settle;key:Escape;settle;visible:dashboardCard;hidden:searchResultCardBody;"
            "longpress:300,300;visible:pinCard;hidden:placeLoadingPlaceholder;texts:pinCard;"
            "tap:placeFavouriteButton;visible:editFavouriteCard;settle;texts:editFavouriteAddress;"
            "tap:editFavouriteSave;hidden:editFavouriteCard;visible:pinCard;settle;"
            "key:Escape;visible:dashboardCard;settle;texts:favouritePlacesStrip;quit"));
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const std::string output = run.output.toStdString();
    EXPECT_TRUE(printedTexts(run.output, QStringLiteral("searchRow0")).contains(place)) << output;
    EXPECT_TRUE(printedTexts(run.output, QStringLiteral("searchResultCardBody")).contains(place)) << output;
    EXPECT_TRUE(printedTexts(run.output, QStringLiteral("journeySearchView")).contains(place)) << output;

    // The dropped pin's card shows the looked-up street address; the favourite card and, once
    // saved, the dashboard's favourites show it.
    const QStringList pin = printedTexts(run.output, QStringLiteral("pinCard"));
    const auto shown = std::find_if(pin.begin(), pin.end(), [](const QString& text) {
        return text.contains(QRegularExpression(QStringLiteral("^\\d+ \\S")));
    });
    ASSERT_NE(shown, pin.end()) << output;
    const QString address = *shown;
    EXPECT_TRUE(printedTexts(run.output, QStringLiteral("editFavouriteAddress"))
                    .join(QLatin1Char(' '))
                    .contains(address))
        << output;
    EXPECT_TRUE(printedTexts(run.output, QStringLiteral("favouritePlacesStrip")).contains(address)) << output;
}

TEST(AppE2E, InAWideWindowTheParkingFilterShowsCarParksWhoseCardOpensBesideTheMap) {
    Backend backend(QStringLiteral("orvel"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    // The first choice of the parking filter opens its legend; after OK a click on a drawn car
    // park opens its card in the column at the left.
    const AppRun run =
        runApp(QStringLiteral("orvel"), backend, config.path(),
               kFirstLaunchToMap +
                   QStringLiteral(
                       "visible:dashboardCard;tap:chip_2;visible:legendCard;tap:okButton;hidden:legendCard;"
                       "tapmarker:carpark;visible:parkingCardLayer;hidden:dashboardCard;quit"),
               {}, {QStringLiteral("-qwindowgeometry"), QStringLiteral("1280x800")});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("captureNamedEvent: offstreet_poi_tapped")))
        << run.output.toStdString();
}

QString shownText(const AppRun& run, const QString& objectName) {
    const QStringList shown = shownTexts(run.output, objectName);
    return shown.isEmpty() ? QString() : shown.last();
}

// The address of the last request whose address holds `piece`, from the replayable request lines
// the app prints.
QUrl lastRequest(const AppRun& run, const QString& piece) {
    QUrl found;
    const QRegularExpression quoted(QStringLiteral("'(https://[^']+)'"));
    for (const QString& line : run.output.split(QLatin1Char('\n'))) {
        const auto match = quoted.match(line);
        if (match.hasMatch() && match.captured(1).contains(piece))
            found = QUrl(match.captured(1));
    }
    return found;
}

std::optional<orvel::backend::Seconds> wireTime(const QUrlQuery& query, const QString& name) {
    const QString text = query.queryItemValue(name, QUrl::FullyDecoded);
    return orvel::backend::parseWireTime(text.toStdString());
}

TEST(AppE2E, AParkingWindowHeightAndPriceOrderLeadToACarParkWhoseRateIsTheBackendsForThatWindow) {
    using namespace orvel::backend;
    // The picker's steps start from the app's "now": a weekday morning, the backend's too.
    const orvel::test::PinnedProcessClock pinned;
    const Seconds now = *parseWireTime(orvel::test::kWeekdayMorning);
    Backend backend(QStringLiteral("orvel"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;

    // The window: from 18:00 (at this minute) of the next weekday to two and a half hours later,
    // when every car park of the region is open, so the rate is a price.
    int days = 1;
    while (regionWeekday(now + days * 86400) > 4)
        ++days;
    const int hour = static_cast<int>(((now + regionOffsetSeconds(now)) % 86400) / 3600);
    // "Now" makes the working copy now to half an hour later whatever window the map store holds;
    // the days then move both sides (the departure is kept half an hour after the arrival).
    QString window =
        QStringLiteral("tap:parkingTimeBar;visible:parkingTimePicker;settle;tap:parkingTimeNow;");
    for (int i = 0; i < days; ++i)
        window += QStringLiteral("tap:parkingTimeDayUp;");
    for (int i = 0; i < std::abs(18 - hour); ++i)
        window +=
            hour < 18 ? QStringLiteral("tap:parkingTimeHourUp;") : QStringLiteral("tap:parkingTimeHourDown;");
    // An arrival moved on pushes the departure along; one moved back leaves it where it was, so
    // after an evening start the departure is (hour - 18) hours more than half an hour away.
    const int leavingSteps = 2 - std::max(0, hour - 18);
    window += QStringLiteral("tap:selection_1;");
    for (int i = 0; i < std::abs(leavingSteps); ++i)
        window += leavingSteps > 0 ? QStringLiteral("tap:parkingTimeHourUp;")
                                   : QStringLiteral("tap:parkingTimeHourDown;");
    window += QStringLiteral("tap:doneButton;hidden:parkingTimePicker;settle;");
    // The entry height: a click on the thumb takes the slider to its first step (0.9 m), twelve
    // steps more make 2.1 m.
    QString height =
        QStringLiteral("tap:parkingFilterButton;visible:parkingFilterPanel;settle;tap:sliderThumb;");
    for (int i = 0; i < 12; ++i)
        height += QStringLiteral("key:Right;");
    height +=
        QStringLiteral("texts:heightValueText;tap:parkingFilterApply;hidden:parkingFilterPanel;settle;");
    // The order: distance, then price again (the first order of the list).
    const QString sort =
        QStringLiteral("tap:parkingSortBar;visible:parkingSortPicker;tap:sort_parking_distance;"
                       "hidden:parkingSortPicker;texts:parkingSortText;"
                       "tap:parkingSortBar;visible:parkingSortPicker;tap:sort_parking_price;"
                       "hidden:parkingSortPicker;settle;texts:parkingSortText;");

    // Zoomed in one step (once the map has come to rest at its first place), the dashboard shows
    // the list under its search bar in place of the zoom-in panel; it is dragged up to reach the
    // rows.
    const AppRun run = runApp(
        QStringLiteral("orvel"), backend, config.path(),
        kFirstLaunchToMap +
            QStringLiteral(
                "visible:dashboardCard;tap:chip_2;visible:legendCard;tap:okButton;hidden:legendCard;"
                "settle;settle;wheel:880,400,2;hidden:zoomInForParkingPanel;settle;visible:"
                "parkingTimeBar;settle;") +
            window + height + sort +
            QStringLiteral("drag:240,650,-450;settle;tap:parkingRow_0;visible:parkingAvailability;settle;"
                           "texts:parkingCardName;texts:myRateRange;texts:myRateLine2;quit"),
        {}, {QStringLiteral("-qwindowgeometry"), QStringLiteral("1280x800")});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(shownText(run, QStringLiteral("heightValueText")).startsWith(QStringLiteral("2.1")))
        << shownText(run, QStringLiteral("heightValueText")).toStdString();
    EXPECT_EQ(shownTexts(run.output, QStringLiteral("parkingSortText")),
              (QStringList{QStringLiteral("Sorted by distance"), QStringLiteral("Sorted by price")}));

    // The list was asked for with the height; the card's details with the chosen window.
    const QUrl list = lastRequest(run, QStringLiteral("/parking/locations?"));
    EXPECT_EQ(QUrlQuery(list).queryItemValue(QStringLiteral("vehicleHeight")), QStringLiteral("2.1"))
        << list.toString().toStdString();
    const QUrl details = lastRequest(run, QStringLiteral("/parking/locations/off_street/"));
    ASSERT_TRUE(details.isValid()) << run.output.toStdString();
    const QUrlQuery query(details);
    const auto start = wireTime(query, QStringLiteral("arriveBy"));
    const auto end = wireTime(query, QStringLiteral("departAt"));
    ASSERT_TRUE(start && end) << details.toString().toStdString();
    const CivilTime from = civilFromSeconds(*start + regionOffsetSeconds(*start));
    EXPECT_EQ(from.hour, 18) << details.toString().toStdString();
    EXPECT_EQ(*end - *start, 2 * 3600 + 30 * 60) << details.toString().toStdString();
    EXPECT_LE(*start - now, (days + 1) * 86400);

    // The car park the card shows, as the backend's region has it.
    const Region region = generateRegion("orvel");
    QString id = details.path().section(QLatin1Char('/'), -1);
    id.remove(QStringLiteral("off_street_"));
    const int index = region.findParking(id.toStdString(), true);
    ASSERT_GE(index, 0) << id.toStdString();
    const Parking& carPark = region.parking[static_cast<size_t>(index)];
    EXPECT_EQ(shownText(run, QStringLiteral("parkingCardName")), QString::fromStdString(carPark.name));
    EXPECT_GE(carPark.clearance, 2.1 - 1e-9) << "a car park lower than the vehicle was listed";
    ASSERT_TRUE(region.isOpen(carPark, *start) && region.isOpen(carPark, *end - 60));

    // Its rate for that window from its tariff: hourly, capped by the daily maximum, read from
    // the screen as the traveller sees it.
    const double hours = std::ceil(static_cast<double>(*end - *start) / 3600.0);
    const double expected = std::min(carPark.hourly * hours, carPark.dailyMax * std::ceil(hours / 24.0));
    // The box prints its total with one decimal after the "Total $" prefix.
    EXPECT_EQ(shownText(run, QStringLiteral("myRateLine2")),
              QStringLiteral("Total $") + QString::number(expected, 'f', 1))
        << run.output.toStdString();
}

// A test run's start instant (ORVEL_TEST_CLOCK) starts the clocks of the backend and of the app in
// test mode: a journey the app plans to leave now leaves at that instant. A bad value ends either
// program with a status that is not 0 and says why; outside test mode the app never reads it.
TEST(AppE2E, TheTestClockVariableStartsTheClocksOfTheBackendAndOfTheAppInTestModeOnly) {
    using namespace orvel::backend;
    {
        const orvel::test::PinnedProcessClock pinned;
        Backend backend(QStringLiteral("orvel"));
        ASSERT_FALSE(backend.url.isEmpty());
        QTemporaryDir config;
        const AppRun run =
            runApp(QStringLiteral("orvel"), backend, config.path(),
                   kFirstLaunchToMap +
                       QStringLiteral(
                           "visible:dashboardCard;tap:searchBar;visible:searchDestinationBar;settle;"
                           "type:searchDestinationBar:Kestrel;text:Kestrel Station;key:Down;key:Return;"
                           "visible:searchResultCardBody;tap:placeRouteButton;visible:journeyRow_0;quit"));
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        const QUrl journeys = lastRequest(run, QStringLiteral("/api/journeys?"));
        const auto departAt = wireTime(QUrlQuery(journeys), QStringLiteral("departAt"));
        ASSERT_TRUE(departAt) << run.output.toStdString();
        const Seconds start = *parseWireTime(orvel::test::kWeekdayMorning);
        EXPECT_GE(*departAt, start - 60) << journeys.toString().toStdString();
        EXPECT_LT(*departAt, start + 3600) << journeys.toString().toStdString();
    }

    struct Case {
        QString program;
        QStringList arguments;
        bool testMode;
        int exitCode;
        const char* said; // a piece of what is printed; empty: nothing about the clock
    };
    const Case cases[] = {
        {QStringLiteral("orvel-sample-backend"),
         {QStringLiteral("--http-port"), QStringLiteral("-1")},
         false,
         1,
         "ORVEL_TEST_CLOCK must be a date and time with its offset"},
        {QStringLiteral("orvel"),
         {QStringLiteral("--self-test")},
         true,
         2,
         "ORVEL_TEST_CLOCK must be a date and time with its offset"},
        {QStringLiteral("zelvi"), {QStringLiteral("--self-test")}, false, 0, ""},
    };
    QTemporaryDir home;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.toStdString() + (c.testMode ? " in test mode" : ""));
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVEL_TEST_CLOCK"), QStringLiteral("2026-03-04 10:00"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("ORVEL_BACKEND_URL"), QStringLiteral("https://127.0.0.1:9"));
        if (!c.testMode)
            env.remove(QStringLiteral("ORVEL_TEST_MODE"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(kBin + c.program, c.arguments);
        ASSERT_TRUE(program.waitForFinished(60000));
        const QString output = QString::fromUtf8(program.readAll());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.exitCode) << output.toStdString();
        if (*c.said) {
            EXPECT_TRUE(output.contains(QString::fromLatin1(c.said))) << output.toStdString();
        } else {
            EXPECT_FALSE(output.contains(QStringLiteral("ORVEL_TEST_CLOCK"))) << output.toStdString();
        }
    }
}

TEST(AppE2E, ZelviFirstLaunchShowsTheWelcomeScreenThenThePlaceholderThenTheMap) {
    Backend backend(QStringLiteral("zelvi"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    const AppRun run = runApp(QStringLiteral("zelvi"), backend, config.path(),
                              QStringLiteral("screen:welcome;tap:continueAsGuest;screen:map;quit"));
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(run.screens, (QStringList{QStringLiteral("animated-splash"), QStringLiteral("welcome"),
                                        QStringLiteral("placeholder"), QStringLiteral("map")}))
        << run.output.toStdString();
}

TEST(AppE2E, ForcedUpdateOpensTheStorePageAndEndsWithStatusOne) {
    Backend backend(QStringLiteral("orvel"), {QStringLiteral("--version-gate"), QStringLiteral("9.0")});
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    const QString urlLog = config.filePath(QStringLiteral("opened.txt"));
    const AppRun run = runApp(QStringLiteral("orvel"), backend, config.path(),
                              QStringLiteral("alert;tap:alertButton0"), urlLog);
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("alert: Update available"))) << run.output.toStdString();
    QFile opened(urlLog);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll().trimmed(), QByteArray("https://orvel.example/app"));
}

// zelvi, whose settings have the account section: a traveller signs in with a test number,
// saves a home picked in search and a stop from its card, sees both on the home card with the
// stop's live departure, opens the stop's favourite again from there, deletes it, edits the home
// into work, and logs out.
TEST(AppE2E, ZelviFavouritesFromSignInToLogOut) {
    Backend backend(QStringLiteral("zelvi"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    const AppRun run =
        runApp(QStringLiteral("zelvi"), backend, config.path(),
               QStringLiteral(
                   "screen:welcome;tap:continueAsGuest;screen:map;signin:+61491570301;settle;"
                   // A home picked in search, from the home card's "add" chip.
                   "drag:215,752,-500;settle;tap:addFavouriteChip;visible:searchDestinationBar;"
                   "type:searchDestinationBar:Library;visible:searchRow0;settle;tap:searchRow0;"
                   "visible:editFavouriteSave;settle;tap:favouriteType_home;tap:editFavouriteSave;"
                   "hidden:editFavouriteCard;text:Home;key:Escape;visible:dashboardCard;"
                   // A stop from its card, on the public transport map (zelvi starts on cycling).
                   "tap:chip_4;settle;tapmarker:stop;visible:stopCardLayer;settle;tap:stopFavouriteButton;"
                   "visible:editFavouriteSave;settle;tap:editFavouriteSave;hidden:editFavouriteCard;"
                   "value:pointOfInterestDetailsCard:isFavourited:true;key:Escape;visible:dashboardCard;"
                   // Both on the home card, the stop with its live departure.
                   "visible:favouriteStopDeparture;hidden:favouriteStopPlaceholder;text:Home;"
                   // Its row on the home card, raised into the window, opens the stop again; the
                   // star's card shows the saved choice (all lines) with Delete, and closes unchanged.
                   "hidden:pointOfInterestDetailsCard;settle;drag:215,752,-500;settle;tap:"
                   "favouriteStopDeparture;visible:stopCardLayer;value:"
                   "pointOfInterestDetailsCard:"
                   "isFavourited:true;"
                   "settle;tap:stopFavouriteButton;visible:editFavouriteDelete;value:"
                   "favouriteAllLinesCapsule:isFilled:true;"
                   "settle;tap:editFavouriteClose;hidden:editFavouriteCard;value:pointOfInterestDetailsCard:"
                   "isFavourited:true;"
                   // Delete it.
                   "tap:stopFavouriteButton;visible:editFavouriteDelete;settle;tap:editFavouriteDelete;"
                   "hidden:editFavouriteCard;value:pointOfInterestDetailsCard:isFavourited:false;key:Escape;"
                   "visible:dashboardCard;hidden:favouriteStopDeparture;text:Home;"
                   // Edit the home: its chip opens the place, whose star's card makes it work;
                   // the home card's chip then reads so.
                   "taptext:Home;visible:placeFavouriteButton;settle;tap:placeFavouriteButton;"
                   "visible:editFavouriteDelete;settle;tap:favouriteType_work;tap:editFavouriteSave;"
                   "hidden:editFavouriteCard;key:Escape;visible:dashboardCard;text:Work;notext:Home;"
                   // Log out.
                   "tap:settingsButton;visible:settingsMenu;tap:settingsLogOut;alert;tap:alertButton0;"
                   "visible:settingsSignIn;quit"));
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

// The driver's signin step fails at once with the backend's reason when a number's code has
// expired, after one sign-in request, instead of asking again and again until the step's time
// runs out: as the first sign-in of a run, and after a test number signed in and logged out in
// the same run.
TEST(AppE2E, TheSigninStepFailsAtOnceOnAnExpiredCodeAndSignsInBeforeIt) {
    const QString guest = QStringLiteral("screen:welcome;tap:continueAsGuest;screen:map;");
    const QString expired = QStringLiteral("signin:+61491570999;quit");
    const QString scripts[] = {
        guest + expired,
        guest +
            QStringLiteral("signin:+61491570301;settle;tap:settingsButton;visible:settingsMenu;"
                           "tap:settingsLogOut;alert;tap:alertButton0;visible:settingsSignIn;") +
            expired,
    };
    for (const QString& script : scripts) {
        SCOPED_TRACE(script.toStdString());
        Backend backend(QStringLiteral("zelvi"));
        ASSERT_FALSE(backend.url.isEmpty());
        QTemporaryDir config;
        const AppRun run = runApp(QStringLiteral("zelvi"), backend, config.path(), script);
        EXPECT_EQ(run.exitCode, 3) << run.output.toStdString();
        const QStringList lines = run.output.split(QLatin1Char('\n'));
        const auto failed = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
            return line.startsWith(QStringLiteral("step 'signin:+61491570999' failed: the sign-in of "
                                                  "+61491570999 was refused"));
        });
        ASSERT_NE(failed, lines.end()) << run.output.toStdString();
        EXPECT_TRUE(failed->contains(QStringLiteral("expired"), Qt::CaseInsensitive))
            << failed->toStdString();
        // Only the expired number's step failed, and its sign-in was asked for once.
        EXPECT_EQ(run.output.count(QStringLiteral("' failed")), 1) << run.output.toStdString();
        const auto refusals = std::count_if(lines.begin(), lines.end(), [](const QString& line) {
            return line.startsWith(QStringLiteral("Error : ")) &&
                   line.contains(QStringLiteral("expired"), Qt::CaseInsensitive);
        });
        EXPECT_EQ(refusals, 1) << run.output.toStdString();
    }
}

// orvel: a traveller signs in and stars a stop; after a restart the star is still there. A save
// the backend refuses is shown on the stop card with a retry, which saves it.
TEST(AppE2E, OrvelStarKeptAfterARestartAndAFailedSaveShownOnTheStopCard) {
    Backend backend(QStringLiteral("orvel"), {QStringLiteral("--test-mode")});
    ASSERT_FALSE(backend.url.isEmpty());
    ASSERT_FALSE(backend.httpUrl.isEmpty());
    QTemporaryDir config;
    const QString star = QStringLiteral(
        "tapmarker:stop;visible:stopCardLayer;settle;tap:stopFavouriteButton;visible:editFavouriteSave;"
        "settle;tap:editFavouriteSave;hidden:editFavouriteCard;");
    const AppRun first =
        runApp(QStringLiteral("orvel"), backend, config.path(),
               kFirstLaunchToMap + QStringLiteral("signin:+61491570302;settle;") + star +
                   QStringLiteral("value:pointOfInterestDetailsCard:isFavourited:true;settle;quit"));
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();

    // A test session keeps no secrets from one launch to the next: the second launch signs the
    // same number in again and finds the star kept. The next save is refused once.
    const QString gate = config.filePath(QStringLiteral("armed"));
    const AppRun second = runApp(
        QStringLiteral("orvel"), backend, config.path(),
        QStringLiteral("screen:welcome;tap:continueAsGuest;screen:map;signin:+61491570302;settle;"
                       "tapmarker:stop;visible:stopCardLayer;"
                       "value:pointOfInterestDetailsCard:isFavourited:true;settle;gate:") +
            gate +
            QStringLiteral(
                ";tap:stopFavouriteButton;visible:editFavouriteDelete;settle;tap:editFavouriteDelete;"
                "hidden:editFavouriteCard;visible:stopFavouritesProblem;settle;tap:stopFavouritesRetry;"
                "hidden:stopFavouritesProblem;value:pointOfInterestDetailsCard:isFavourited:false;quit"),
        {}, {}, [&](const QString&) {
            EXPECT_TRUE(
                backend.armFault(QStringLiteral("/api/user/favourites"), QStringLiteral("status=503")));
        });
    EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
}

// Every row of the settings menu end to end: the pages open in the web sheet on their address
// (not a blank page), and the two mails reach the desktop's mail application.
TEST(AppE2E, SettingsRowsOpenTheirPagesAndHandTheirMailsOver) {
    struct Case {
        const char* flavour;
        const char* start;
        const char* pages; // steps over the about rows
        QStringList mails; // how the mails handed over begin
    };
    const Case cases[] = {
        {"orvel",
         "screen:walkthrough;tap:walkthroughSkip;screen:welcome;tap:continueAsGuest;screen:map;",
         "tap:settingsTermsButton;webaddress:/pages/terms;tap:closeButton;hidden:webView;"
         "tap:settingsPrivacyButton;webaddress:/pages/privacy;tap:closeButton;hidden:webView;"
         "tap:settingsFaqButton;webaddress:/pages/faq;tap:closeButton;hidden:webView;",
         {}},
        {"zelvi",
         "screen:welcome;tap:continueAsGuest;screen:map;signin:+61491570001;settle;",
         "tap:settingsTermsButton;webaddress:/help/articles/terms;tap:closeButton;hidden:webView;"
         "tap:settingsPrivacyButton;webaddress:/help/articles/privacy;tap:closeButton;hidden:webView;"
         "tap:settingsFaqButton;webaddress:/help;tap:closeButton;hidden:webView;"
         "tap:settingsReportABugButton;settle;tap:settingsDeactivate;alert;tap:alertButton0;settle;",
         {QStringLiteral("mailto:support"), QStringLiteral("mailto:support")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flavour);
        const QString flavour = QString::fromUtf8(c.flavour);
        Backend backend(flavour);
        ASSERT_FALSE(backend.url.isEmpty());
        QTemporaryDir config;
        const QString urlLog = config.filePath(QStringLiteral("opened.txt"));
        const AppRun run =
            runApp(flavour, backend, config.path(),
                   QString::fromUtf8(c.start) + QStringLiteral("tap:settingsButton;visible:settingsMenu;") +
                       QString::fromUtf8(c.pages) + QStringLiteral("quit"),
                   urlLog);
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        QFile opened(urlLog);
        QStringList mails;
        if (opened.open(QIODevice::ReadOnly))
            for (const QString& line :
                 QString::fromUtf8(opened.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                mails.append(line);
        ASSERT_EQ(mails.size(), c.mails.size()) << mails.join(QLatin1Char(' ')).toStdString();
        for (qsizetype i = 0; i < mails.size(); ++i)
            EXPECT_TRUE(mails[i].startsWith(c.mails[i])) << mails[i].toStdString();
        if (mails.size() == 2) {
            EXPECT_TRUE(mails[0].contains(QStringLiteral("subject="))) << "the problem report";
            EXPECT_TRUE(mails[1].contains(QStringLiteral("subject="))) << mails[1].toStdString();
        }
    }
}

// The planner end to end in a wide window: a searched place planned to, each transport filter
// on its own, a public-transport and a cycling trip drawn on the map, depart-at and then arrive-by,
// and, planned to another searched station, a trip leg's disruption sheet. The trips are planned
// on a weekday morning, when the first public-transport trip rides a line (late at night it may be
// a walk, which goes to a maps app), arrive-by is tried on cycling trips, and every trip to Kestrel
// Hill rides a line with an alert (the sample region's data is checked for that on its own).
TEST(AppE2E, ThePlannerPlansToASearchedPlaceAndOpensTripsWithTheirRoutesAndALegsDisruptions) {
    const orvel::test::PinnedProcessClock pinned;
    Backend backend(QStringLiteral("orvel"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    // Searches `query` and plans to the first result once `found` is listed (until then the first
    // row may still be a recent search).
    const auto toPlanner = [](const QString& query, const QString& found) {
        return QStringLiteral("tap:searchBar;visible:searchDestinationBar;type:searchDestinationBar:%1;"
                              "text:%2;key:Down;key:Return;visible:searchResultCardBody;"
                              "tap:placeRouteButton;visible:journeyRow_0;settle;")
            .arg(query, found);
    };
    // Each filter alone: back to all, then the one pill; the drive rows hand over to a maps app.
    const QString filters =
        QStringLiteral("tap:pill_all;tap:pill_walk;settle;visible:journeyRow_0;"
                       "tap:pill_all;tap:pill_road;settle;visible:externalLink;"
                       "tap:pill_all;tap:pill_bicycle;settle;visible:journeyRow_0;"
                       "tap:pill_all;tap:pill_public_transport;settle;visible:journeyRow_0;");
    // The trip cards tell the two kinds apart.
    const QString trips = QStringLiteral(
        "tap:journeyRow_0;visible:legTimeline;routes:1;settle;key:Escape;hidden:legTimeline;"
        "visible:journeyRow_0;tap:pill_all;tap:pill_bicycle;settle;visible:journeyRow_0;"
        "tap:journeyRow_0;visible:cyclingHeader;routes:1;settle;key:Escape;hidden:cyclingHeader;"
        "visible:journeyRow_0;");
    const QString arriveBy = QStringLiteral(
        "tap:timeRow;visible:timeSheet;settle;tap:arriveBySegment;tap:doneButton;hidden:timeSheet;settle;"
        "texts:timeText;visible:journeyRow_0;key:Escape;hidden:journeySearchView;visible:dashboardCard;"
        "settle;");
    // The first public-transport trip to Kestrel Hill has a leg with an alert; the card is dragged
    // up to show it.
    const QString disruption =
        toPlanner(QStringLiteral("Kestrel Hill"), QStringLiteral("Kestrel Hill Station")) +
        QStringLiteral("tap:pill_all;tap:pill_public_transport;settle;"
                       "visible:journeyRow_0;tap:journeyRow_0;visible:legTimeline;"
                       "settle;dragitem:tripHeader,-450;settle;tap:disruptionButton;"
                       "visible:disruptionAlertsView;settle;key:Escape;"
                       "hidden:disruptionAlertsView;");
    const AppRun run = runApp(QStringLiteral("orvel"), backend, config.path(),
                              kFirstLaunchToMap + QStringLiteral("visible:dashboardCard;") +
                                  toPlanner(QStringLiteral("Kestrel"), QStringLiteral("Kestrel Station")) +
                                  filters + trips + arriveBy + disruption + QStringLiteral("quit"),
                              {}, {QStringLiteral("-qwindowgeometry"), QStringLiteral("1280x800")});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString& out = run.output;
    EXPECT_TRUE(out.contains(QStringLiteral("/api/places/search?"))) << out.toStdString();
    // The filters asked for one kind each; the time sheet's Done asked again arriving by.
    for (const char* types : {"transportTypes=walk", "transportTypes=road", "transportTypes=bicycle",
                              "transportTypes=public_transport"})
        EXPECT_TRUE(out.contains(QLatin1String(types))) << types;
    const qsizetype departAt = out.indexOf(QStringLiteral("/api/journeys?"));
    ASSERT_GE(departAt, 0) << out.toStdString();
    EXPECT_TRUE(out.mid(departAt, 200).contains(QStringLiteral("departAt="))) << out.toStdString();
    const qsizetype timeTapped = out.indexOf(QStringLiteral("captureNamedEvent: date_time_tapped"));
    ASSERT_GE(timeTapped, 0) << out.toStdString();
    EXPECT_GT(out.indexOf(QStringLiteral("arriveBy="), timeTapped), timeTapped) << out.toStdString();
    EXPECT_TRUE(shownText(run, QStringLiteral("timeText")).contains(QStringLiteral("Arrive")))
        << out.toStdString();
    // The planner opened afresh for Kestrel Hill departs now again.
    const qsizetype last = out.lastIndexOf(QStringLiteral("/api/journeys?"));
    EXPECT_TRUE(out.mid(last, 200).contains(QStringLiteral("departAt="))) << out.toStdString();
    // Both trips drew their legs on the map; the leg's alerts opened the shared sheet.
    EXPECT_EQ(out.count(QRegularExpression(QStringLiteral("\\nroutes: \\d+"))), 2) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("captureNamedEvent: route_alerts_tapped"))) << out.toStdString();
}

// A map whose style cannot be loaded shows the loading-error panel instead of a blank map; once
// the style can be had again, the panel's retry brings the map back with its stops.
TEST(AppE2E, AFailedMapStyleShowsThePanelWhoseRetryBringsTheMapBack) {
    Backend backend(QStringLiteral("pell"), {QStringLiteral("--test-mode")});
    ASSERT_FALSE(backend.url.isEmpty());
    ASSERT_TRUE(backend.armFault(QStringLiteral("/map/styles/"), QStringLiteral("status=503"), 1000));
    QTemporaryDir config;
    const QString gate = config.filePath(QStringLiteral("style-back"));
    const AppRun run = runApp(QStringLiteral("pell"), backend, config.path(),
                              QStringLiteral("screen:map;visible:retryButton;gate:") + gate +
                                  QStringLiteral(";tap:retryButton;hidden:retryButton;marker:stop;quit"),
                              {}, {}, [&](const QString&) { EXPECT_TRUE(backend.disarmFaults()); });
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

// The command line of every flavour: help and version print and end with 0; an unknown option,
// a missing value or a stray argument says what is wrong and ends with 2. None of them opens a
// window or needs a backend.
TEST(AppCommandLine, HelpVersionAndRefusals) {
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* expected; // a piece of what is printed
    };
    const Case cases[] = {
        {{QStringLiteral("--help")}, 0, "--screenshot <file>"},
        {{QStringLiteral("-h")}, 0, "ORVEL_BACKEND_URL"},
        {{QStringLiteral("--version")}, 0, " 1.0 (1)"},
        {{QStringLiteral("--bogus")}, 2, "Unknown option 'bogus'"},
        {{QStringLiteral("--screenshot")}, 2, "Missing value after '--screenshot'"},
        {{QStringLiteral("stray")}, 2, "unexpected argument 'stray'"},
    };
    QTemporaryDir home;
    for (const char* flavour : {"orvel", "zelvi", "pell"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(flavour) + " " + c.arguments.join(QLatin1Char(' ')).toStdString());
            QProcess app;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("HOME"), home.path());
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
            env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
            // Help and version are answered before the window system is looked at, so its
            // complaints (here about a missing runtime folder) never mix into the answer. The
            // refusals start the application, which would make a runtime folder of its own.
            if (c.exitCode == 0)
                env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            app.setProcessEnvironment(env);
            app.setProcessChannelMode(QProcess::MergedChannels);
            app.start(kBin + QString::fromLatin1(flavour), c.arguments);
            ASSERT_TRUE(app.waitForFinished(30000));
            const QString output = QString::fromUtf8(app.readAll());
            EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(app.exitCode(), c.exitCode) << output.toStdString();
            EXPECT_TRUE(output.contains(QString::fromLatin1(c.expected))) << output.toStdString();
            if (c.exitCode == 0) {
                EXPECT_FALSE(output.contains(QStringLiteral("QStandardPaths"))) << output.toStdString();
            }
            if (c.arguments.first() == QLatin1String("--version")) {
                EXPECT_TRUE(output.split(QLatin1Char('\n'))
                                .contains(QString::fromLatin1(flavour) + QStringLiteral(" 1.0 (1)")))
                    << "one line: the flavour and its version";
            }
        }
    }
    // Nothing was written for a launch that only printed.
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The largest peak resident memory of the app runs this test has waited for, in kB.
long peakOfFinishedChildrenKb() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

} // namespace

// One instance per flavour and user: a second launch on the same settings, while the first runs
// minimised, reads and writes nothing (its own script would have changed the settings), brings
// the first window forward and ends with 0. The first carries on and quits normally.
TEST(AppE2E, ASecondLaunchBringsTheFirstWindowForwardAndLeavesItsSettingsAlone) {
    Backend backend(QStringLiteral("orvel"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    const QString settings = config.filePath(QStringLiteral("orvel/orvel.defaults.json"));
    const QString gate = config.filePath(QStringLiteral("second-launched"));
    AppRun second;
    QByteArray settingsBefore;
    const AppRun first = runApp(
        QStringLiteral("orvel"), backend, config.path(),
        kFirstLaunchToMap + QStringLiteral("settle;minimise;gate:") + gate + QStringLiteral(";shown;quit"),
        {}, {}, [&](const QString&) {
            settingsBefore = fileBytes(settings);
            second = runApp(
                QStringLiteral("orvel"), backend, config.path(),
                QStringLiteral("screen:map;tap:chip_2;visible:legendCard;tap:okButton;hidden:legendCard;"
                               "settle;quit"));
            EXPECT_EQ(fileBytes(settings), settingsBefore) << "the second launch wrote the settings";
        });
    EXPECT_EQ(first.exitCode, 0) << first.output.toStdString();
    EXPECT_FALSE(settingsBefore.isEmpty());
    EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_TRUE(second.screens.isEmpty()) << second.output.toStdString();
    EXPECT_TRUE(second.output.contains(QStringLiteral("already running"))) << second.output.toStdString();
    EXPECT_TRUE(first.output.contains(QStringLiteral("A second launch brought the window forward")))
        << first.output.toStdString();
    // Another settings folder is another user: it runs beside the first as usual.
    QTemporaryDir otherConfig;
    const AppRun other = runApp(QStringLiteral("orvel"), backend, otherConfig.path(),
                                kFirstLaunchToMap + QStringLiteral("quit"));
    EXPECT_EQ(other.exitCode, 0) << other.output.toStdString();
}

// The log of a session with a search, a journey, a driving trip that neither the browser nor the
// maps application takes, a dropped pin, a parking card, a trip's details and a guided trip holds
// neither the search text nor any precise position, on standard output or standard error: every
// address, link and route line is printed with its positions rounded, its search text hidden and
// no place's name.
TEST(AppE2E, TheLogHoldsNoSearchTextAndNoPrecisePosition) {
    Backend backend(QStringLiteral("orvel"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    // A link log that cannot be written: the desktop takes no link (the driving trip's run).
    const QString refusingLinks = config.filePath(QStringLiteral("missing/links"));
    const AppRun run = runApp(
        QStringLiteral("orvel"), backend, config.path(),
        kFirstLaunchToMap +
            QStringLiteral(
                "visible:dashboardCard;tap:searchBar;visible:searchDestinationBar;type:searchDestinationBar:"
                "kestre;"
                "text:Kestrel Station;key:Down;key:Return;visible:searchResultCardBody;tap:placeRouteButton;"
                "visible:journeyRow_0;settle;key:Escape;settle;key:Escape;settle;visible:dashboardCard;"
                "longpress:900,300;visible:pinCard;hidden:placeLoadingPlaceholder;key:Escape;visible:"
                "dashboardCard;"
                "tap:chip_2;visible:legendCard;tap:okButton;hidden:legendCard;tapmarker:carpark;"
                "visible:parkingAvailability;settle;quit"),
        {}, {QStringLiteral("-qwindowgeometry"), QStringLiteral("1280x800")});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    QTemporaryDir handOffConfig;
    const AppRun handOff =
        runApp(QStringLiteral("orvel"), backend, handOffConfig.path(),
               kFirstLaunchToMap +
                   QStringLiteral(
                       "visible:dashboardCard;tap:searchBar;visible:searchDestinationBar;"
                       "type:searchDestinationBar:kestre;text:Kestrel Station;key:Down;key:Return;"
                       "visible:searchResultCardBody;tap:placeRouteButton;visible:journeyRow_0;settle;"
                       "tap:pill_all;tap:pill_road;settle;visible:externalLink;tap:journeyRow_0;alert;quit"),
               refusingLinks, {QStringLiteral("-qwindowgeometry"), QStringLiteral("1280x800")});
    ASSERT_EQ(handOff.exitCode, 0) << handOff.output.toStdString();
    // A cycling trip's details drawn on the map (the map lists its layers, the trip's lines among
    // them), then guided.
    QTemporaryDir guidedConfig;
    const AppRun guided =
        runApp(QStringLiteral("orvel"), backend, guidedConfig.path(),
               kFirstLaunchToMap +
                   QStringLiteral(
                       "visible:dashboardCard;tap:searchBar;visible:searchDestinationBar;"
                       "type:searchDestinationBar:kestre;text:Kestrel Station;key:Down;key:Return;"
                       "visible:searchResultCardBody;tap:placeRouteButton;visible:journeyRow_0;settle;"
                       "tap:pill_all;settle;tap:pill_bicycle;settle;visible:journeyRow_0;tap:journeyRow_0;"
                       "visible:startGuidanceButton;routes:1;settle;tap:startGuidanceButton;"
                       "visible:tbtInstruction;settle;wait:2000;quit"),
               {}, {QStringLiteral("-qwindowgeometry"), QStringLiteral("1280x800")});
    ASSERT_EQ(guided.exitCode, 0) << guided.output.toStdString();
    EXPECT_TRUE(guided.output.contains(QStringLiteral("polyline-"))) << "the trip's lines were listed";
    const QString log = run.output + handOff.output + guided.output;
    EXPECT_TRUE(log.contains(QStringLiteral("SystemMapsProvider: the maps application did not open geo:")))
        << log.toStdString();
    // Each of them reached the backend.
    for (const char* path :
         {"/api/places/search?", "/api/journeys?", "/api/places/at?", "/api/parking/locations/"})
        EXPECT_TRUE(log.contains(QLatin1String(path))) << path;
    EXPECT_FALSE(log.contains(QStringLiteral("kestre"))) << "the search text";
    // A position: a pair of decimals with four places or more, or a latitude or longitude field.
    const QRegularExpression pair(QStringLiteral(R"re(-?\d{1,3}\.\d{4,}\s*(,|%2C)\s*-?\d{1,3}\.\d{4,})re"),
                                  QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression field(
        QStringLiteral(R"re("?(latitude|longitude|lat|lon|lng)"?\s*[:=]\s*-?\d+\.\d{4,})re"));
    for (const QString& line : log.split(QLatin1Char('\n'))) {
        // A tapped stop or car park is printed with its own position, a public place's.
        if (line.startsWith(QLatin1String("Tapped Feature")))
            continue;
        EXPECT_FALSE(line.contains(pair)) << line.toStdString();
        EXPECT_FALSE(line.contains(field)) << line.toStdString();
        if (line.startsWith(QLatin1String("UrlOpener")) ||
            line.startsWith(QLatin1String("SystemMapsProvider"))) {
            EXPECT_FALSE(line.contains(QLatin1String("Kestrel"))) << line.toStdString();
        }
    }
}

// The driver's guide step, twice in one process: each plans its own trip and guides it, the second
// after the first was ended with its end button, as a traveller starts one trip after another.
TEST(AppE2E, TwoGuideStepsInOneProcessEachGuideATripOfTheirOwn) {
    Backend backend(QStringLiteral("orvel"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    const AppRun run =
        runApp(QStringLiteral("orvel"), backend, config.path(),
               kFirstLaunchToMap +
                   QStringLiteral("guide:-37.83,144.944,-37.795,144.979;visible:tbtInstruction;settle;"
                                  "tap:tbtEndButton;hidden:tbtInstruction;visible:dashboardCard;"
                                  "guide:-37.8136,144.9631,-37.8183,144.9671;visible:tbtInstruction;"
                                  "settle;quit"));
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QRegularExpression planned(QStringLiteral(R"(^guide: (\d+) steps$)"),
                                     QRegularExpression::MultilineOption);
    QStringList steps;
    for (auto it = planned.globalMatch(run.output); it.hasNext();)
        steps.append(it.next().captured(1));
    ASSERT_EQ(steps.size(), 2) << run.output.toStdString();
    EXPECT_NE(steps[0], steps[1]) << "the second trip is not the first one again";
}

// An answer far longer than its kind allows, announced up front or without end, to the map's
// stops: the map screen offers its retry, which fetches them once the backend answers well
// again, and the app's memory stays far below the answer's length.
TEST(AppE2E, AnAnswerTooLongForItsKindOffersTheRetryAndKeepsMemoryBounded) {
    Backend backend(QStringLiteral("orvel"), {QStringLiteral("--test-mode")});
    ASSERT_FALSE(backend.url.isEmpty());
    for (const char* fault : {"oversize=1500000000", "endless"}) {
        SCOPED_TRACE(fault);
        ASSERT_TRUE(
            backend.armFault(QStringLiteral("/api/points-of-interest"), QString::fromLatin1(fault), 1000));
        QTemporaryDir config;
        const QString gate = config.filePath(QStringLiteral("disarmed"));
        const AppRun run =
            runApp(QStringLiteral("orvel"), backend, config.path(),
                   kFirstLaunchToMap + QStringLiteral("visible:bannerButton;gate:") + gate +
                       QStringLiteral(
                           ";tap:bannerButton;hidden:bannerStrip;tapmarker:stop;visible:stopCardLayer;quit"),
                   {}, {}, [&](const QString&) { EXPECT_TRUE(backend.disarmFaults()); });
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    }
    // The app's peak, far below the 1.5 GB answer (an app on the map takes a few hundred MB).
    EXPECT_LT(peakOfFinishedChildrenKb(), 900L * 1024);
}

// What the steps "prop:NAME" printed, in order.
QStringList printedProps(const AppRun& run, const QString& name) {
    const QString prefix = QStringLiteral("prop: ") + name + QStringLiteral(": ");
    QStringList values;
    for (const QString& line : run.output.split(QLatin1Char('\n')))
        if (line.startsWith(prefix))
            values.append(line.mid(prefix.size()));
    return values;
}

// zelvi: the sign-in sheet opened from the settings takes the number as it is typed (its field
// has the keyboard, the second time as the first); once the traveller has signed in and the sheet
// has closed, Escape closes the settings and the traveller stays signed in.
TEST(AppE2E, ZelviEscapeAfterSigningInClosesTheSettingsAndKeepsTheTravellerSignedIn) {
    Backend backend(QStringLiteral("zelvi"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    const AppRun run = runApp(
        QStringLiteral("zelvi"), backend, config.path(),
        QStringLiteral(
            "screen:welcome;tap:continueAsGuest;screen:map;settle;"
            "tap:settingsButton;visible:settingsMenu;settle;"
            // Opened and left with Escape: the traveller was not signed in, nothing else changes.
            "tap:settingsSignIn;visible:signInPhoneStep;settle;key:Escape;hidden:signInPhoneStep;"
            "visible:settingsSignIn;settle;"
            // Opened again: the number typed at once reaches its field.
            "tap:settingsSignIn;visible:signInPhoneStep;settle;keys:0491570311;tap:signInContinue;"
            "visible:signInCodeStep;settle;type:signInCodeField:123456;tap:signInVerify;"
            "visible:signUpStep;settle;type:signUpNameField:Ada Tester;type:signUpEmailField:ada@example.org;"
            "tap:signUpConsentBox;tap:signUpCreate;hidden:signUpStep;visible:settingsLogOut;settle;"
            // The closed sheet takes no key: Escape closes the settings.
            "key:Escape;hidden:settingsMenu;settle;tap:settingsButton;visible:settingsLogOut;quit"));
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

// A page opened from the settings takes the keyboard: Escape closes the page and leaves the
// settings open; once a page has closed (by Escape or by its close button) the keyboard is back on
// the screen, and Escape closes the settings.
TEST(AppE2E, EscapeClosesASettingsPageFirstAndThenTheSettings) {
    Backend backend(QStringLiteral("orvel"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    const AppRun run = runApp(
        QStringLiteral("orvel"), backend, config.path(),
        kFirstLaunchToMap +
            QStringLiteral("tap:settingsButton;visible:settingsMenu;settle;"
                           "tap:settingsTermsButton;visible:webView;settle;key:Escape;hidden:webView;settle;"
                           "visible:settingsMenu;tap:settingsPrivacyButton;visible:webView;settle;"
                           "tap:closeButton;hidden:webView;settle;visible:settingsMenu;"
                           "key:Escape;hidden:settingsMenu;visible:dashboardCard;quit"));
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

// In a real window, where the page itself is drawn: once a click has given the page the keyboard,
// Escape closes the page (the page would keep it), and the keyboard is back on the screen: the
// next Escape closes the settings.
TEST(AppE2E, EscapeInsideAShownPageClosesIt) {
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        GTEST_SKIP() << "needs xvfb-run (package xvfb) for a real window";
    Backend backend(QStringLiteral("orvel"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    const AppRun run = runApp(
        QStringLiteral("orvel"), backend, config.path(),
        kFirstLaunchToMap +
            QStringLiteral("tap:settingsButton;visible:settingsMenu;settle;tap:settingsTermsButton;"
                           "webaddress:/pages/terms;webloaded;settle;value:webPage:activeFocus:false;"
                           // The middle of the page, below its text.
                           "click:215,600;value:webPage:activeFocus:true;key:Escape;hidden:webView;settle;"
                           "visible:settingsMenu;key:Escape;hidden:settingsMenu;quit"),
        {}, {}, {}, true);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

// The wheel over a card, the home card or the stop card, scrolls what the card holds and never
// zooms the map behind it; over the open map it zooms.
TEST(AppE2E, TheWheelOverACardNeverReachesTheMap) {
    Backend backend(QStringLiteral("orvel"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    const QString zoom = QStringLiteral("prop:mapRepresentable:mapView.zoom;");
    const auto notches = [](const QString& at, int count) {
        QString steps;
        for (int i = 0; i < count; ++i)
            steps += QStringLiteral("wheel:%1,-1;").arg(at);
        return steps + QStringLiteral("settle;settle;");
    };
    const AppRun run = runApp(
        QStringLiteral("orvel"), backend, config.path(),
        kFirstLaunchToMap + QStringLiteral("visible:dashboardCard;settle;settle;") + zoom +
            notches(QStringLiteral("215,860"), 3) + zoom +
            QStringLiteral("tapmarker:stop;visible:stopCardLayer;hidden:dashboardCard;settle;settle;") +
            zoom + notches(QStringLiteral("215,820"), 6) + zoom +
            QStringLiteral("wheel:215,150,2;settle;settle;") + zoom + QStringLiteral("quit"));
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QStringList zooms = printedProps(run, QStringLiteral("mapRepresentable:mapView.zoom"));
    ASSERT_EQ(zooms.size(), 5) << run.output.toStdString();
    // Three notches would zoom out by one and a half levels, six by three.
    EXPECT_NEAR(zooms[1].toDouble(), zooms[0].toDouble(), 0.05)
        << "the wheel over the home card zoomed the map";
    EXPECT_NEAR(zooms[3].toDouble(), zooms[2].toDouble(), 0.05)
        << "the wheel over the stop card zoomed the map";
    EXPECT_GT(zooms[4].toDouble(), zooms[3].toDouble()) << "the wheel over the open map zooms it";
}

// The wheel over a car park's card, in a window low enough for the card to hold more than it
// shows, scrolls the card down and back up, turn after turn, and leaves the map behind it where
// it was.
TEST(AppE2E, TheWheelOverACarParkCardScrollsItAndNotTheMap) {
    Backend backend(QStringLiteral("orvel"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    const QString look =
        QStringLiteral("prop:parkingCardScroll:contentY;prop:mapRepresentable:mapView.zoom;");
    const auto turns = [](int notches) {
        QString steps;
        for (int i = 0; i < 3; ++i)
            steps += QStringLiteral("wheel:240,550,%1;settle;").arg(notches);
        return steps + QStringLiteral("settle;settle;");
    };
    const AppRun run =
        runApp(QStringLiteral("orvel"), backend, config.path(),
               kFirstLaunchToMap +
                   QStringLiteral(
                       "visible:dashboardCard;tap:chip_2;visible:legendCard;tap:okButton;hidden:legendCard;"
                       "tapmarker:carpark;visible:parkingAvailability;settle;settle;") +
                   look + turns(-1) + look + turns(1) + look + QStringLiteral("quit"),
               {}, {QStringLiteral("-qwindowgeometry"), QStringLiteral("1280x600")});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QStringList scrolled = printedProps(run, QStringLiteral("parkingCardScroll:contentY"));
    const QStringList zooms = printedProps(run, QStringLiteral("mapRepresentable:mapView.zoom"));
    ASSERT_EQ(scrolled.size(), 3) << run.output.toStdString();
    ASSERT_EQ(zooms.size(), 3) << run.output.toStdString();
    EXPECT_EQ(scrolled[0].toDouble(), 0);
    EXPECT_GT(scrolled[1].toDouble(), 50) << "the wheel down over the card did not scroll it";
    EXPECT_LT(scrolled[2].toDouble(), scrolled[1].toDouble())
        << "the wheel up over the card did not scroll it";
    for (int i = 1; i < 3; ++i)
        EXPECT_NEAR(zooms[i].toDouble(), zooms[0].toDouble(), 0.05)
            << "the wheel over the card zoomed the map";
}

// In a real window in parking mode, with a car park row that Tab reached, a wheel notch over the
// map moves the camera: the home card collapses, as every camera change asks, and rests there
// once the map stands still, the keyboard still in its list (on the row, or on the list's first
// stop once the car parks of the new region have replaced the rows). Twice in one run.
TEST(AppE2E, AWheelOverTheMapCollapsesTheHomeCardWhileACarParkRowHasTheKeyboard) {
    Backend backend(QStringLiteral("orvel"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    const QString look = QStringLiteral(
        "prop:dashboardLayer:item.card.y;prop:dashboardLayer:item.gesture.topPadding;"
        "prop:dashboardLayer:item.maximumTopPadding;");
    // Tab reaches the second car park's row (the card rises to show it, its ring whole); then one
    // notch over the map, out the first time and back in the second.
    const auto round = [&look](int notch) {
        return QStringLiteral("tabto:parkingSortBar;key:Tab;focusin:parkingRow_0;key:Tab;focusin:parkingRow_1;ring;"
                              "wheel:880,400,%1;marker:carpark;settle;settle;focusin:dashboardList;")
                   .arg(notch) +
               look;
    };
    const AppRun run =
        runApp(QStringLiteral("orvel"), backend, config.path(),
               kFirstLaunchToMap +
                   QStringLiteral(
                       "visible:dashboardCard;tap:chip_2;visible:legendCard;tap:okButton;hidden:legendCard;"
                       "settle;wheel:880,400,2;hidden:zoomInForParkingPanel;visible:parkingRow_1;settle;") +
                   round(-1) + round(1) + QStringLiteral("quit"),
               {}, {QStringLiteral("-qwindowgeometry"), QStringLiteral("1280x800")}, {}, /*inWindow=*/true);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QStringList at = printedProps(run, QStringLiteral("dashboardLayer:item.card.y"));
    const QStringList resting = printedProps(run, QStringLiteral("dashboardLayer:item.gesture.topPadding"));
    const QStringList lowest = printedProps(run, QStringLiteral("dashboardLayer:item.maximumTopPadding"));
    ASSERT_EQ(at.size(), 2) << run.output.toStdString();
    ASSERT_EQ(resting.size(), 2) << run.output.toStdString();
    ASSERT_EQ(lowest.size(), 2) << run.output.toStdString();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(resting[i].toDouble(), lowest[i].toDouble()) << "the card was sent elsewhere";
        EXPECT_EQ(at[i].toDouble(), lowest[i].toDouble()) << "the card does not stand collapsed";
    }
}

// zelvi with the launch configuration failing: the banner takes the clicks on it (the settings
// button that lay under it is not pressed), and the screen stands below it, its settings button
// within reach.
TEST(AppE2E, TheFailureBannerTakesItsClicksAndLeavesTheTopControlsWithinReach) {
    Backend backend(QStringLiteral("zelvi"), {QStringLiteral("--test-mode")});
    ASSERT_FALSE(backend.url.isEmpty());
    ASSERT_TRUE(backend.armFault(QStringLiteral("/api/app-config"), QStringLiteral("status=503"), 1000));
    QTemporaryDir config;
    const AppRun run = runApp(
        QStringLiteral("zelvi"), backend, config.path(),
        QStringLiteral("screen:welcome;tap:continueAsGuest;screen:map;visible:bannerStrip;settle;settle;"
                       // (34, 38): the middle of the settings button when nothing moves it, now
                       // under the banner.
                       "click:34,38;settle;hidden:settingsMenu;"
                       "tap:settingsButton;visible:settingsMenu;quit"));
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

// In a real window: where the window was moved to is kept when it is closed with its close button
// and opens there next time; Ctrl+Q quits.
TEST(AppE2E, TheWindowsPlaceIsKeptAcrossACloseAndCtrlQQuits) {
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        GTEST_SKIP() << "needs xvfb-run (package xvfb) for a real window";
    Backend backend(QStringLiteral("orvel"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    const auto saved = [&config] {
        QFile file(config.filePath(QStringLiteral("orvel/orvel.defaults.json")));
        if (!file.open(QIODevice::ReadOnly))
            return QJsonObject();
        return QJsonDocument::fromJson(file.readAll())
            .object()
            .value(QStringLiteral("desktopWindowGeometry"))
            .toObject();
    };
    const QJsonObject moved{{QStringLiteral("x"), 100},
                            {QStringLiteral("y"), 80},
                            {QStringLiteral("width"), 500},
                            {QStringLiteral("height"), 700}};

    const AppRun first = runApp(
        QStringLiteral("orvel"), backend, config.path(),
        QStringLiteral("screen:walkthrough;settle;geometry:100,80,500,700;settle;close"), {}, {}, {}, true);
    EXPECT_EQ(first.exitCode, 0) << first.output.toStdString();
    EXPECT_EQ(saved(), moved) << first.output.toStdString();

    // Opened where it was; Ctrl+Q ends the app at once (the step after it would wait in vain), and
    // the place stays what it was.
    const AppRun second =
        runApp(QStringLiteral("orvel"), backend, config.path(),
               QStringLiteral("screen:walkthrough;settle;key:Ctrl+Q;visible:stillRunning"), {}, {}, {}, true);
    EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_EQ(saved(), moved);
}

// A run at twice the scale keeps its own placement: the next run at scale 1 opens where the
// window was at scale 1.
TEST(AppE2E, ARunAtAnotherScaleLeavesThePlaceAtScaleOneAlone) {
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        GTEST_SKIP() << "needs xvfb-run (package xvfb) for a real window";
    Backend backend(QStringLiteral("orvel"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    const auto saved = [&config](const QString& key) {
        QFile file(config.filePath(QStringLiteral("orvel/orvel.defaults.json")));
        if (!file.open(QIODevice::ReadOnly))
            return QJsonObject();
        return QJsonDocument::fromJson(file.readAll()).object().value(key).toObject();
    };
    const QString atOne = QStringLiteral("desktopWindowGeometry");
    const QJsonObject placed{{QStringLiteral("x"), 40},
                             {QStringLiteral("y"), 60},
                             {QStringLiteral("width"), 1200},
                             {QStringLiteral("height"), 900}};
    const QString script = QStringLiteral("screen:walkthrough;settle;%1settle;close");
    const AppRun first = runApp(QStringLiteral("orvel"), backend, config.path(),
                                script.arg(QStringLiteral("geometry:40,60,1200,900;")), {}, {}, {}, true);
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    ASSERT_EQ(saved(atOne), placed) << first.output.toStdString();

    qputenv("QT_SCALE_FACTOR", "2");
    const AppRun doubled = runApp(QStringLiteral("orvel"), backend, config.path(),
                                  script.arg(QStringLiteral("geometry:10,20,430,450;")), {}, {}, {}, true);
    qunsetenv("QT_SCALE_FACTOR");
    EXPECT_EQ(doubled.exitCode, 0) << doubled.output.toStdString();
    EXPECT_EQ(saved(atOne), placed) << doubled.output.toStdString();
    EXPECT_FALSE(saved(atOne + QStringLiteral("@2x")).isEmpty()) << doubled.output.toStdString();

    // Opened at its place of scale 1, and kept there when it quits.
    const AppRun again =
        runApp(QStringLiteral("orvel"), backend, config.path(), script.arg(QString()), {}, {}, {}, true);
    EXPECT_EQ(again.exitCode, 0) << again.output.toStdString();
    EXPECT_EQ(saved(atOne), placed) << again.output.toStdString();
}

// The update alert keeps the keyboard while the screens come up under it: Enter presses its
// button, which opens the store page, and the app ends with status 1.
TEST(AppE2E, EnterPressesTheUpdateAlertsButton) {
    Backend backend(QStringLiteral("zelvi"), {QStringLiteral("--version-gate"), QStringLiteral("9.0")});
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    const QString urlLog = config.filePath(QStringLiteral("opened.txt"));
    const AppRun run =
        runApp(QStringLiteral("zelvi"), backend, config.path(),
               QStringLiteral("alert;screen:welcome;settle;key:Return;visible:stillRunning"), urlLog);
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    QFile opened(urlLog);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly)) << run.output.toStdString();
    EXPECT_TRUE(opened.readAll().startsWith("https://")) << run.output.toStdString();
}

// A refused code, by mouse and keyboard in the window: after the alert's Ok (clicked, or Enter)
// the keyboard is back in the code field, so the next digit typed lands there.
TEST(AppE2E, AfterARefusedCodeTheKeyboardIsBackInTheCodeField) {
    Backend backend(QStringLiteral("orvel"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    const AppRun run =
        runApp(QStringLiteral("orvel"), backend, config.path(),
               QStringLiteral(
                   "screen:walkthrough;tap:walkthroughSkip;screen:welcome;tap:sign-in-with-mobile-button;"
                   "visible:signInPhoneField;settle;type:signInPhoneField:0491570303;tap:signInContinue;"
                   "visible:signInCodeField;settle;type:signInCodeField:111111;tap:signInVerify;alert;settle;"
                   "tap:alertButton0;hidden:alertDialog;settle;keys:9;value:signInCodeField:text:1111119;"
                   "tap:signInVerify;alert;settle;key:Return;hidden:alertDialog;settle;keys:8;"
                   "value:signInCodeField:text:11111198;quit"));
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

// What goes wrong is said for what it is: a search the backend answers with no place says that
// nothing was found (not that the connection failed), and a journey request that fails says the
// journey could not be planned (not guidance advice).
TEST(AppE2E, AnEmptySearchAndAFailedJourneyRequestSayWhatHappened) {
    Backend backend(QStringLiteral("orvel"), {QStringLiteral("--test-mode")});
    ASSERT_FALSE(backend.url.isEmpty());
    ASSERT_TRUE(backend.armFault(QStringLiteral("/api/journeys"), QStringLiteral("status=503"), 50));
    QTemporaryDir config;
    const AppRun run =
        runApp(QStringLiteral("orvel"), backend, config.path(),
               kFirstLaunchToMap +
                   QStringLiteral(
                       "visible:dashboardCard;tap:searchBar;visible:searchDestinationBar;settle;"
                       "type:searchDestinationBar:Qxzqv;visible:searchErrorText;texts:searchErrorText;"
                       "key:Escape;visible:dashboardCard;settle;"
                       "tap:searchBar;visible:searchDestinationBar;settle;type:searchDestinationBar:Kestrel;"
                       "text:Kestrel Station;key:Down;key:Return;visible:searchResultCardBody;settle;"
                       "tap:placeRouteButton;visible:errorView;texts:errorView;quit"));
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString search = shownText(run, QStringLiteral("searchErrorText"));
    EXPECT_TRUE(search.contains(QStringLiteral("No places found"))) << search.toStdString();
    EXPECT_FALSE(search.contains(QStringLiteral("connection"), Qt::CaseInsensitive)) << search.toStdString();
    const QString planner = shownText(run, QStringLiteral("errorView"));
    EXPECT_TRUE(planner.contains(QStringLiteral("We couldn't plan your journey"))) << planner.toStdString();
    EXPECT_FALSE(planner.contains(QStringLiteral("directions"))) << planner.toStdString();
}

namespace {

// What an "onmap:KIND" step printed: the open part of the map, the pins' points and the line's,
// and the map's round controls.
struct OnMap {
    QRectF open;
    std::vector<QPointF> pins;
    std::vector<QPointF> line;
    std::vector<QRectF> controls;
};

std::optional<OnMap> printedOnMap(const AppRun& run, const QString& kind) {
    const QString prefix = QStringLiteral("onmap: ") + kind + QStringLiteral(": ");
    for (const QString& line : run.output.split(QLatin1Char('\n'))) {
        if (!line.startsWith(prefix))
            continue;
        const QStringList parts = line.mid(prefix.size()).split(QStringLiteral(" | "));
        const QStringList edges = parts.value(0).split(QLatin1Char(','));
        if (parts.size() != 4 || edges.size() != 4)
            return std::nullopt;
        const auto points = [](const QString& text) {
            std::vector<QPointF> list;
            for (const QString& point : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                list.emplace_back(point.section(QLatin1Char(','), 0, 0).toDouble(),
                                  point.section(QLatin1Char(','), 1, 1).toDouble());
            return list;
        };
        std::vector<QRectF> controls;
        for (const QString& rect : parts[3].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList e = rect.split(QLatin1Char(','));
            if (e.size() == 4)
                controls.emplace_back(QPointF(e[0].toDouble(), e[1].toDouble()),
                                      QPointF(e[2].toDouble(), e[3].toDouble()));
        }
        return OnMap{QRectF(QPointF(edges[0].toDouble(), edges[1].toDouble()),
                            QPointF(edges[2].toDouble(), edges[3].toDouble())),
                     points(parts[1]), points(parts[2]), std::move(controls)};
    }
    return std::nullopt;
}

// A pin hangs above its point, 43 wide and 51 high.
QRectF pinArt(QPointF at) {
    return QRectF(at.x() - 21.5, at.y() - 51, 43, 51);
}

// All of the pin lies in the open map.
bool pinShowsWhole(const QRectF& open, QPointF at) {
    return open.contains(pinArt(at));
}

} // namespace

// Framed by window clicks: the results of a search shown with "View on map", and a trip opened
// from the planner's list, lie whole in the open part of the map, clear of the cards (the column
// beside a wide window's map, the card under a narrow one's). The trip is a public-transport one,
// planned on a weekday morning: late at night the first may be a walk, which goes to a maps app.
TEST(AppE2E, SearchResultsAndATripAreFramedClearOfTheCards) {
    const orvel::test::PinnedProcessClock pinned;
    Backend backend(QStringLiteral("orvel"));
    ASSERT_FALSE(backend.url.isEmpty());
    for (const char* size : {"430x900", "1280x800"}) {
        SCOPED_TRACE(size);
        QTemporaryDir config;
        const AppRun run = runApp(
            QStringLiteral("orvel"), backend, config.path(),
            kFirstLaunchToMap +
                QStringLiteral(
                    "visible:dashboardCard;tap:searchBar;visible:searchDestinationBar;settle;"
                    "type:searchDestinationBar:Hall;visible:viewOnMapButton;settle;tap:viewOnMapButton;"
                    "hidden:searchDestinationBar;settle;settle;onmap:pins;key:Escape;settle;"
                    "key:Escape;visible:dashboardCard;settle;"
                    "tap:searchBar;visible:searchDestinationBar;settle;type:searchDestinationBar:Kestrel;"
                    "text:Kestrel Station;key:Down;key:Return;visible:searchResultCardBody;settle;"
                    "tap:placeRouteButton;visible:journeyRow_0;settle;tap:pill_public_transport;settle;"
                    "visible:journeyRow_0;tap:journeyRow_0;"
                    "routes:1;settle;settle;onmap:trip;quit"),
            {}, {QStringLiteral("-qwindowgeometry"), QString::fromLatin1(size)});
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        const auto results = printedOnMap(run, QStringLiteral("pins"));
        ASSERT_TRUE(results) << run.output.toStdString();
        EXPECT_GE(results->pins.size(), 2u) << run.output.toStdString();
        for (const QPointF& pin : results->pins)
            EXPECT_TRUE(pinShowsWhole(results->open, pin)) << "a result at " << pin.x() << "," << pin.y();
        const auto trip = printedOnMap(run, QStringLiteral("trip"));
        ASSERT_TRUE(trip) << run.output.toStdString();
        ASSERT_EQ(trip->pins.size(), 2u);
        EXPECT_FALSE(trip->line.empty());
        for (const QPointF& end : trip->pins)
            EXPECT_TRUE(pinShowsWhole(trip->open, end)) << "an end at " << end.x() << "," << end.y();
        for (const QPointF& point : trip->line)
            EXPECT_TRUE(trip->open.contains(point)) << "the route at " << point.x() << "," << point.y();
    }
}

// In a small window the trip card leaves the map's round controls over the open map at its
// trailing edge: a cycling trip opened there (pell, in the dark look, at scale 2, in a real window
// that keeps its size) is framed with its end pins clear of them. The trip leads north-west, to
// Civic Car Park, so its start, where the traveller stands, is framed at the open map's trailing
// foot, where the legend button stands. Twice in one run: the trip opened, closed by Escape and
// opened again.
TEST(AppE2E, InASmallWindowATripsEndsKeepClearOfTheMapControls) {
    const orvel::test::PinnedProcessClock pinned;
    Backend backend(QStringLiteral("pell"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
    qputenv("QT_SCALE_FACTOR", "2");
    const AppRun run = runApp(
        QStringLiteral("pell"), backend, config.path(),
        QStringLiteral(
            "appearance:dark;screen:map;settle;visible:dashboardCard;tap:searchBar;"
            "visible:searchDestinationBar;settle;type:searchDestinationBar:Civic Car Park;"
            "visible:searchRow0;key:Down;key:Return;visible:searchResultCardBody;settle;tap:placeRouteButton;"
            "visible:journeyRow_0;settle;tap:pill_all;settle;tap:pill_bicycle;settle;visible:journeyRow_0;"
            "tap:journeyRow_0;visible:cyclingHeader;routes:1;settle;settle;onmap:trip;key:Escape;"
            "visible:journeyRow_0;settle;tap:journeyRow_0;visible:cyclingHeader;routes:1;settle;settle;"
            "onmap:trip;quit"),
        {}, {QStringLiteral("-qwindowgeometry"), QStringLiteral("430x587")}, {}, true);
    if (scale.isNull())
        qunsetenv("QT_SCALE_FACTOR");
    else
        qputenv("QT_SCALE_FACTOR", scale);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    std::vector<OnMap> trips;
    for (const QString& line : run.output.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QStringLiteral("onmap: trip: ")))
            continue;
        AppRun one;
        one.output = line;
        if (const auto trip = printedOnMap(one, QStringLiteral("trip")))
            trips.push_back(*trip);
    }
    ASSERT_EQ(trips.size(), 2u) << run.output.toStdString();
    for (const OnMap& trip : trips) {
        ASSERT_EQ(trip.pins.size(), 2u);
        ASSERT_FALSE(trip.controls.empty()) << "the legend button shows over the map";
        for (const QPointF& end : trip.pins) {
            EXPECT_TRUE(pinShowsWhole(trip.open, end)) << "an end at " << end.x() << "," << end.y();
            for (const QRectF& control : trip.controls)
                EXPECT_FALSE(pinArt(end).intersects(control))
                    << "an end at " << end.x() << "," << end.y() << " under the control at " << control.left()
                    << "," << control.top();
        }
    }
}

namespace {

// The colour most pixels of `area` of a shot have: a map's ground between its streets, a card's
// own colour between its texts.
QColor mostCommonColour(const QImage& shot, const QRect& area) {
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); y += 2)
        for (int x = inside.left(); x <= inside.right(); x += 2)
            ++counts[shot.pixel(x, y)];
    QRgb most = 0;
    int seen = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > seen)
            most = it.key(), seen = it.value();
    return QColor::fromRgb(most);
}

// The ground a style of the sample backend paints under everything, for the orvel region.
QColor styleGround(const std::string& style) {
    const auto document = orvel::backend::mapStyle(style, orvel::backend::generateRegion("orvel"));
    if (document)
        for (const auto& layer : (*document)["layers"])
            if (layer.value("type", std::string()) == "background")
                return QColor(QString::fromStdString(layer["paint"]["background-color"].get<std::string>()));
    return {};
}

// A colour of the app's catalogue in one look.
QColor catalogueColour(const QString& name, bool dark) {
    QFile file(QStringLiteral(ORVEL_SOURCE_DIR "/src/app/kit/assets/colors.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonValue looks = QJsonDocument::fromJson(file.readAll()).object().value(name);
    return looks.isArray() ? QColor(looks.toArray().at(dark ? 1 : 0).toString()) : QColor();
}

} // namespace

// The desktop switches its look while a trip is on the map, dark and back, twice, in a real window
// (orvel, 1280x800, the look as the desktop's settings portal states it, on a bus of the test's
// own): after each switch the map's ground and the trip card are drawn in the new look, and the
// trip's start pin is registered under the new look's name.
TEST(AppE2E, ATripOnTheMapFollowsEachSwitchOfTheDesktopsLook) {
    const orvel::test::PinnedProcessClock pinned;
    orvel::test::PrivateSessionBus bus;
    ASSERT_TRUE(bus.start()) << "no dbus-daemon on this machine";
    orvel::test::FakeSettingsPortal portal(bus.connect(QStringLiteral("e2e-portal")), 2);
    // The portal answers on a thread of its own: this one waits on the app.
    QThread portalThread;
    portalThread.start();
    portal.moveToThread(&portalThread);
    const auto stopPortalThread = qScopeGuard([&] {
        portalThread.quit();
        portalThread.wait();
    });
    Backend backend(QStringLiteral("orvel"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    QTemporaryDir shots;
    const QString shot = shots.filePath(QStringLiteral("%1.png"));
    QString script = QStringLiteral("appearance:system;") + kFirstLaunchToMap +
                     QStringLiteral(
                         "visible:dashboardCard;tap:searchBar;visible:searchDestinationBar;settle;"
                         "type:searchDestinationBar:Kestrel;text:Kestrel Station;key:Down;key:Return;"
                         "visible:searchResultCardBody;settle;tap:placeRouteButton;visible:journeyRow_0;settle;"
                         "tap:pill_public_transport;settle;visible:journeyRow_0;tap:journeyRow_0;routes:1;settle;"
                         "settle;onmap:trip;endpins;shot:%1;")
                         .arg(shot.arg(QStringLiteral("light0")));
    // The desktop's look as it starts, then after each switch.
    const QStringList switches{QStringLiteral("dark1"), QStringLiteral("light1"), QStringLiteral("dark2"),
                               QStringLiteral("light2")};
    const QStringList looks = QStringList{QStringLiteral("light0")} + switches;
    for (const QString& look : switches)
        script += QStringLiteral("gate:%1;value:mapRepresentable:darkAppearance:%2;settle;settle;endpins;shot:%3;")
                      .arg(shots.filePath(look),
                           look.startsWith(QLatin1String("dark")) ? QStringLiteral("true")
                                                                  : QStringLiteral("false"),
                           shot.arg(look));
    script += QStringLiteral("quit");
    const QByteArray sessionBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    const AppRun run = runApp(
        QStringLiteral("orvel"), backend, config.path(), script, {},
        {QStringLiteral("-qwindowgeometry"), QStringLiteral("1280x800")},
        [&](const QString& gate) { portal.setScheme(gate.contains(QLatin1String("dark")) ? 1 : 2); }, true);
    if (sessionBus.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", sessionBus);
    for (const QString& line : portal.log())
        std::printf("portal: %s\n", qPrintable(line));
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_GE(portal.reads(), 1) << "the app reads the desktop's look";

    QStringList pins;
    for (const QString& line : run.output.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("endpins: ")))
            pins.append(line.mid(9).section(QLatin1Char(' '), 0, 0));
    // Until the first switch the start pin's name has no look in it.
    EXPECT_EQ(pins, (QStringList{QStringLiteral("from"), QStringLiteral("from_dark"), QStringLiteral("from_light"),
                                 QStringLiteral("from_dark"), QStringLiteral("from_light")}));

    const auto trip = printedOnMap(run, QStringLiteral("trip"));
    ASSERT_TRUE(trip) << run.output.toStdString();
    // The open map right of the card column, and the card column below the window's top controls.
    const QRect ground = trip->open.toAlignedRect().adjusted(8, 8, -8, -8);
    // The trip card rests at the column's foot, below its header's handle.
    const QRect card(8, 700, int(trip->open.left()) - 16, 92);
    ASSERT_GT(card.width(), 100) << "a card column in the wide window";
    QHash<QString, QColor> groundOf, cardOf;
    for (const QString& look : looks) {
        const QImage image(shot.arg(look));
        ASSERT_FALSE(image.isNull()) << qPrintable(shot.arg(look));
        groundOf[look] = mostCommonColour(image, ground);
        cardOf[look] = mostCommonColour(image, card);
        std::printf("%s: map ground %s, card %s\n", qPrintable(look), qPrintable(groundOf[look].name()),
                    qPrintable(cardOf[look].name()));
    }
    for (const QString& look : looks) {
        SCOPED_TRACE(look.toStdString());
        const bool dark = look.startsWith(QLatin1String("dark"));
        const QColor wantedGround =
            styleGround(dark ? "public-transport-dark" : "public-transport-light");
        const QColor wantedCard = catalogueColour(QStringLiteral("CardHeaderViewBg"), dark);
        ASSERT_TRUE(wantedGround.isValid() && wantedCard.isValid());
        EXPECT_EQ(groundOf[look].name().toStdString(), wantedGround.name().toStdString());
        EXPECT_EQ(cardOf[look].name().toStdString(), wantedCard.name().toStdString());
    }
}

// A guest stars a stop, signs in as a new traveller and creates the account: the star's card
// opens once the sheet has closed, in orvel as in zelvi, and its Save sets the stop's star. A
// mistyped code first ("Sign-in failed", Ok, then the right code) keeps the favourite waiting.
TEST(AppE2E, AGuestsStarGoesOnAfterANewAccountIsCreated) {
    struct Case {
        const char* flavour;
        const char* toStops; // from the first launch to the map's stops
        const char* number;
        bool wrongCodeFirst;
    };
    const Case cases[] = {
        {"orvel", "screen:walkthrough;tap:walkthroughSkip;screen:welcome;tap:continueAsGuest;screen:map;",
         "0491570321", false},
        {"orvel", "screen:walkthrough;tap:walkthroughSkip;screen:welcome;tap:continueAsGuest;screen:map;",
         "0491570323", true},
        {"zelvi", "screen:welcome;tap:continueAsGuest;screen:map;tap:chip_4;", "0491570322", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flavour) + (c.wrongCodeFirst ? ", a wrong code first" : ""));
        const QString flavour = QString::fromLatin1(c.flavour);
        Backend backend(flavour);
        ASSERT_FALSE(backend.url.isEmpty());
        QTemporaryDir config;
        // The sample identity service takes 123456 and refuses any other code.
        const QString code = c.wrongCodeFirst
                                 ? QStringLiteral("type:signInCodeField:111111;tap:signInVerify;alert;"
                                                  "tap:alertButton0;visible:signInCodeStep;settle;"
                                                  "type:signInCodeField:;key:Ctrl+A;keys:123456;")
                                 : QStringLiteral("type:signInCodeField:123456;");
        const AppRun run = runApp(
            flavour, backend, config.path(),
            QString::fromLatin1(c.toStops) +
                QStringLiteral(
                    "settle;tapmarker:stop;visible:stopCardLayer;settle;tap:stopFavouriteButton;alert;"
                    "tap:alertButton0;visible:signInPhoneStep;settle;type:signInPhoneField:%1;"
                    "tap:signInContinue;visible:signInCodeStep;settle;")
                    .arg(QString::fromLatin1(c.number)) +
                code +
                QStringLiteral(
                    "tap:signInVerify;visible:signUpStep;settle;type:signUpNameField:Ada Tester;"
                    "type:signUpEmailField:ada@example.org;tap:signUpConsentBox;tap:signUpCreate;"
                    "hidden:signUpStep;visible:editFavouriteSave;settle;tap:editFavouriteSave;"
                    "hidden:editFavouriteCard;value:pointOfInterestDetailsCard:isFavourited:true;quit"));
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        if (c.wrongCodeFirst) {
            EXPECT_TRUE(run.output.contains(QStringLiteral("alert: Sign-in failed")))
                << run.output.toStdString();
        }
    }
}

// Guidance started, ended and started again, again and again in one process, in a real window with
// the speech engine the machine has: each trip's first instruction is said (or fails to be, with no
// sound device) while the trip before it still holds its speech. The trips end at different moments:
// while the first instruction is being said, after the sound was switched off, and once it is over.
TEST(AppE2E, GuidanceStartedAgainAndAgainInOneRunKeepsTheAppRunning) {
    struct Case {
        const char* flavour;
        const char* toMap;
        const char* station;
    };
    const Case cases[] = {
        {"orvel",
         "screen:walkthrough;tap:walkthroughSkip;screen:welcome;tap:continueAsGuest;screen:map;settle;",
         "Kestrel Station"},
        {"pell", "screen:map;settle;", "Kelso Station"},
    };
    // How each trip ends, after its first instruction shows.
    const QStringList endings = {
        QStringLiteral("tap:tbtEndButton;"),
        QStringLiteral("wait:1500;tap:tbtSoundButton;settle;tap:tbtEndButton;"),
        QStringLiteral("wait:2500;tap:tbtEndButton;"),
        QStringLiteral("settle;tap:tbtEndButton;"),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flavour);
        const QString flavour = QString::fromLatin1(c.flavour);
        Backend backend(flavour);
        ASSERT_FALSE(backend.url.isEmpty());
        QTemporaryDir config;
        const QString toTrip =
            QStringLiteral(
                "tap:searchBar;visible:searchDestinationBar;type:searchDestinationBar:%1;"
                "visible:searchRow0;key:Down;key:Return;visible:searchResultCardBody;tap:placeRouteButton;"
                "visible:journeyRow_0;settle;tap:pill_all;tap:pill_bicycle;settle;"
                "visible:journeyRow_0;tap:journeyRow_0;visible:startGuidanceButton;settle;")
                .arg(QString::fromLatin1(c.station));
        QString script = QString::fromLatin1(c.toMap);
        for (const QString& ending : endings)
            script += toTrip +
                      QStringLiteral("tap:startGuidanceButton;visible:tbtInstruction;texts:tbtInstruction;") +
                      ending + QStringLiteral("hidden:tbtInstruction;visible:dashboardCard;settle;");
        const AppRun run =
            runApp(flavour, backend, config.path(), script + QStringLiteral("quit"), {}, {}, {},
                   /*inWindow=*/true);
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        // The point is a speech engine's work cut short again and again: without one, or with one
        // that would not start, the trips ran but nothing was said.
        for (const QString& line : run.output.split(QLatin1Char('\n')))
            if (line.contains(QLatin1String("no speech engine installed")) ||
                line.contains(QLatin1String("speech engine failed to start")))
                GTEST_SKIP() << "no working speech engine here (./test installs one through "
                                "scripts/install-deps), the app said: "
                             << line.toStdString();
        EXPECT_TRUE(run.output.contains(QLatin1String("speech engine loaded: "))) << run.output.toStdString();
        // Every trip showed its first instruction.
        const QStringList instructions = shownTexts(run.output, QStringLiteral("tbtInstruction"));
        EXPECT_EQ(instructions.size(), endings.size()) << run.output.toStdString();
        for (const QString& instruction : instructions)
            EXPECT_FALSE(instruction.trimmed().isEmpty()) << run.output.toStdString();
    }
}

namespace {

// Sets an environment variable for the apps a test runs, and takes it away after.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name) {
        qputenv(name, value);
    }
    ~ScopedEnvironment() { qunsetenv(m_name); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
};

// Where the traveller stands in the trips below (ORVEL_LOCATION).
constexpr const char* kStanding = "fixed:-37.79500,144.97900";

// From the home card to the arrival sheet: the station found by `typed` (named `station`) is the
// trip's start (the planner's places swapped), where the traveller stands its end, so the guided
// trip started arrives at once.
QString tripToArrival(const QString& typed, const QString& station) {
    return QStringLiteral("visible:dashboardCard;tap:searchBar;visible:searchDestinationBar;type:"
                          "searchDestinationBar:%1;"
                          "text:%2;key:Down;key:Return;visible:searchResultCardBody;tap:placeRouteButton;"
                          "visible:journeyRow_0;settle;tap:swapButton;settle;tap:pill_all;settle;tap:pill_"
                          "bicycle;settle;"
                          "visible:journeyRow_0;tap:journeyRow_0;visible:startGuidanceButton;settle;tap:"
                          "startGuidanceButton;"
                          "visible:tbtArrivedSheet;settle;")
        .arg(typed, station);
}

} // namespace

// A guided trip planned and started in a real window, from a station to where the traveller
// stands, arrives at once: the arrival sheet takes the keyboard as it shows, and its Done is pressed
// by Return after Tab has gone round the sheet (nothing of the map screen under guidance joins the
// Tab chain, so Return never opens the settings menu), by Escape and by keypad Enter, each on a trip
// of its own in one run.
TEST(AppE2E, TheArrivalSheetTakesTheKeysAfterARealGuidedTrip) {
    const ScopedEnvironment standing("ORVEL_LOCATION", kStanding);
    Backend backend(QStringLiteral("orvel"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    const QString toArrival = tripToArrival(QStringLiteral("kestre"), QStringLiteral("Kestrel Station")) +
                              QStringLiteral("value:tbtArrivedSheet:activeFocus:true;");
    const QString backOnTheMap =
        QStringLiteral("hidden:tbtArrivedSheet;visible:dashboardCard;settle;hidden:settingsMenu;");
    const AppRun run =
        runApp(QStringLiteral("orvel"), backend, config.path(),
               kFirstLaunchToMap + toArrival + QStringLiteral("key:Tab;key:Tab;key:Tab;key:Return;") +
                   backOnTheMap + toArrival + QStringLiteral("key:Escape;") + backOnTheMap + toArrival +
                   QStringLiteral("key:Enter;") + backOnTheMap + QStringLiteral("quit"),
               {}, {}, {}, /*inWindow=*/true);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

namespace {

// Tab and Shift+Tab, each round the whole sheet and more, the keyboard staying within the visible
// item `sheet` after every press.
QString tabRoundsWithin(const QString& sheet) {
    QString steps;
    for (const char* key : {"Tab", "Shift+Tab"})
        for (int i = 0; i < 12; ++i)
            steps += QStringLiteral("key:%1;focusin:%2;").arg(QLatin1String(key), sheet);
    return steps;
}

} // namespace

// In a real window the sign-in sheet a guest's star opens over the stop card keeps Tab within
// itself, and the card under it takes no key: after Escape the card is still there, and the second
// time, once the account is made, the star's favourite is saved on that card.
TEST(AppE2E, TabStaysInTheSignInSheetAndTheStopCardUnderItTakesNoKey) {
    Backend backend(QStringLiteral("orvel"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    const QString toSheet = QStringLiteral(
        "tap:stopFavouriteButton;alert;tap:alertButton0;visible:signInPhoneStep;settle;focusin:signInSheet;");
    const QString tabs = tabRoundsWithin(QStringLiteral("signInSheet"));
    const AppRun run = runApp(
        QStringLiteral("orvel"), backend, config.path(),
        kFirstLaunchToMap + QStringLiteral("settle;tapmarker:stop;visible:stopCardLayer;settle;") + toSheet +
            tabs +
            QStringLiteral("key:Space;key:Escape;hidden:signInPhoneStep;visible:stopCardLayer;settle;") +
            toSheet + tabs +
            QStringLiteral(
                "type:signInPhoneField:0491570331;tap:signInContinue;visible:signInCodeStep;settle;"
                "type:signInCodeField:123456;tap:signInVerify;visible:signUpStep;settle;"
                "type:signUpNameField:Ada Tester;type:signUpEmailField:ada@example.org;tap:signUpConsentBox;"
                "tap:signUpCreate;hidden:signUpStep;visible:editFavouriteSave;settle;tap:editFavouriteSave;"
                "hidden:editFavouriteCard;value:pointOfInterestDetailsCard:isFavourited:true;quit"),
        {}, {}, {}, /*inWindow=*/true);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

// In a real window pell's rating after a guided trip keeps Tab within itself; Escape then closes it
// and the home card is back.
TEST(AppE2E, TabStaysInTheRatingAfterAGuidedTrip) {
    const ScopedEnvironment standing("ORVEL_LOCATION", kStanding);
    Backend backend(QStringLiteral("pell"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    const AppRun run = runApp(
        QStringLiteral("pell"), backend, config.path(),
        QStringLiteral("screen:map;settle;") +
            tripToArrival(QStringLiteral("kelso"), QStringLiteral("Kelso Station")) +
            QStringLiteral("key:Return;visible:endOfTripFeedbackView;settle;focusin:endOfTripFeedbackView;") +
            tabRoundsWithin(QStringLiteral("endOfTripFeedbackView")) +
            QStringLiteral("key:Escape;hidden:endOfTripFeedbackView;visible:dashboardCard;quit"),
        {}, {}, {}, /*inWindow=*/true);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

// In a real wide window every stop Tab reaches on the map screen (the transit home card's, then
// the parking map's) shows where the keyboard is, with one ring that nothing cuts; a ring the
// keyboard put on the legend button, back on it after the parking legend closes by Return, goes
// with the next drag on the map and comes back with the next Tab, and a click on the button shows
// none. In the destination search, "View on map" beside the results' title shows its ring whole
// inside the list. Twice in one run.
TEST(AppE2E, TheKeyboardsFocusShowsOnceAndItsRingGoesWithTheMouse) {
    Backend backend(QStringLiteral("orvel"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    QString tabs;
    for (int i = 0; i < 24; ++i)
        tabs += QStringLiteral("key:Tab;ring;");
    const QString legend = QStringLiteral(
        "tabto:infoButton;ring;key:Return;visible:legendCard;settle;tabto:okButton;ring;key:Return;"
        "hidden:legendCard;settle;focusin:infoButton;ring;drag:900,300,60;noring;key:Tab;ring;"
        "tabto:infoButton;ring;tap:infoButton;visible:legendCard;noring;tap:okButton;hidden:legendCard;"
        "settle;noring;");
    const QString search = QStringLiteral(
        "tap:searchBar;visible:searchDestinationBar;settle;type:searchDestinationBar:Hall;"
        "visible:searchRow0;settle;tabto:viewOnMapButton;ring;key:Escape;hidden:searchDestinationBar;"
        "visible:dashboardCard;settle;");
    const AppRun run =
        runApp(QStringLiteral("orvel"), backend, config.path(),
               kFirstLaunchToMap + QStringLiteral("visible:dashboardCard;settle;") + search + search + tabs +
                   QStringLiteral("tap:chip_2;visible:legendCard;tap:okButton;hidden:legendCard;settle;") +
                   legend + tabs + legend + QStringLiteral("quit"),
               {}, {QStringLiteral("-qwindowgeometry"), QStringLiteral("1280x800")}, {}, /*inWindow=*/true);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

// In a real wide window Tab goes round the destination search sheet twice, each time reaching
// the back button, the results' first row and both links, each with one ring that nothing cuts
// (the back button stands at the window's top, "Find it on the map" at the list's foot); Shift+Tab
// goes back round it too. In zelvi and orvel, the sheet opened twice in one run.
TEST(AppE2E, TabGoesRoundTheSearchSheetEveryTime) {
    const std::pair<const char*, QString> flavours[] = {
        {"zelvi", QStringLiteral("screen:welcome;tap:continueAsGuest;screen:map;")},
        {"orvel", kFirstLaunchToMap}};
    for (const auto& [flavour, toMap] : flavours) {
        SCOPED_TRACE(flavour);
        Backend backend(QString::fromLatin1(flavour));
        ASSERT_FALSE(backend.url.isEmpty());
        QTemporaryDir config;
        const QString round =
            QStringLiteral("tabto:searchBackButton;ring;tabto:searchRow0;ring;tabto:viewOnMapButton;ring;"
                           "tabto:findOnMapButton;ring;");
        QString back;
        for (int i = 0; i < 4; ++i)
            back += QStringLiteral("key:Shift+Tab;focusin:searchDestinationView;ring;");
        const QString search =
            QStringLiteral("tap:searchBar;visible:searchDestinationBar;settle;type:searchDestinationBar:"
                           "Hall;visible:searchRow0;settle;") +
            round + round + round + QStringLiteral("tabto:searchBackButton;") + back +
            QStringLiteral("key:Escape;hidden:searchDestinationBar;visible:dashboardCard;"
                           "settle;");
        const AppRun run = runApp(QString::fromLatin1(flavour), backend, config.path(),
                                  toMap + QStringLiteral("visible:dashboardCard;settle;") + search + search +
                                      QStringLiteral("quit"),
                                  {}, {QStringLiteral("-qwindowgeometry"), QStringLiteral("1280x800")}, {},
                                  /*inWindow=*/true);
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    }
}

// In a real window, with a departure's run open on the stop card, a click on the open map and then
// Escape closes the run alone: the card's departures are back; the next Escape closes the card.
// Twice in one run.
TEST(AppE2E, EscapeAfterAClickOnTheMapClosesTheRunAloneAndThenTheStopCard) {
    Backend backend(QStringLiteral("orvel"));
    ASSERT_FALSE(backend.url.isEmpty());
    QTemporaryDir config;
    const QString round = QStringLiteral(
        // The first departure still to come: a departed row takes no click.
        "tapmarker:stop;visible:departureRowPress;settle;tapfirst:departureRow;visible:timetableList;settle;"
        "click:300,200;settle;visible:timetableList;key:Escape;hidden:timetableList;visible:"
        "departureRowPress;"
        "settle;hidden:dashboardCard;key:Escape;hidden:departureRowPress;visible:dashboardCard;settle;");
    const AppRun run =
        runApp(QStringLiteral("orvel"), backend, config.path(),
               kFirstLaunchToMap + QStringLiteral("settle;") + round + round + QStringLiteral("quit"), {}, {},
               {}, /*inWindow=*/true);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}
