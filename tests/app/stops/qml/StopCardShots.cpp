// Renders the stop card in its states, in light and dark, at 1x and 2x, into a folder:
// `stops_screenshots <dir> [scale]`. The stores run on virtual time over a backend answered by
// this program, so every picture is the same on every machine.
#include "QuickTestSetup.h"
#include "StopsTestSupport.h"

#include "app/AppQmlPlugins.h"
#include "app/kit/Theme.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cstdio>

using namespace orvel;

namespace {

// Draws the stop card in a window and writes one picture per state, first in the light look and
// then in the dark. For each look main() opens a card, then feeds its stores details, departures,
// passing time and a timetable, letting the scene settle before each picture. Each state builds on
// the one before, so the order of the steps matters. Buttons and rows are found by a depth-first
// search for a visible item with a given object name, then clicked at their centre. A picture that
// cannot be written is counted and turns the exit code to 1.
QQuickItem* findNamed(QQuickItem* item, const QString& name) {
    if (!item)
        return nullptr;
    if (item->objectName() == name && item->isVisible())
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findNamed(child, name))
            return found;
    return nullptr;
}

// Waits in real time with the event loop running, so that bindings, animations and rendering can
// catch up. The stores run on virtual time, so this wait does not move their countdowns.
void settle(int ms = 700) {
    QTest::qWait(ms);
}

bool save(QQuickWindow& window, const QString& path) {
    const QImage image = window.grabWindow();
    const bool ok = image.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// A null item, which findNamed() returns when nothing visible matches, means no click. Otherwise
// the item's own centre is mapped to scene coordinates, since the mouse event is given to the
// window and not to the item.
void click(QQuickWindow& window, QQuickItem* item) {
    if (!item)
        return;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: stops_screenshots <dir>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    test::prepareQuickTestApplication();
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);

    QQmlEngine engine;
    test::prepareQuickTestEngine(&engine);
    // Declared after the engine and so destroyed before it. It is registered before any component
    // is loaded, because the card's source imports its module.
    test::StopsTestSupport support;
    qmlRegisterSingletonInstance("Orvel.StopsTest", 1, 0, "StopsTestSupport", &support);

    int failures = 0;
    for (const char* look : {"light", "dark"}) {
        // The look is set before the card is built, and openCard() starts the stores again, so the
        // dark round also begins at the loading state.
        kit::Theme::shared()->setAppearanceOverride(QString::fromLatin1(look));
        support.openCard();
        QQuickWindow window;
        window.resize(430, 900);
        window.setColor(QColor(QStringLiteral("#8FA8C0"))); // where the map would be
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Orvel.Stops
            import Orvel.StopsTest
            PointOfInterestDetailsCardView {
                width: 430; height: 900; topPadding: 160
                store: StopsTestSupport.store
            })",
                          QUrl(QStringLiteral("qrc:/stops-shots/Card.qml")));
        auto* card = qobject_cast<QQuickItem*>(component.create());
        if (!card) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return 1;
        }
        // This sets only the visual parent. The object returned by create() still belongs to the
        // caller, hence the delete at the end of the round.
        card->setParentItem(window.contentItem());
        window.show();
        settle();
        const QString prefix = dir + QStringLiteral("/stop-") + QLatin1String(look);
        // A failed save adds 1 and a good one 0, so one bad picture does not stop the others.
        failures += !save(window, prefix + QStringLiteral("-1-loading.png"));

        support.answerDetails();
        // The second departure's long direction wraps, in its row and in its focused header.
        support.answerDepartures({45, 300, 840, 1500, 4000, -90},
                                 {QStringLiteral("City Loop"),
                                  QStringLiteral("Flinders Street via the City Loop, Southern Cross, "
                                                 "Flagstaff and Melbourne Central")});
        settle();
        failures += !save(window, prefix + QStringLiteral("-2-departures.png"));

        // Time passes: the countdowns move on at their minute boundaries.
        support.advanceSeconds(150);
        settle(300);
        failures += !save(window, prefix + QStringLiteral("-3-later.png"));

        // The stop's disruptions, as the app's modal host shows them over the dimmed screen.
        click(window, findNamed(card, QStringLiteral("stopAlertsButton")));
        {
            QQmlComponent sheetComponent(&engine);
            sheetComponent.setData(R"(
                import QtQuick
                import Orvel.Kit
                import Orvel.Stops
                Rectangle {
                    property alias sheet: sheet
                    width: 430; height: 900
                    color: Theme.colors.modalBackground
                    DisruptionAlertsView { id: sheet; anchors.fill: parent }
                })",
                                   QUrl(QStringLiteral("qrc:/stops-shots/Sheet.qml")));
            // Read after the click on the alerts button, whose modal request the support object
            // keeps. No modal host runs here, so the sheet is built by hand and given those
            // properties one by one.
            QVariantMap properties = support.lastModalProperties();
            auto* host = qobject_cast<QQuickItem*>(sheetComponent.create());
            if (host) {
                auto* sheet = host->property("sheet").value<QObject*>();
                for (auto it = properties.cbegin(); it != properties.cend(); ++it)
                    sheet->setProperty(it.key().toUtf8().constData(), it.value());
                host->setParentItem(window.contentItem());
                settle(400);
                failures += !save(window, prefix + QStringLiteral("-5-disruptions.png"));
                // The sheet fills the whole window above the card, so it must go before the next
                // click can reach a departure row.
                delete host;
            } else {
                std::fprintf(stderr, "%s\n", qPrintable(sheetComponent.errorString()));
                ++failures;
            }
        }

        // Rows are numbered from 0, so this is the second departure, the one with the long
        // direction. Its timetable is answered only after the click has asked for it.
        click(window, findNamed(card, QStringLiteral("departureRow1")));
        settle();
        support.answerTimetable(12);
        settle(900);
        failures += !save(window, prefix + QStringLiteral("-4-timetable.png"));

        // The card goes first, while the window and the store its binding reads still exist; only
        // then are the stores closed.
        delete card;
        support.closeCard();
    }
    return failures == 0 ? 0 : 1;
}

// The moc output of the support header, compiled here where the header is already parsed.
#include "moc_StopsTestSupport.cpp"
