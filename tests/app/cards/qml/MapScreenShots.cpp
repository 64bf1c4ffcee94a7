// Renders the map screen for a look: `cards_screenshots <dir>` writes map-screen-<appearance>-
// <width>x<height>@<scale>x.png for light and dark, in a narrow and a wide window,
// at the scale of the process (QT_SCALE_FACTOR=2 for 2x): the dashboard with the filter bar, a
// stop card, the settings panel and the three legend sheets.
#include "MapScreenTestSupport.h"
#include "QuickTestSetup.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>

#include <cstdio>

#include "app/AppQmlPlugins.h"

namespace {

void settle(int turns = 20) {
    for (int i = 0; i < turns; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool render(const QString& dir, const QString& appearance, QSize size, const QString& scene) {
    using namespace orvel;
    kit::Theme::shared()->setAppearanceOverride(appearance);
    QQmlEngine engine;
    test::prepareQuickTestEngine(&engine);
    kit::Theme::shared()->setAppearanceOverride(appearance);
    test::MapScreenTestSupport support;
    QQmlComponent component(&engine);
    const QUrl url(QStringLiteral("qrc:/screenshots/%1.qml").arg(scene));
    if (scene.endsWith(QLatin1String("Legend"))) {
        // A legend is drawn as the modal host shows it: over the dimmed screen.
        const QString legend = QStringLiteral(R"(
            import QtQuick
            import Orvel.Kit
            import Orvel.AppMap
            import Orvel.Cards
            Item {
                property QtObject cardStore
                property QtObject viewState
                MapPresentationView {
                    anchors.fill: parent
                    showsMap: false
                    cardStore: parent.cardStore
                    viewState: parent.viewState
                }
                Rectangle { anchors.fill: parent; color: Theme.colors.modalBackground }
                %1View { anchors.fill: parent }
            }
        )");
        component.setData(legend.arg(scene).toUtf8(), url);
    } else {
        component.setData(R"(
            import QtQuick
            import Orvel.Cards
            MapPresentationView { showsMap: false }
        )",
                          url);
    }
    QQuickWindow window;
    window.resize(size);
    // The map screen loads its card layers asynchronously, which needs the window's incubation
    // controller (an engine whose root is a window gets it by itself).
    engine.setIncubationController(window.incubationController());
    auto* view = qobject_cast<QQuickItem*>(component.beginCreate(engine.rootContext()));
    if (!view) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return false;
    }
    view->setProperty("cardStore", QVariant::fromValue(support.cardStore()));
    view->setProperty("viewState", QVariant::fromValue(support.viewState()));
    view->setParentItem(window.contentItem());
    view->setSize(size);
    component.completeCreate();
    if (scene == QLatin1String("stop"))
        support.showStop(true);
    if (scene == QLatin1String("settings"))
        support.viewState()->isSettingPresented = true;
    window.show();
    settle();
    QThread::msleep(400); // the cards' slide-in animations
    settle();
    const QImage image = window.grabWindow();
    const QString file = QDir(dir).filePath(QStringLiteral("map-screen-%1-%2-%3x%4@%5x.png")
                                                .arg(scene, appearance)
                                                .arg(size.width())
                                                .arg(size.height())
                                                .arg(qRound(window.devicePixelRatio())));
    const bool saved = image.save(file);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(file));
    delete view;
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    orvel::test::prepareQuickTestApplication();
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir);
    bool ok = true;
    for (const QString& appearance : {QStringLiteral("light"), QStringLiteral("dark")})
        for (const QSize size : {QSize(430, 900), QSize(1280, 800)})
            for (const QString& scene : {QStringLiteral("dashboard"), QStringLiteral("stop")})
                ok = render(dir, appearance, size, scene) && ok;
    ok = render(dir, QStringLiteral("light"), QSize(430, 900), QStringLiteral("settings")) && ok;
    for (const QString& legend : {QStringLiteral("ParkingLegend"), QStringLiteral("PublicTransportLegend"),
                                  QStringLiteral("BikingLegend")})
        ok = render(dir, QStringLiteral("light"), QSize(430, 900), legend) && ok;
    ok = render(dir, QStringLiteral("dark"), QSize(430, 900), QStringLiteral("ParkingLegend")) && ok;
    return ok ? 0 : 1;
}

// The moc output of the support header, compiled here where the header is already parsed.
#include "moc_MapScreenTestSupport.cpp"
