// The look follows the desktop while the app runs: the settings portal's colour scheme, and where
// the desktop states none, the application palette.
#include "FakeSettingsPortal.h"
#include "OrvelColors.h"
#include "PrivateSessionBus.h"
#include "Theme.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>

#include <iostream>

namespace orvel::kit {
namespace {

using test::FakeSettingsPortal;
using test::runEventsUntil;

constexpr uint kDark = 1;
constexpr uint kLight = 2;

QColor shownColour(const Theme& theme, const char* member) {
    return theme.colors()->value(QString::fromLatin1(member)).value<QColor>();
}

QColor catalogueColour(const char* member, bool dark) {
    return OrvelColors::member(member, false)->resolved(dark);
}

// Leaves the shared theme as a test found it: nothing pinned, no preference stated.
struct FreeTheme {
    Theme& theme = *Theme::shared();
    const QString pinned = theme.appearanceOverride();
    FreeTheme() { theme.setAppearanceOverride(QString()); }
    ~FreeTheme() {
        theme.setDesktopScheme(std::nullopt);
        theme.setAppearanceOverride(pinned);
    }
};

// A bus of the test's own, and the shared theme free to follow what comes over it.
class DesktopLookOnABus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus.start())
            GTEST_SKIP() << "no dbus-daemon on this machine";
    }

    test::PrivateSessionBus bus;
    FreeTheme free;
    Theme& theme = free.theme;
};

// The portal answers the first read with light, then the desktop switches to dark and back, twice:
// the look and the colour table follow each switch, and a switch to "no preference" hands the
// look back to the palette.
TEST_F(DesktopLookOnABus, FollowsThePortalsColourSchemeBothWaysWhileRunning) {
    const bool paletteDark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    FakeSettingsPortal portal(bus.connect(QStringLiteral("portal-server")), kLight);

    EXPECT_TRUE(theme.followDesktopScheme(bus.connect(QStringLiteral("theme-client"))));
    ASSERT_TRUE(runEventsUntil([&] { return portal.reads() == 1; })) << "the portal's colour scheme is read";
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        portal.setScheme(kDark);
        EXPECT_TRUE(runEventsUntil([&] { return theme.dark(); }))
            << "Theme.dark stayed false after the portal said dark";
        EXPECT_EQ(shownColour(theme, "appSystemBackground"), catalogueColour("appSystemBackground", true));
        portal.setScheme(kLight);
        EXPECT_TRUE(runEventsUntil([&] { return !theme.dark(); }))
            << "Theme.dark stayed true after the portal said light";
        EXPECT_EQ(shownColour(theme, "appSystemBackground"), catalogueColour("appSystemBackground", false));
    }
    // No preference: the palette decides.
    portal.setScheme(kDark);
    ASSERT_TRUE(runEventsUntil([&] { return theme.dark(); }));
    portal.setScheme(0);
    EXPECT_TRUE(runEventsUntil([&] { return theme.dark() == paletteDark; }));
    EXPECT_EQ(portal.reads(), 1) << "changes arrive as they happen, without asking again";
    for (const QString& line : portal.log())
        std::cout << "portal: " << line.toStdString() << '\n';
}

QPalette paletteWithWindow(const QColor& window) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    return palette;
}

// Where no portal answers, a palette change, as Qt sends it when the desktop's theme changes, turns
// the look dark and back; twice.
TEST_F(DesktopLookOnABus, WithoutAPortalThePalettesChangesAreFollowed) {
    const QPalette before = QGuiApplication::palette();
    // A bus where nobody answers for the portal.
    EXPECT_TRUE(theme.followDesktopScheme(bus.connect(QStringLiteral("theme-client"))));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        QGuiApplication::setPalette(paletteWithWindow(QColor(0x20, 0x20, 0x24)));
        EXPECT_TRUE(runEventsUntil([&] { return theme.dark(); })) << "a dark palette left the look light";
        EXPECT_EQ(shownColour(theme, "appSystemBackground"), catalogueColour("appSystemBackground", true));
        QGuiApplication::setPalette(paletteWithWindow(QColor(0xf4, 0xf4, 0xf0)));
        EXPECT_TRUE(runEventsUntil([&] { return !theme.dark(); })) << "a light palette left the look dark";
        EXPECT_EQ(shownColour(theme, "appSystemBackground"), catalogueColour("appSystemBackground", false));
    }
    QGuiApplication::setPalette(before);
}

// A desktop whose look cannot be followed is said once, in one line, and the look stays the
// palette's.
TEST(DesktopLook, ABusThatCannotBeReachedIsSaidInOneLine) {
    FreeTheme free;
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtWarningMsg)
                warnings.append(message);
        });
    const bool followed = free.theme.followDesktopScheme(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("no-bus")));
    qInstallMessageHandler(previous);
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
    EXPECT_FALSE(followed);
    ASSERT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("The desktop's light or dark look is followed through "
                                                      "the palette only")))
        << warnings[0].toStdString();
    EXPECT_FALSE(warnings[0].contains(u'\n'));
}

} // namespace
} // namespace orvel::kit
