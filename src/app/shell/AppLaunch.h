#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QGuiApplication;
class QTextStream;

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
    // The window system's own -geometry / -qwindowgeometry option was given: the window keeps it
    // instead of the remembered placement.
    bool windowGeometryGiven = false;
};

// Looks at the options before the application object exists: picks the offscreen platform when
// there is no display to open a window on (or for a self-test), and, where a window system can
// draw, chooses the window's renderer and sets up the page engine of the web sheet for it.
LaunchOptions parseLaunchOptions(int argc, char** argv);

// Reads the command line that is left once the application object took the window system's own
// options. `--help` and `--version` print to `out` and answer 0; an unknown option, a missing
// value or a stray argument prints what is wrong to `err` and answers 2; otherwise the options
// are filled in and nothing is answered (the app runs).
std::optional<int> applyCommandLine(const QStringList& arguments, const QString& flavour,
                                    const QString& version, LaunchOptions& options, QTextStream& out,
                                    QTextStream& err);

// Answers a command line made only of `--help`/`-h` and `--version`/`-v` before any window
// system is touched, and gives its status; any other command line is left to the application
// object and `applyCommandLine` (nothing is answered).
std::optional<int> answerPrintOnlyCommandLine(int argc, char** argv);

// The composition root: wires every shared service, runs the start-up sequence, opens the window
// and runs the event loop. Returns the process status.
int runApp(QGuiApplication& app, const LaunchOptions& options);

} // namespace orvel
