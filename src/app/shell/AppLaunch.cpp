#include "AppLaunch.h"

#include "app/backend/IdentityProvider.h"
#include "app/backend/LaunchConfigurationStore.h"
#include "app/backend/NetworkManager.h"
#include "app/backend/OrvelApi.h"
#include "app/backend/ReachabilityService.h"
#include "app/backend/UserStore.h"
#include "app/common/AnalyticsManager.h"
#include "app/common/Bundle.h"
#include "app/common/DebugLog.h"
#include "app/common/OrvelLocationManager.h"
#include "app/common/OrvelStaticContent.h"
#include "app/common/UrlOpener.h"
#include "app/guidance/GuidanceSettings.h"
#include "app/guidance/LocationBatchManager.h"
#include "app/kit/KeyboardNotifications.h"
#include "app/kit/OrvelColors.h"
#include "app/kit/OrvelFonts.h"
#include "app/kit/Theme.h"
#include "app/kit/WebPageEngine.h"
#include "app/kit/WindowRenderer.h"
#include "app/map/MapStore.h"
#include "app/map/MapStyleImages.h"
#include "app/model/ModelSupport.h"
#include "cards/MapScreenServices.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/location/LocationAuthorization.h"
#include "platform/map/MapView.h"
#include "platform/map/StylePrefetch.h"
#include "platform/reactive/MainLoopScheduler.h"
#include "platform/services/IdleTimer.h"
#include "platform/services/NotificationService.h"
#include "shell/AppContainer.h"
#include "shell/AppDelegate.h"
#include "shell/AppHostingController.h"
#include "shell/SceneDelegate.h"
#include "shell/SingleInstance.h"
#include "shell/TestDriver.h"
#include "shell/WindowPlacement.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostAddress>
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QScreen>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

namespace orvel {

namespace {

// Started while the program initialises, before main runs: start-up times are measured from here.
const QElapsedTimer g_processClock = [] {
    QElapsedTimer clock;
    clock.start();
    return clock;
}();

bool testMode() {
    return qEnvironmentVariable("ORVEL_TEST_MODE") == QLatin1String("1");
}

// The sample backend runs on this machine; its regions are centred where the flavours' are.
bool usesSampleBackend() {
    const QString host = OrvelApi::host();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

std::optional<GeoCoordinate> flavourCentre(const QString& flavour) {
    if (flavour == QLatin1String("zelvi"))
        return GeoCoordinate{-33.8688, 151.2093};
    if (flavour == QLatin1String("orvel") || flavour == QLatin1String("pell"))
        return GeoCoordinate{-37.8124517, 144.9595111};
    return std::nullopt;
}

// Where the location permission is kept between launches, beside the flavour's settings.
QString locationPermissionPath(const QString& flavour) {
    return QFileInfo(UserDefaults::pathForFlavour(flavour)).absolutePath() + QLatin1Char('/') + flavour +
           QStringLiteral(".location-permission");
}

// The map item loads its style, data and images with a network manager of its own, outside the
// backend client that trusts the sample backend's self-signed certificate: without this its
// style never loads from the sample backend over HTTPS.
void trustSampleBackendCertificate() {
    QFile file(QStringLiteral(":/pins/cert.pem"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QSslCertificate::fromData(file.readAll(), QSsl::Pem));
    QSslConfiguration::setDefaultConfiguration(tls);
}

// Tests see what the app would have opened: with ORVEL_TEST_URL_LOG set, each link is appended
// to that file instead of reaching the desktop.
void installTestUrlLog() {
    const QString path = qEnvironmentVariable("ORVEL_TEST_URL_LOG");
    if (!testMode() || path.isEmpty())
        return;
    UrlOpener::setOpenerForTesting([path](const QUrl& url) {
        QFile file(path);
        if (!file.open(QIODevice::Append | QIODevice::Text))
            return false;
        file.write(url.toString().toUtf8() + '\n');
        return true;
    });
}

void takeScreenshotOfFirstScreen(QQuickWindow* window, AppContainer* container, const QString& path) {
    auto shoot = [window, path] {
        const QImage image = window->grabWindow();
        if (image.isNull() || !image.save(path)) {
            print(QStringLiteral("Could not write the screenshot to %1").arg(path));
            QCoreApplication::exit(1);
            return;
        }
        std::printf("Screenshot written to %s\n", qPrintable(path));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    };
    // The first frame comes before the gate has chosen a screen; wait for the first screen and
    // let its entry animation (at most 0.6 s) finish, keeping frames coming where no display asks.
    auto started = std::make_shared<bool>(false);
    auto whenShown = [window, shoot, started] {
        if (std::exchange(*started, true))
            return;
        auto* frames = new QTimer(window);
        frames->setInterval(16);
        QObject::connect(frames, &QTimer::timeout, window, [window] { window->update(); });
        frames->start();
        QTimer::singleShot(700, window, shoot);
    };
    if (!container->currentScreenName().isEmpty())
        whenShown();
    else
        QObject::connect(container, &AppContainer::currentScreenChanged, window, [container, whenShown] {
            if (!container->currentScreenName().isEmpty())
                whenShown();
        });
}

// Opens the window where it was last time at this scale (while that fits a screen) and remembers
// where it is: half a second after the last move or resize as an ordinary window (not maximised,
// full screen or minimised), and at once when the window closes or the app quits, so a close by
// the window's own button keeps it as well as Ctrl+Q. Once the window manager has framed the new
// window, a frame that sticks out of the screen (a title bar above it) is moved back in. A
// headless run has no real screen, and a placement given on the command line wins: both leave
// the window as it is and remember nothing.
void placeWindow(QQuickWindow& window, UserDefaults& defaults, bool givenOnCommandLine) {
    if (givenOnCommandLine || QGuiApplication::platformName() == QLatin1String("offscreen") ||
        !window.screen())
        return;
    // Sizes are counted in the scale's own pixels: each scale keeps its own placement.
    const qreal scale = window.screen()->devicePixelRatio();
    window.setGeometry(WindowPlacement::firstGeometry(WindowPlacement::load(defaults, scale),
                                                      window.screen()->availableGeometry()));
    struct Placement {
        QRect windowed; // the last geometry as an ordinary window, not saved yet when valid
        QTimer settle;
        bool framed = false; // the frame was seen and put on the screen
    };
    auto* placement = new Placement;
    QObject::connect(&window, &QObject::destroyed, [placement] { delete placement; });
    placement->settle.setSingleShot(true);
    placement->settle.setInterval(500);
    const auto save = [placement, &defaults, scale] {
        placement->settle.stop();
        if (placement->windowed.isValid())
            WindowPlacement::save(defaults, std::exchange(placement->windowed, QRect()), scale);
    };
    const auto moved = [placement, &window] {
        if (!window.isVisible() || window.visibility() != QWindow::Windowed)
            return;
        placement->windowed = window.geometry();
        placement->settle.start();
    };
    // The frame's size is known only once the window manager has framed the shown window: at the
    // first rest after showing, the whole frame is brought onto the screen.
    const auto settled = [placement, &window, save] {
        if (!std::exchange(placement->framed, true) && window.visibility() == QWindow::Windowed &&
            window.screen()) {
            const QRect onScreen = WindowPlacement::firstGeometry(
                window.geometry(), window.screen()->availableGeometry(), window.frameMargins());
            if (onScreen != window.geometry()) {
                // The window's least size follows its first size: it may have to give way.
                window.setMinimumSize(window.minimumSize().boundedTo(onScreen.size()));
                window.setGeometry(onScreen);
                return; // saved once this move has come to rest
            }
        }
        save();
    };
    QObject::connect(&placement->settle, &QTimer::timeout, &window, settled);
    for (const auto changed :
         {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        QObject::connect(&window, changed, &window, moved);
    QObject::connect(&window, &QWindow::visibleChanged, &window, [placement, save](bool visible) {
        if (visible && !placement->framed)
            placement->settle.start();
        if (!visible)
            save();
    });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &window, [moved, save] {
        moved();
        save();
    });
}

// The first visible map view in the window's item tree, if any.
map::MapView* shownMapView(QQuickItem* item) {
    if (!item || !item->isVisible())
        return nullptr;
    if (auto* view = qobject_cast<map::MapView*>(item))
        return view;
    for (QQuickItem* child : item->childItems())
        if (map::MapView* found = shownMapView(child))
            return found;
    return nullptr;
}

// Test mode: prints two lines on the map screen, in milliseconds since the program's own start (its
// static initialisation, once the dynamic loader has mapped and linked the libraries):
// "first-map-frame-ms: N" for the first frame the window shows once the live map's style and
// sources have loaded (tiles may still be rendering, the camera may still be moving), then
// "map-idle-frame-ms: N" for the first frame after the map went idle (every tile drawn, no camera
// animation left). Ends the process after the second line when asked.
void reportFirstMapFrame(QQuickWindow* window, AppContainer* container, bool exitAfter) {
    struct Progress {
        QPointer<map::MapView> view;
        bool loaded = false;
        bool idle = false;
        bool loadedReported = false;
        bool idleReported = false;
    };
    auto progress = std::make_shared<Progress>();
    auto report = [](const char* what) {
        std::printf("%s: %lld\n", what, static_cast<long long>(g_processClock.elapsed()));
        std::fflush(stdout);
    };
    auto watch = [window, progress](map::MapView* view) {
        // Found before a frame is synchronised: a style loaded by then is in that frame.
        progress->loaded =
            !view->styleUri().isEmpty() && !view->isStyleLoading() && view->lastError().isEmpty();
        QObject::connect(view, &map::MapView::mapLoaded, window, [view, window, progress] {
            progress->loaded = true;
            view->update();
            window->update();
        });
        QObject::connect(view, &map::MapView::mapIdle, window, [view, window, progress] {
            if (!progress->loaded || progress->idle)
                return;
            progress->idle = true;
            // The frame after this one holds every tile: ask for it.
            view->update();
            window->update();
        });
    };
    // The map view is looked for before each frame is synchronised, so that its load is watched
    // from the first frame that can show it.
    QObject::connect(window, &QQuickWindow::afterAnimating, window, [window, container, progress, watch] {
        if (!progress->view && container->currentScreenName() == QLatin1String("map") &&
            (progress->view = shownMapView(window->contentItem())))
            watch(progress->view);
    });
    auto onFrame = [container, progress, exitAfter, report] {
        if (progress->idleReported || container->currentScreenName() != QLatin1String("map"))
            return;
        if (progress->loaded && !progress->loadedReported) {
            progress->loadedReported = true;
            report("first-map-frame-ms");
        }
        if (progress->idle) {
            progress->idleReported = true;
            report("map-idle-frame-ms");
            if (exitAfter)
                QCoreApplication::exit(0);
            return;
        }
    };
    QObject::connect(window, &QQuickWindow::frameSwapped, window, onFrame);
}

} // namespace

LaunchOptions parseLaunchOptions(int argc, char** argv) {
    LaunchOptions options;
    bool printsOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--self-test") == 0)
            options.selfTest = true;
        else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0 ||
                 std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0)
            printsOnly = true;
        else if (std::strcmp(argv[i], "-qwindowgeometry") == 0 ||
                 std::strcmp(argv[i], "--qwindowgeometry") == 0 || std::strcmp(argv[i], "-geometry") == 0 ||
                 std::strcmp(argv[i], "--geometry") == 0)
            options.windowGeometryGiven = true;
    }
    const bool noDisplay =
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // Printing the help or the version opens no window anywhere.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && (noDisplay || options.selfTest || printsOnly))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform != "offscreen" && platform != "minimal")
        kit::WebPageEngine::initializeBeforeApplication(kit::chooseWindowRenderer());
    return options;
}

std::optional<int> applyCommandLine(const QStringList& arguments, const QString& flavour,
                                    const QString& version, LaunchOptions& options, QTextStream& out,
                                    QTextStream& err) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("%1: the traveller's map of the region, with departures, "
                                                    "journeys, parking and turn-by-turn guidance.")
                                         .arg(flavour));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and exits."));
    const QCommandLineOption versionOption(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Shows the version and exits."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Saves the first screen to <file> and exits."),
                                        QStringLiteral("file"));
    const QCommandLineOption selfTest(
        QStringLiteral("self-test"),
        QStringLiteral("Loads the window offscreen and exits: 0 when it loaded."));
    const QCommandLineOption drive(
        QStringLiteral("drive"),
        QStringLiteral("Runs a scripted session of steps (tests; needs ORVEL_TEST_MODE=1)."),
        QStringLiteral("steps"));
    const QCommandLineOption exitAfterMap(QStringLiteral("exit-after-first-map-frame"),
                                          QStringLiteral("Prints the map's start-up times and exits (needs "
                                                         "ORVEL_TEST_MODE=1)."));
    parser.addOptions({help, versionOption, screenshot, selfTest, drive, exitAfterMap});
    const QString program = arguments.isEmpty() ? flavour : arguments.first();
    if (!parser.parse(arguments)) {
        err << program << ": " << parser.errorText() << "\n"
            << "Try '" << program << " --help' for the options.\n";
        err.flush();
        return 2;
    }
    if (!parser.positionalArguments().isEmpty()) {
        err << program << ": unexpected argument '" << parser.positionalArguments().constFirst() << "'\n"
            << "Try '" << program << " --help' for the options.\n";
        err.flush();
        return 2;
    }
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // The parser names the program by the application object's file; say it as it was typed.
        out << text.replace(QCoreApplication::applicationFilePath(), program);
        out << "\nEnvironment:\n"
            << "  ORVEL_BACKEND_URL   the backend's address (default https://127.0.0.1:8443)\n"
            << "  ORVEL_APPEARANCE    light or dark, instead of the desktop's choice\n"
            << "  ORVEL_WEB_PAGES     browser: open web pages in the desktop's browser\n"
            << "  ORVEL_LOCATION      where the traveller's position comes from: system (the desktop's\n"
            << "                      location service), fixed:<latitude>,<longitude>, or nmea:<file> to\n"
            << "                      replay the positions of an NMEA log in real time\n";
        out.flush();
        return 0;
    }
    if (parser.isSet(versionOption)) {
        out << flavour << ' ' << version << "\n";
        out.flush();
        return 0;
    }
    options.screenshotPath = parser.value(screenshot);
    options.selfTest = parser.isSet(selfTest);
    options.driveScript = parser.value(drive);
    options.exitAfterFirstMapFrame = parser.isSet(exitAfterMap);
    return std::nullopt;
}

namespace {
// The version as the command line and the help print it: "1.0 (1)".
QString versionText(const Bundle& bundle) {
    return bundle.versionNumberString() + QStringLiteral(" (") + bundle.buildNumberString() +
           QLatin1Char(')');
}
} // namespace

std::optional<int> answerPrintOnlyCommandLine(int argc, char** argv) {
    bool printsOnly = argc > 1;
    for (int i = 1; i < argc && printsOnly; ++i)
        printsOnly = std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0 ||
                     std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0;
    if (!printsOnly)
        return std::nullopt;
    // A plain core application: no window system is reached, so nothing of it (such as its
    // runtime folder) is looked for or complained about before the answer.
    QCoreApplication core(argc, argv);
    LaunchOptions unused;
    QTextStream out(stdout);
    QTextStream err(stderr);
    return applyCommandLine(core.arguments(), OrvelStaticContent::appFlavourString(),
                            versionText(*Bundle::main()), unused, out, err);
}

int runApp(QGuiApplication& app, const LaunchOptions& launchOptions) {
    const QString flavour = OrvelStaticContent::appFlavourString();
    const auto bundle = Bundle::main();
    const QString version = versionText(*bundle);
    LaunchOptions options = launchOptions;
    {
        QTextStream out(stdout);
        QTextStream err(stderr);
        if (const std::optional<int> status =
                applyCommandLine(app.arguments(), flavour, version, options, out, err))
            return *status;
    }
    // A test run may start the app's clock at an instant of its own; any other run keeps the real
    // time whatever the environment holds.
    if (testMode()) {
        QString error;
        if (!SystemClock::startTestRunFromEnvironment(error)) {
            std::fprintf(stderr, "orvel: %s\n", qPrintable(error));
            return 2;
        }
    }
    // The font files (the system's list and the app's own fonts, a good 8 ms) load on a worker while
    // this thread claims the instance and sets up the settings and the notifications; the theme,
    // the first to need them, waits for the rest of that load.
    std::jthread fontFiles([] { kit::OrvelFonts::loadFilesAhead(); });
    // One instance per flavour and user: a later launch on the same settings brings the running
    // window forward and ends before it reads or writes anything.
    SingleInstance instance(UserDefaults::pathForFlavour(flavour));
    switch (instance.claim()) {
    case SingleInstance::Claim::first:
        break;
    case SingleInstance::Claim::alreadyRunning:
        std::printf("%s is already running: its window was brought forward.\n", qPrintable(flavour));
        std::fflush(stdout);
        return 0;
    case SingleInstance::Claim::notAnswering:
        std::fprintf(stderr, "orvel: %s is already running (%s).\n", qPrintable(flavour),
                     qPrintable(instance.problem()));
        return 1;
    case SingleInstance::Claim::unguarded:
        print(QStringLiteral("Running without the one-instance guard (%1).").arg(instance.problem()));
        break;
    }
    // The desktop finds the app's launcher entry and icon by this name
    // (share/applications/<flavour>.desktop).
    QGuiApplication::setApplicationVersion(bundle->versionNumberString());
    QGuiApplication::setDesktopFileName(flavour);
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/desktop/%1.svg").arg(flavour)));

    // The TLS back-end (the TLS library, its relocations and its set-up) takes a good 10 ms to
    // load, and the launch configuration's request needs it only once the user defaults, the
    // notifications and the delegate's launching are done: it loads on a thread of its own
    // meanwhile, and is waited for before the first use of TLS below.
    std::unique_ptr<QThread> tlsLoading(QThread::create([] { QSslSocket::supportsSsl(); }));
    tlsLoading->start();

    rx::MainLoopScheduler& scheduler = rx::MainLoopScheduler::shared();
    static UserDefaults defaults(UserDefaults::pathForFlavour(flavour));
    UserDefaults::setSharedInstance(&defaults);
    // The location permission granted in an earlier launch holds in this one, from beside the
    // settings: the location manager's first report is then authorised and positions start
    // before the map asks for them.
    LocationAuthorization::shared().rememberIn(locationPermissionPath(flavour));
    installTestUrlLog();
    const bool sampleBackend = usesSampleBackend();
    if (sampleBackend)
        OrvelLocationManager::setDefaultFixedPosition(flavourCentre(flavour));
    AnalyticsUseCase& analytics = AnalyticsManager::sharedInstance();

    kit::Theme::shared()->setFlavour(flavour);
    NotificationService notifications =
        AppDelegate::makeNotificationService(NotificationService::sessionBus(), scheduler);
    // Map markers name catalogue colours; the model reads them through this table.
    setNamedColourTable([](const QString& name) -> std::optional<QColor> {
        const auto colour = kit::OrvelColors::named(name);
        if (!colour)
            return std::nullopt;
        return colour->resolved(kit::Theme::shared()->dark());
    });

    AppDelegate appDelegate(defaults, &notifications, analytics, [](const QVariantMap& payload) {
        return IdentityProvider::sharedInstance().canHandleNotification(payload);
    });
    appDelegate.didFinishLaunching();

    // Until the TLS back-end is in, the main thread would only wait. Meanwhile it makes the QML
    // engine and sets the loader thread reading the root view's types (the root view's load below
    // finds them read, or joins that load), and loads the fonts the first screen and the map's
    // ornaments measure their texts in, which would otherwise load while the map screen is built.
    const QUrl rootView(QStringLiteral("qrc:/qt/qml/Orvel/shell/qml/Main.qml"));
    auto madeEngine = std::make_unique<QQmlApplicationEngine>();
    QQmlApplicationEngine& engine = *madeEngine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The modules the root view needs that bring plugins of their own are imported here first, on
    // this thread. Imported by the loader thread, each plugin waits there until this thread sets it
    // up for the engine, and this thread is busy with the stores until the root view's load: the
    // loader thread stood still for 15-25 ms.
    QQmlComponent(&engine).setData(QByteArrayLiteral("import QtQml\nimport QtQml.WorkerScript\n"
                                                     "import QtQuick.Window\nimport QtQuick.Layouts\n"
                                                     "QtObject {}\n"),
                                   QUrl(QStringLiteral("qrc:/qt/qml/Orvel/shell/qml/Modules.qml")));
    new QQmlComponent(&engine, rootView, QQmlComponent::Asynchronous, &engine);
    kit::Theme::shared()->loadFonts();
    map::MapView::loadOrnamentFonts();

    tlsLoading->wait();
    if (sampleBackend)
        trustSampleBackendCertificate();
    // The gate's stores, in the order the gate takes them; the configuration fetch starts here.
    LaunchConfigurationStore& launchConfigurationStore = LaunchConfigurationStore::sharedInstance();
    UserStore& userStore = UserStore::sharedInstance();
    // Guidance reads its distances, zooms and reasons from the launch configuration.
    GuidanceSettings::installDefault([&launchConfigurationStore] {
        return GuidanceSettingsSource{launchConfigurationStore.turnByTurn(),
                                      launchConfigurationStore.gpsUpdateDistanceMeters(),
                                      launchConfigurationStore.defaultZoomLevel()};
    });
    // The breadcrumb batches of every guided trip wait here for their upload, across launches.
    const auto batchRetry = std::chrono::milliseconds(
        static_cast<qint64>(GuidanceSettings().positionRecordingBatchIntervalSec() * 1000.0));
    LocationBatchManager locationBatches(
        {defaults, NotificationCenter::defaultCenter(), scheduler,
         [](const LocationBatch& batch) { return NetworkManager::sharedInstance().trackUserLocation(batch); },
         batchRetry});
    IdleTimer idleTimer = SceneDelegate::makeIdleTimer(NotificationService::sessionBus());
    SceneDelegate scene({flavour, scheduler, defaults, launchConfigurationStore, userStore,
                         IdentityProvider::sharedInstance(), NotificationCenter::defaultCenter(), idleTimer,
                         [](int status) { QCoreApplication::exit(status); },
                         [&](AppContainerViewState& viewState, QObject* parent) {
                             return new AppContainer(viewState,
                                                     {flavour, scheduler, defaults,
                                                      IdentityProvider::sharedInstance(),
                                                      ReachabilityService::sharedInstance(), analytics,
                                                      NotificationCenter::defaultCenter(),
                                                      [] {
                                                          NetworkManager::sharedInstance();
                                                          OrvelLocationManager::sharedInstance();
                                                          LaunchConfigurationStore::sharedInstance();
                                                      },
                                                      [] { return MapScreenServices::shared(); }},
                                                     parent);
                         }});
    scene.connectScene();
    // When the map is the first screen (a returning guest or a signed-in traveller who has seen the
    // walkthrough), its style and data travel while the window is built and the gate waits for the
    // launch configuration; the map view takes them when it loads that style.
    const bool mapComesFirst = !scene.appContainer()->viewState()->showWalkthroughValue() &&
                               (userStore.isGuestUser() || userStore.isSignedIn());
    // Its pins, which it registers with its style before its first frame, are drawn meanwhile too.
    if (const MapStore* mapStore = scene.appContainer()->mapStore(); mapStore && mapComesFirst) {
        const bool dark = kit::Theme::shared()->dark();
        map::StylePrefetch::start(mapStore->styleURLFor(dark ? InterfaceStyle::dark : InterfaceStyle::light));
        drawPinImagesAhead(dark);
    }

    // The window and its views go before the scene and the stores they show, however this returns.
    const auto windowFirst = qScopeGuard([&madeEngine] { madeEngine.reset(); });
    engine.setInitialProperties(
        {{QStringLiteral("container"), QVariant::fromValue(scene.appContainer())},
         {QStringLiteral("hosting"), QVariant::fromValue(scene.hostingController())}});
    engine.load(rootView);
    if (engine.rootObjects().isEmpty()) {
        print("The root view failed to load");
        return 1;
    }
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!window) {
        print("The root view is not a window");
        return 1;
    }
    placeWindow(*window, defaults, options.windowGeometryGiven);
    instance.setWindow(window);
    scene.appContainer()->viewAppeared();
    // The app is active while its window is visible, focused or not (it starts the chat outside
    // the orvel flavour); a window restored after being minimised or hidden is the app's return to
    // the foreground. The screen is kept on while the window has the focus.
    scene.followWindow(*window);

    if (testMode())
        reportFirstMapFrame(window, scene.appContainer(), options.exitAfterFirstMapFrame);
    else if (options.exitAfterFirstMapFrame) {
        std::fprintf(stderr, "orvel: --exit-after-first-map-frame needs ORVEL_TEST_MODE=1\n");
        return 2;
    }

    std::unique_ptr<TestDriver> driver;
    if (options.selfTest) {
        QTimer::singleShot(250, &app, [] { QCoreApplication::exit(0); });
    } else if (!options.driveScript.isEmpty()) {
        if (!testMode()) {
            std::fprintf(stderr, "orvel: --drive needs ORVEL_TEST_MODE=1\n");
            return 2;
        }
        driver = std::make_unique<TestDriver>(*window, *scene.appContainer(), *scene.hostingController());
        if (!driver->start(options.driveScript))
            return 2;
    } else if (!options.screenshotPath.isEmpty()) {
        takeScreenshotOfFirstScreen(window, scene.appContainer(), options.screenshotPath);
    }
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &kit::takeDownKeyboardWindows);
    return app.exec();
}

} // namespace orvel
