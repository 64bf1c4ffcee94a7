// One main for every GoogleTest binary: a GUI application object (offscreen unless a display is
// asked for), so tests of network, QML and map code have the event loop they expect. A run given
// ORVEL_TEST_CLOCK starts the clocks of the code under test there (see SystemClock).
#include "platform/foundation/Clock.h"

#include <QGuiApplication>
#include <gmock/gmock.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QString error;
    if (!orvel::SystemClock::startTestRunFromEnvironment(error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
