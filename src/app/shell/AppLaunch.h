#pragma once

#include <QString>

class QGuiApplication;

namespace orvel {

// Options every flavour executable understands.
struct LaunchOptions {
    QString screenshotPath; // render offscreen after the first frame, save here and exit
    bool selfTest = false;  // load the UI and quit: catches QML that fails to load
};

// Reads the options before the application object exists, and picks the offscreen platform
// when there is no display to open a window on.
LaunchOptions parseLaunchOptions(int argc, char** argv);

// Loads the root view, opens the window and runs the event loop. Returns the process status.
int runApp(QGuiApplication& app, const LaunchOptions& options);

} // namespace orvel
