#include "WebPageEngine.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>

#include <unistd.h>

// Qt GUI's own setter of the application's global OpenGL context (exported, declared only in its
// private headers); the application object uses it when it makes that context at start-up.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace orvel::kit {

namespace {
bool& initialized() {
    static bool value = false;
    return value;
}

// The engine switch that gives pages the preferred colour scheme (0 is dark, 1 light).
QByteArray colorSchemeSwitch(bool dark) {
    return dark ? QByteArrayLiteral("--blink-settings=preferredColorScheme=0")
                : QByteArrayLiteral("--blink-settings=preferredColorScheme=1");
}
} // namespace

WebPageEngine::WebPageEngine(QObject* parent)
    : QObject(parent) {}

void WebPageEngine::initializeBeforeApplication(bool windowDrawnInSoftware) {
    if (initialized() || QCoreApplication::instance())
        return;
    if (qgetenv("ORVEL_WEB_PAGES") == "browser")
        return;
    // The engine's sandbox refuses to start for the superuser (containers, CI machines); there it
    // runs without one, as the engine itself requires.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // All the engine needs before the application object: OpenGL contexts that share with its own,
    // where the window draws with OpenGL (a window drawn in software takes the engine's pages as
    // images and needs no context). The engine itself (its libraries and its QML module) is loaded
    // only when the web sheet first shows a page, so a launch that never opens one does not pay for
    // it in time or memory.
    if (!windowDrawnInSoftware)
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

void WebPageEngine::prepareForPages(bool dark) {
    if (!initialized() || !QCoreApplication::instance())
        return;
    // The engine reads its switches when it starts, which the first page does.
    static bool switchesGiven = false;
    if (!switchesGiven) {
        switchesGiven = true;
        const QByteArray given = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                given.isEmpty() ? colorSchemeSwitch(dark) : given + ' ' + colorSchemeSwitch(dark));
    }
    if (QOpenGLContext::globalShareContext())
        return;
    // A window drawn in software made no global OpenGL context at start-up (it would have loaded
    // the OpenGL driver for a sheet that is rarely opened), but the engine reads that context's
    // format when it starts: it is made here, before the first page. Where OpenGL cannot start at
    // all the context stays invalid, and the engine then draws its pages in software.
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->create();
    qt_gl_set_global_share_context(context);
    QObject::connect(context, &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });
}

} // namespace orvel::kit

#include "moc_WebPageEngine.cpp"
