#pragma once

#include <QString>

class QGuiApplication;

namespace orvel {

// Options every flavour executable understands.
struct LaunchOptions {
    QString screenshotPath; // render after the first frame, save here and exit
    bool selfTest = false;  // load the UI and quit: catches QML that fails to load
    // A scripted session for tests and screenshots (see TestDriver); honoured only with
    // ORVEL_TEST_MODE=1 in the environment.
    QString driveScript;
    // With ORVEL_TEST_MODE=1 the app prints "first-map-frame-ms: N" when the live map first shows
    // with its style loaded and "map-idle-frame-ms: N" when it first shows complete and at rest;
    // this ends the process right after the second line.
    bool exitAfterFirstMapFrame = false;
};

// Reads the options before the application object exists, and picks the offscreen platform
// when there is no display to open a window on.
LaunchOptions parseLaunchOptions(int argc, char** argv);

// The composition root: wires every shared service, runs the start-up sequence, opens the window
// and runs the event loop. Returns the process status.
int runApp(QGuiApplication& app, const LaunchOptions& options);

} // namespace orvel
