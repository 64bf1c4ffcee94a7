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
    // Call before every page is shown. Before the first: makes the engine's global OpenGL context
    // where the application object made none (a window drawn in software), and asks the engine,
    // which starts with that page, to tell pages the appearance `dark` (a page's
    // prefers-color-scheme). The engine takes that once: pages follow the app's appearance as it
    // was when the first page showed.
    Q_INVOKABLE static void prepareForPages(bool dark);
};

} // namespace orvel::kit
