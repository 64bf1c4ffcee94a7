// The sweep that proves the pointer rule, on a small scene: a map with surfaces over it in an
// offscreen window. It must name a surface the pointer passes through, stay quiet where every
// surface takes the pointer, and not blame a surface that went away between a point's press and
// its wheel turn (a notice timing out while the sweep ran).
#include "platform/map/MapView.h"
#include "shell/PointerSweep.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct SweepScene {
    QQuickWindow window;
    orvel::map::MapView map{window.contentItem()};
    QQmlEngine engine;
    std::unique_ptr<QQuickItem> overlay;

    // `folder`: where the scene's own QML types lie, if it uses any.
    explicit SweepScene(const QByteArray& qml, const QString& folder = {}) {
        window.resize(240, 240);
        map.setSize({240, 240});
        map.setCamera({.center = orvel::map::LatLng{48.85, 2.35}, .zoom = 14});
        QQmlComponent component(&engine);
        component.setData("import QtQuick\n" + qml,
                          folder.isEmpty() ? QUrl() : QUrl::fromLocalFile(folder + QStringLiteral("/Scene.qml")));
        overlay.reset(qobject_cast<QQuickItem*>(component.create()));
        EXPECT_TRUE(overlay) << component.errorString().toStdString();
        if (overlay)
            overlay->setParentItem(window.contentItem());
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

TEST(PointerSweep, NamesWhatLetsThePointerThroughAndNothingElse) {
    struct Case {
        const char* what;
        QByteArray qml;
        const char* fault; // the start of the one fault line, or nothing
    };
    const Case cases[] = {
        {"nothing over the map", "Item {}", nullptr},
        {"a card that takes every button and the wheel",
         "Rectangle { objectName: 'card'; x: 40; y: 40; width: 100; height: 100; color: 'white'\n"
         "  MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onWheel: w => w.accepted = "
         "true } }",
         nullptr},
        {"a card that takes nothing",
         "Rectangle { objectName: 'card'; x: 40; y: 40; width: 100; height: 100; color: 'white' }",
         "the map took the press and the wheel through QQuickRectangle 'card'"},
        {"a card that takes the press but not the wheel",
         "Rectangle { objectName: 'card'; x: 40; y: 40; width: 100; height: 100; color: 'white'\n"
         "  MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons } }",
         "the map took the wheel through"},
        {"an invisible item that takes the pointer",
         "MouseArea { x: 40; y: 40; width: 100; height: 100; acceptedButtons: Qt.AllButtons }",
         "the map missed the press and took the wheel where nothing is drawn over it"},
        {"a notice that goes away at the first press, between the press and the wheel",
         "Rectangle { objectName: 'notice'; x: 40; y: 40; width: 100; height: 100; color: 'white'\n"
         "  MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onWheel: w => w.accepted = "
         "true\n"
         "    onPressed: parent.visible = false } }",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SweepScene scene(c.qml);
        const QStringList faults = orvel::sweepPointer(scene.window, QStringLiteral("scene"), 24);
        if (!c.fault) {
            EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        ASSERT_EQ(faults.size(), 1) << faults.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(faults.front().startsWith(QStringLiteral("sweep: scene: at 60,60 (16 points): ") +
                                              QString::fromUtf8(c.fault)))
            << faults.front().toStdString();
    }
}

// A shadow is a soft edge the map may take the pointer through, whether it is the kit's shadow
// itself or a type made from it, as the round controls' shadow is.
TEST(PointerSweep, LetsThePointerThroughAShadowOfAnyTypeMadeFromTheKitsShadow) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto write = [&](const char* name, const QByteArray& text) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write("CardShadow.qml", "import QtQuick\nItem { Rectangle { anchors.fill: parent; color: '#40000000' } }\n");
    write("ControlShadow.qml", "import QtQuick\nCardShadow {}\n");
    write("LookAlike.qml", "import QtQuick\nItem { Rectangle { anchors.fill: parent; color: '#40000000' } }\n");
    for (const char* type : {"CardShadow", "ControlShadow"}) {
        SCOPED_TRACE(type);
        SweepScene scene(QByteArray(type) + " { x: 40; y: 40; width: 100; height: 100 }", folder.path());
        const QStringList faults = orvel::sweepPointer(scene.window, QStringLiteral("scene"), 24);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
    // The same drawing under another name is drawn matter: the map must not take the pointer there.
    SweepScene scene("LookAlike { x: 40; y: 40; width: 100; height: 100 }", folder.path());
    const QStringList faults = orvel::sweepPointer(scene.window, QStringLiteral("scene"), 24);
    ASSERT_EQ(faults.size(), 1) << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace
