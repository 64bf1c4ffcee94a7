/*
 * Checks both halves of the keyboard path on a notification center of each test's own:
 * KeyboardObserver turns show and hide notifications into a rectangle, and KeyboardNotifications
 * turns input-method readings into such notifications. The observer tests run a virtual scheduler
 * by hand, because a posted frame reaches the rectangle only once the scheduler has run. The
 * notification tests write down what was told as short strings and compare whole lists, so order,
 * repeats and gaps all count. The window arithmetic of keyboardOverWindow is checked apart from
 * both, on plain rectangles.
 */
#include "KeyboardObserver.h"
#include "KeyboardNotifications.h"
#include "app/common/DebugLog.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/reactive/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <optional>
#include <vector>

using orvel::Notification;
using orvel::NotificationCenter;
using orvel::kit::KeyboardNotifications;
using orvel::kit::KeyboardObserver;
using orvel::kit::UNKNOWN_RECT;
namespace KeyboardNotification = orvel::kit::KeyboardNotification;

namespace {

const QRectF frame(0, 600, 430, 300);

// Without an end frame the user info stays empty, which is how the hides are posted below.
void post(NotificationCenter& center, QLatin1String name, std::optional<QRectF> endFrame = std::nullopt) {
    QVariantMap userInfo;
    if (endFrame)
        userInfo.insert(KeyboardNotification::frameEndUserInfoKey, *endFrame);
    center.post(name, {}, userInfo);
}

TEST(KeyboardObserver, ShowsTheFrameAtWillOrDidAndTheZeroRectangleAtBothHides) {
    for (const bool onWillShow : {true, false}) {
        SCOPED_TRACE(onWillShow ? "on will-show" : "on did-show");
        NotificationCenter center;
        orvel::rx::VirtualScheduler scheduler;
        KeyboardObserver observer(onWillShow, center, scheduler);
        QSignalSpy assignments(&observer, &KeyboardObserver::keyboardRectChanged);
        EXPECT_EQ(observer.keyboardRect.get(), UNKNOWN_RECT);

        post(center, KeyboardNotification::willShow, frame);
        EXPECT_EQ(assignments.count(), 0) << "assigned on a later turn, never inline";
        scheduler.runUntilIdle();
        // An observer set to did-show must let will-show pass without a trace, so its rectangle is
        // still the starting one here.
        EXPECT_EQ(observer.keyboardRect.get(), onWillShow ? frame : UNKNOWN_RECT);

        post(center, KeyboardNotification::didShow, frame);
        scheduler.runUntilIdle();
        EXPECT_EQ(observer.keyboardRect.get(), frame);
        // Both shows have been posted by now. They carry the same frame, so the rectangle alone
        // could not reveal a second assignment; the count can.
        EXPECT_EQ(assignments.count(), 1) << "one show pipeline only";

        post(center, KeyboardNotification::willHide);
        scheduler.runUntilIdle();
        EXPECT_EQ(observer.keyboardRect.get(), QRectF(0, 0, 0, 0));
        post(center, KeyboardNotification::didHide);
        scheduler.runUntilIdle();
        EXPECT_EQ(observer.keyboardRect.get(), QRectF(0, 0, 0, 0));
        // One show and two hides make 3. The second hide puts a zero rectangle over a zero
        // rectangle and the signal still fires, so a listener cannot take the signal to mean a
        // different value.
        EXPECT_EQ(assignments.count(), 3) << "both hides assign";
    }
}

TEST(KeyboardObserver, AShowWithoutAnEndFrameShowsTheZeroRectangle) {
    NotificationCenter center;
    orvel::rx::VirtualScheduler scheduler;
    KeyboardObserver observer(false, center, scheduler);
    // The key is present but holds a string instead of a rectangle. The observer still assigns,
    // and what it assigns is the zero rectangle.
    center.post(KeyboardNotification::didShow, {},
                {{KeyboardNotification::frameEndUserInfoKey, QStringLiteral("tall")}});
    scheduler.runUntilIdle();
    EXPECT_EQ(observer.keyboardRect.get(), QRectF(0, 0, 0, 0));
}

TEST(KeyboardObserver, ReleasedItWritesItsDebugLine) {
    NotificationCenter center;
    orvel::rx::VirtualScheduler scheduler;
    // Declared outside the inner block so that it is still capturing when the observer is
    // destroyed at the block's end.
    orvel::ScopedPrintCapture printed;
    {
        KeyboardObserver observer(true, center, scheduler);
        // Posted without running the scheduler, so the observer goes away while its assignment is
        // still waiting.
        post(center, KeyboardNotification::willShow, frame);
    }
    scheduler.runUntilIdle(); // its pending assignment went with it
    EXPECT_EQ(printed.lines(), QStringList{QStringLiteral("deinit KeyboardObserver")});
}

// What the notifications say for a sequence of input-method readings.
struct Reading {
    bool visible;
    bool animating;
    QRectF frame;
};

// Feeds the readings in order to a fresh KeyboardNotifications and returns each notification as
// text, for example "WillShow 0,600 430x300". The observers are registered before the first
// reading, so nothing told is missed.
std::vector<QString> notificationsFor(const std::vector<Reading>& readings) {
    NotificationCenter center;
    std::vector<QString> told;
    // Declared after the list the callbacks append to, so the observations are destroyed before
    // it.
    std::vector<orvel::rx::AnyCancellable> observations;
    for (const QLatin1String name : {KeyboardNotification::willShow, KeyboardNotification::didShow,
                                     KeyboardNotification::willHide, KeyboardNotification::didHide})
        observations.push_back(center.addObserver(name, [&told](const Notification& notification) {
            const QVariant frame = notification.userInfo.value(KeyboardNotification::frameEndUserInfoKey);
            // Cuts the 12 characters of "Notification" off the end and 8 off the front: a name of
            // 28 characters leaves the 8 of "WillShow".
            QString text = notification.name.chopped(QStringLiteral("Notification").size()).mid(8);
            // A notification without a frame gives the bare name, so an expected "WillShow" with
            // no numbers also states that no frame was sent.
            if (frame.isValid()) {
                const QRect r = frame.toRectF().toRect();
                text += QStringLiteral(" %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            }
            told.push_back(text);
        }));
    KeyboardNotifications notifications(center);
    for (const Reading& reading : readings)
        notifications.inputMethodChanged(reading.visible, reading.animating, reading.frame);
    return told;
}

TEST(KeyboardNotifications, TellWillBeforeDidFromTheInputMethodsReadings) {
    const QRectF moved(0, 500, 430, 400);
    const QRectF none;
    struct Case {
        const char* name;
        std::vector<Reading> readings;
        std::vector<QString> told;
    };
    // The first and third cases open with the same reading, visible and moving without a frame.
    // The first expects a WillShow with a frame, so nothing may be told at that reading; the third
    // shows that a keyboard still without a frame is announced once it stops moving. Repeated
    // readings add nothing, a new frame while shown gives a second will and did pair with no hide
    // between, and a show that interrupts a slide-out comes only after DidHide.
    const std::vector<Case> cases = {
        {"the keyboard slides in, its frame known once it has moved",
         {{true, true, none}, {true, true, frame}, {true, false, frame}, {true, false, frame}},
         {"WillShow 0,600 430x300", "DidShow 0,600 430x300"}},
        {"shown at once", {{true, false, frame}}, {"WillShow 0,600 430x300", "DidShow 0,600 430x300"}},
        {"a keyboard without a frame", {{true, true, none}, {true, false, none}}, {"WillShow", "DidShow"}},
        {"hidden at once",
         {{true, false, frame}, {false, false, frame}},
         {"WillShow 0,600 430x300", "DidShow 0,600 430x300", "WillHide", "DidHide"}},
        {"slides out",
         {{true, false, frame}, {false, true, frame}, {false, true, frame}, {false, false, none}},
         {"WillShow 0,600 430x300", "DidShow 0,600 430x300", "WillHide", "DidHide"}},
        {"a new frame while shown",
         {{true, false, frame}, {true, false, moved}},
         {"WillShow 0,600 430x300", "DidShow 0,600 430x300", "WillShow 0,500 430x400",
          "DidShow 0,500 430x400"}},
        {"shown again while it slides out",
         {{true, false, frame}, {false, true, frame}, {true, false, frame}},
         {"WillShow 0,600 430x300", "DidShow 0,600 430x300", "WillHide", "DidHide", "WillShow 0,600 430x300",
          "DidShow 0,600 430x300"}},
        {"no keyboard ever shows", {{false, false, none}, {false, false, frame}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(notificationsFor(c.readings), c.told);
    }
}

// The keyboard's part over the window: the keyboard spans the screen's foot, the views lay out in
// the window.
TEST(KeyboardNotifications, TellTheKeyboardsPartOverTheWindowInItsCoordinates) {
    // The keyboard's bottom is 790 + 410 = 1200, exactly the screen's. The cases below depend on
    // that: a keyboard that reaches the foot is treated differently from one that floats.
    const QRectF screen(0, 0, 1920, 1200);
    const QRectF keyboard(0, 790, 1920, 410);
    struct Case {
        const char* name;
        QRectF keyboard;
        QRectF window;
        QRectF told;
    };
    // The expected rectangle is the overlap moved into the window's coordinates. For the window at
    // -100,100 the overlap runs from x 0 to 330 and y 790 to 1000, which gives 100,690 330x210.
    // The window from 400 to 1300 hangs 100 below the screen, and its covered part runs on to its
    // own bottom: 1300 - 790 = 510, not 410. The floating keyboard ends at 800, so it keeps its
    // height of 300. No overlap, or no keyboard frame, gives an empty rectangle.
    const std::vector<Case> cases = {
        {"a window at the screen's foot", keyboard, QRectF(300, 300, 430, 900), QRectF(0, 490, 430, 410)},
        {"a window above the foot: only its bottom is covered", keyboard, QRectF(0, 0, 430, 900),
         QRectF(0, 790, 430, 110)},
        {"a window standing over the keyboard's left end", keyboard, QRectF(-100, 100, 430, 900),
         QRectF(100, 690, 330, 210)},
        {"a window clear of the keyboard", keyboard, QRectF(500, 0, 430, 700), QRectF()},
        {"a window hanging below the foot is covered to its bottom", keyboard, QRectF(0, 400, 430, 900),
         QRectF(0, 390, 430, 510)},
        {"a keyboard floating above the foot covers its own frame", QRectF(0, 500, 1920, 300),
         QRectF(0, 400, 430, 900), QRectF(0, 100, 430, 300)},
        {"no keyboard frame", QRectF(), QRectF(0, 0, 430, 900), QRectF()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orvel::kit::keyboardOverWindow(c.keyboard, c.window, screen), c.told);
    }
}

} // namespace
