#include "KeyboardObserver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

using orvel::kit::KeyboardObserver;

namespace {

void runLaterTurns() {
    QCoreApplication::processEvents();
}

TEST(KeyboardObserver, UnknownUntilTheFirstReportAndNothingOnADesktop) {
    KeyboardObserver observer(false, nullptr);
    runLaterTurns();
    EXPECT_EQ(observer.keyboardRect(), KeyboardObserver::unknownRect());
}

TEST(KeyboardObserver, ShowUsesDidOrWillByChoiceHideReportsZeroTwice) {
    const QRectF frame(0, 600, 430, 300);
    for (bool onWillShow : {false, true}) {
        KeyboardObserver observer(onWillShow, nullptr);
        QSignalSpy reports(&observer, &KeyboardObserver::keyboardRectChanged);
        observer.keyboardWillShow(frame);
        EXPECT_EQ(reports.count(), 0); // delivered on a later turn, never inline
        runLaterTurns();
        EXPECT_EQ(reports.count(), onWillShow ? 1 : 0);
        observer.keyboardDidShow(frame);
        runLaterTurns();
        EXPECT_EQ(reports.count(), 1);
        EXPECT_EQ(observer.keyboardRect(), frame);
        observer.keyboardWillHide();
        observer.keyboardDidHide();
        runLaterTurns();
        EXPECT_EQ(reports.count(), 3);
        EXPECT_EQ(observer.keyboardRect(), QRectF());
    }
}

TEST(KeyboardObserver, AShowWithoutAnEndFrameReportsTheZeroRectangle) {
    KeyboardObserver observer(false, nullptr);
    observer.keyboardDidShow(QRectF());
    runLaterTurns();
    EXPECT_EQ(observer.keyboardRect(), QRectF(0, 0, 0, 0));
}

} // namespace
