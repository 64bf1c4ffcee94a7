#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orvel::kit {

// Whether the web sheet can show pages itself. Pages are drawn by the browser engine, whose
// OpenGL sharing (for a window drawn with OpenGL) must be set up before the application object
// exists (the engine itself loads with the first page shown) and which needs a real window system:
// where it cannot start (a headless run, or the engine was never set up) the sheet says so and
// offers the desktop's browser instead.
class WebPageEngine : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool available READ isAvailable CONSTANT)

public:
    explicit WebPageEngine(QObject* parent = nullptr);

    // Call in main() before the QGuiApplication is made, once the window's renderer is chosen.
    static void initializeBeforeApplication(bool windowDrawnInSoftware);
    // Set up, and the window system can draw pages (not "offscreen" or "minimal"), and not turned
    // off by ORVEL_WEB_PAGES=browser.
    static bool isAvailable();
    // Call before the first page is shown: makes the engine's global OpenGL context where the
    // application object made none (a window drawn in software). Does nothing once it exists.
    Q_INVOKABLE static void prepareForPages();
};

} // namespace orvel::kit
