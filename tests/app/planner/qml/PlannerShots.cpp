// Renders the planner for a look: `planner_screenshots <dir>` writes planner-<scene>-<appearance>
// .png at the process's scale (QT_SCALE_FACTOR=2 for 2x): the results list with badges, the time
// sheet, the sort sheet, and the trip details card of a public-transport and of a cycling trip.
#include "PlannerTestSupport.h"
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

// Runs the event loop for about `turns` frames, so the sheets' moves and fades have ended.
void settle(int turns = 30) {
    // Each turn sleeps 16 ms, so the default 30 turns take at least 480 ms of real time and 60
    // turns at least 960 ms.
    for (int i = 0; i < turns; ++i) {
        // The 20 ms is a ceiling: the call returns as soon as no events are left. The sleep below
        // is what lets real time pass for the animations.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(16);
    }
}

// Builds one scene from nothing, with its own engine, store and window, so an open sheet or an
// answered search can't carry over into the next picture. Returns false when the QML can't be
// created or the image can't be written.
bool render(const QString& dir, const QString& appearance, const QString& scene) {
    using namespace orvel;
    QQmlEngine engine;
    test::prepareQuickTestEngine(&engine);
    // The theme is shared by the whole process and outlives this call, so every render sets its
    // own appearance before any QML is created.
    kit::Theme::shared()->setAppearanceOverride(appearance);
    test::PlannerTestSupport support;
    support.makeStore(true);
    QQmlComponent component(&engine);
    // The scene name chooses the view: "trip-transit" and "trip-cycling" show the details card,
    // other names show the search view.
    const bool details = scene.startsWith(QLatin1String("trip"));
    if (details) {
        component.setData(R"(
            import QtQuick
            import Orvel.Kit
            import Orvel.Planner
            Rectangle {
                property var trip
                function normal() { card.gesture.setViewPosition(JourneyCardGesture.Normal); }
                color: Theme.colors.mapAreaBackground
                JourneyDetailsCardView { id: card; anchors.fill: parent; item: parent.trip }
            }
        )",
                          QUrl(QStringLiteral("qrc:/planner-shots/details.qml")));
    } else {
        component.setData(R"(
            import QtQuick
            import Orvel.Planner
            Item {
                property QtObject store
                property alias view: view
                JourneySearchView {
                    id: view
                    anchors.fill: parent
                    store: parent.store
                    searchType: JourneySearchType.JourneySearchType.all
                }
            }
        )",
                          QUrl(QStringLiteral("qrc:/planner-shots/planner.qml")));
    }
    QQuickWindow window;
    window.resize(430, 900);
    // Initial properties are in place before creation completes, so the view never completes
    // without its trip or store. The store is passed as a plain QObject pointer to match the
    // QtObject property in the QML above.
    QObject* root = component.createWithInitialProperties(
        details
            ? QVariantMap{{QStringLiteral("trip"), support.makeTrip(scene == QLatin1String("trip-cycling"))}}
            : QVariantMap{
                  {QStringLiteral("store"), QVariant::fromValue(static_cast<QObject*>(support.store()))}});
    // The cast gives null for a null root too, so one check covers a failed creation and a root
    // that is not an item.
    auto* item = qobject_cast<QQuickItem*>(root);
    if (!item) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return false;
    }
    // An item made from C++ has no visual parent and is drawn only once it hangs under the
    // window's content item. It doesn't follow the window's size either, hence the explicit size.
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(430, 900));
    window.show();
    settle();
    if (details) {
        // With the settle above, the card has had 90 turns, at least 1.4 s, before it is moved to
        // its normal position.
        settle(60);
        QMetaObject::invokeMethod(item, "normal");
    } else {
        // The store runs on virtual time, so work it has scheduled happens only here. It must come
        // before the answers, which look up requests already sent.
        support.turn();
        // The list holds departure minutes after 08:00: 5, 12 and 40 give trips at 08:05, 08:12
        // and 08:40.
        support.answer(QStringLiteral("public_transport"), 0, {5, 12, 40});
        support.answer(QStringLiteral("walk"), 0, {0});
        support.answer(QStringLiteral("road"), 0, {2});
        // Bicycle requests are told apart by sort type as well, so types 0 and 1 each get their
        // own answer.
        support.answer(QStringLiteral("bicycle"), 0, {3, 9});
        support.answer(QStringLiteral("bicycle"), 1, {9});
        QObject* view = item->property("view").value<QObject*>();
        if (scene == QLatin1String("time"))
            view->setProperty("isTimePickerPresented", true);
        if (scene == QLatin1String("sort"))
            view->setProperty("showSortByPicker", true);
    }
    settle(60);
    const QImage image = window.grabWindow();
    const QString path = QDir(dir).filePath(QStringLiteral("planner-%1-%2.png").arg(scene, appearance));
    // Setting a parent item doesn't pass on ownership, so the root is deleted by hand, while the
    // window, the store and the engine it uses still exist. The image is already a separate copy.
    delete root;
    // Saving doesn't create directories: a missing target directory makes this return false.
    return image.save(path);
}

} // namespace

int main(int argc, char** argv) {
    // The platform plugin is chosen when the application object is constructed, so this has to
    // come first. A value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    orvel::test::prepareQuickTestApplication();
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    // The loop calls render before it looks at the earlier result, so one failed scene doesn't
    // stop the others and the exit code still reports it.
    bool ok = true;
    for (const QString& appearance : {QStringLiteral("light"), QStringLiteral("dark")}) {
        for (const QString& scene : {QStringLiteral("list"), QStringLiteral("time"), QStringLiteral("sort"),
                                     QStringLiteral("trip-transit"), QStringLiteral("trip-cycling")})
            ok = render(dir, appearance, scene) && ok;
    }
    return ok ? 0 : 1;
}

// The moc output of the support header, compiled here where the header is already parsed.
#include "moc_PlannerTestSupport.cpp"
