/*
 * Chooses between Qt Quick's software renderer and a GPU one at start-up. readGraphicsEnvironment
 * collects the facts, drawsInSoftware judges them without touching the system, and
 * chooseWindowRenderer applies the verdict, which must happen before the first window's scene
 * graph starts.
 */
#include "WindowRenderer.h"

#include <QDir>
#include <QFileInfo>
#include <QQuickWindow>

namespace orvel::kit {

namespace {
// Unset, empty, "0" and "false" in any case mean off; other text, even "no", means on.
bool isSet(const char* name) {
    const QByteArray value = qgetenv(name);
    return !value.isEmpty() && value != "0" && value.compare("false", Qt::CaseInsensitive) != 0;
}
} // namespace

GraphicsEnvironment readGraphicsEnvironment(const QString& devices) {
    GraphicsEnvironment environment;
    environment.namedAdaptation = qEnvironmentVariable("QT_QUICK_BACKEND");
    if (environment.namedAdaptation.isEmpty())
        environment.namedAdaptation = qEnvironmentVariable("QMLSCENE_DEVICE");
    environment.namedGraphicsApi = !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND");
    environment.softwareOpenGL = isSet("LIBGL_ALWAYS_SOFTWARE");
    const QDir dri(devices + QStringLiteral("/dri"));
    // QDir::System is needed because device nodes aren't regular files and would otherwise be left
    // out. A missing directory gives an empty list.
    environment.graphicsDevice =
        !dri.entryList({QStringLiteral("renderD*"), QStringLiteral("card*")}, QDir::System | QDir::AllEntries)
             .isEmpty() ||
        QFileInfo::exists(devices + QStringLiteral("/nvidiactl"));
    return environment;
}

// The order is the priority: with a graphics API named, LIBGL_ALWAYS_SOFTWARE=1 no longer matters.
bool drawsInSoftware(const GraphicsEnvironment& environment) {
    if (!environment.namedAdaptation.isEmpty())
        return environment.namedAdaptation == QLatin1String("software");
    if (environment.namedGraphicsApi)
        return false;
    return environment.softwareOpenGL || !environment.graphicsDevice;
}

bool chooseWindowRenderer() {
    const GraphicsEnvironment environment = readGraphicsEnvironment();
    const bool software = drawsInSoftware(environment);
    // Qt reads a named adaptation itself, so the user's choice isn't set again.
    if (software && environment.namedAdaptation.isEmpty())
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return software;
}

} // namespace orvel::kit
