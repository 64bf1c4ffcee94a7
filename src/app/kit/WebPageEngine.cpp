#include "WebPageEngine.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <unistd.h>

namespace orvel::kit {

namespace {
bool& initialized() {
    static bool value = false;
    return value;
}
} // namespace

WebPageEngine::WebPageEngine(QObject* parent)
    : QObject(parent) {}

void WebPageEngine::initializeBeforeApplication() {
    if (initialized() || QCoreApplication::instance())
        return;
    if (qgetenv("ORVEL_WEB_PAGES") == "browser")
        return;
    // The engine's sandbox refuses to start for the superuser (containers, CI machines); there it
    // runs without one, as the engine itself requires.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // All the engine needs before the application object: OpenGL contexts that share with its own.
    // The engine itself (its libraries and its QML module) is loaded only when the web sheet first
    // shows a page, so a launch that never opens one does not pay for it in time or memory.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    initialized() = true;
}

bool WebPageEngine::isAvailable() {
    if (!initialized() || qgetenv("ORVEL_WEB_PAGES") == "browser")
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal") &&
           !platform.isEmpty();
}

} // namespace orvel::kit
