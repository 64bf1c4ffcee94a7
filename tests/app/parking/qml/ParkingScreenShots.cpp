// `parking_screenshots <dir>`: pictures of the parking views in light and dark, at 1x and 2x:
// the filter side menu with a height chosen, the time picker, the sort sheet and the car park
// list.
#include "ParkingTestSupport.h"
#include "QuickTestSetup.h"

#include "app/kit/Theme.h"
#include "platform/foundation/DateFormatter.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>

#include <cstdio>

#include "app/AppQmlPlugins.h"

namespace {

// Each turn handles queued events for at most 20 ms and ends sooner when the queue is empty.
// Twenty turns may therefore take far less than 400 ms, so settling alone cannot be relied on to
// wait out an animation.
void settle(int turns = 20) {
    for (int i = 0; i < turns; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The scenes reach their objects through the name support, which render() must put in the root
// context before it creates them. A scene name that matches none of the three tests gets the car
// park list.
const char* sceneSource(const QString& scene) {
    if (scene == QLatin1String("filter"))
        return R"(
            import QtQuick
            import Orvel.Kit
            import Orvel.Parking
            Rectangle {
                color: Theme.colors.mapAreaBackground
                ParkingFilterMenu { id: menu }
                SideMenuView { anchors.fill: parent; menu: menu; parkingFilterPresenter: support.presenter }
                Component.onCompleted: {
                    menu.open();
                    menu.workingCopy.heightValue = 2.5;
                    menu.workingCopy.toggleParkingType(0);
                }
            })";
    if (scene == QLatin1String("time"))
        return R"(
            import QtQuick
            import Orvel.Kit
            import Orvel.Cards
            Rectangle {
                color: Theme.colors.mapAreaBackground
                ParkingTimePickerSlot {
                    anchors.fill: parent
                    state: support.openPicker()
                    window: support.window
                }
            })";
    if (scene == QLatin1String("sort"))
        return R"(
            import QtQuick
            import Orvel.Kit
            import Orvel.Cards
            Rectangle {
                color: Theme.colors.mapAreaBackground
                QtObject { id: filter; property int isSortBy: 1 }
                ParkingSortPickerSlot { anchors.fill: parent; filter: filter }
            })";
    return R"(
            import QtQuick
            import Orvel.Kit
            import Orvel.Parking
            Rectangle {
                color: Theme.colors.appSystemBackground
                OffStreetParkingListView { width: parent.width; model: support.makeList() }
            })";
}

// Draws one scene in an engine of its own, so that no QML object carries over to the next picture.
// It returns false when the scene does not load or the image cannot be saved.
bool render(const QString& dir, const QString& appearance, qreal scale, const QString& scene) {
    using namespace orvel;
    QQmlEngine engine;
    test::prepareQuickTestEngine(&engine);
    kit::Theme::shared()->setAppearanceOverride(appearance);
    // Its constructor installs the shared launch configuration and its destructor clears it, so it
    // must be alive before the scene is created and stay until the view is gone.
    ParkingTestSupport support;
    engine.rootContext()->setContextProperty(QStringLiteral("support"), &support);
    QQmlComponent component(&engine);
    component.setData(sceneSource(scene), QUrl(QStringLiteral("qrc:/parking-screenshots/%1.qml").arg(scene)));
    QQuickWindow window;
    const QSize size(430, 800);
    window.resize(size);
    auto* view = qobject_cast<QQuickItem*>(component.create(engine.rootContext()));
    if (!view) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return false;
    }
    // This makes the view a visual child only. create() handed its ownership to the caller, hence
    // the delete at the end.
    view->setParentItem(window.contentItem());
    view->setSize(size);
    window.show();
    settle();
    // No events run during the sleep. The settle after it is what lets the animations move on to
    // the time that has passed, before the window is grabbed.
    QThread::msleep(700); // slide-in animations
    settle();
    const QImage image = window.grabWindow();
    const QString file =
        QDir(dir).filePath(QStringLiteral("parking-%1-%2@%3x.png").arg(scene, appearance).arg(qRound(scale)));
    const bool saved = image.save(file);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(file));
    delete view;
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    // The platform is chosen while QGuiApplication is constructed, so this has to come first. A
    // value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt reads QT_SCALE_FACTOR itself. The number here only goes into the file names, and one run
    // draws one scale, so 1x and 2x take two runs.
    const qreal scale =
        qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1;
    QGuiApplication app(argc, argv);
    orvel::test::prepareQuickTestApplication();
    // The same zone as the fixed clock in ParkingTestSupport, so the pictures do not depend on the
    // machine's own zone.
    orvel::setDeviceTimeZone(QTimeZone("Australia/Melbourne"));
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir);
    bool ok = true;
    // Two appearances by four scenes give eight pictures. render() stands to the left of && so
    // that it still runs after an earlier failure. One failed picture is enough for exit code 1.
    for (const QString& appearance : {QStringLiteral("light"), QStringLiteral("dark")})
        for (const QString& scene : {QStringLiteral("filter"), QStringLiteral("time"), QStringLiteral("sort"),
                                     QStringLiteral("list")})
            ok = render(dir, appearance, scale, scene) && ok;
    return ok ? 0 : 1;
}

// The moc output of the support header, compiled here where the header is already parsed.
#include "moc_ParkingTestSupport.cpp"
