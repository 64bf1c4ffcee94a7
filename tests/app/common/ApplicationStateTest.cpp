// The app's state from its windows, on a real window system: run under Xvfb on the xcb platform,
// where no window manager runs, so no window ever has the focus.
#include "app/common/ApplicationState.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

constexpr int kDeadlineMs = 10000;

bool becomes(ApplicationState state) {
    return QTest::qWaitFor([&] { return ApplicationStateMonitor::shared().state() == state; }, kDeadlineMs);
}

} // namespace

TEST(ApplicationState, AVisibleWindowIsActiveFocusedOrNotAndAMinimisedOrHiddenOneIsBackground) {
    ApplicationStateMonitor& monitor = ApplicationStateMonitor::shared();
    EXPECT_EQ(monitor.state(), ApplicationState::background) << "no window yet";
    QSignalSpy changes(&monitor, &ApplicationStateMonitor::stateChanged);

    QWindow window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kDeadlineMs));
    EXPECT_TRUE(becomes(ApplicationState::active));
    EXPECT_FALSE(window.isActive()) << "the test means a window that is shown without the focus";

    struct Step {
        const char* what;
        void (QWindow::*act)();
        ApplicationState state;
    };
    // (Without a window manager nothing iconifies a window: minimising is judged on the window's
    // state below.)
    const Step steps[] = {
        {"hidden", &QWindow::hide, ApplicationState::background},
        {"shown again", &QWindow::show, ApplicationState::active},
        {"hidden again", &QWindow::hide, ApplicationState::background},
        {"shown once more", &QWindow::show, ApplicationState::active},
    };
    for (const Step& step : steps) {
        (window.*step.act)();
        EXPECT_TRUE(becomes(step.state)) << step.what;
    }
    // One signal per change: shown, then the four steps.
    ASSERT_EQ(changes.size(), 5);
    EXPECT_EQ(changes.last().at(0).value<ApplicationState>(), ApplicationState::active);
}

TEST(ApplicationState, OneVisibleWindowAmongSeveralKeepsTheAppActive) {
    QWindow shown;
    QWindow minimised;
    shown.show();
    minimised.showMinimized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown, kDeadlineMs));
    EXPECT_EQ(applicationStateOf({&shown, &minimised}), ApplicationState::active);
    EXPECT_EQ(applicationStateOf({&minimised}), ApplicationState::background);
    EXPECT_EQ(applicationStateOf({}), ApplicationState::background);
}
