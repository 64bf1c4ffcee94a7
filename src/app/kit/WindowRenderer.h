#pragma once

#include <QString>

namespace orvel::kit {

// What decides how the window is drawn, read from the environment and the machine's devices.
struct GraphicsEnvironment {
    QString namedAdaptation;       // QT_QUICK_BACKEND (or QMLSCENE_DEVICE): the user's own choice
    bool namedGraphicsApi = false; // QSG_RHI_BACKEND is set: the user chose a graphics API
    bool softwareOpenGL = false;   // LIBGL_ALWAYS_SOFTWARE asks the OpenGL driver for its rasteriser
    bool graphicsDevice = false;   // a GPU device node an OpenGL driver can draw with
};

// Reads the environment and looks for a GPU under `devices` (/dev/dri render or card nodes, or
// the proprietary driver's control node).
GraphicsEnvironment readGraphicsEnvironment(const QString& devices = QStringLiteral("/dev"));

// Whether the window is drawn by Qt Quick's software renderer: when the user names it, or, when
// the user named nothing, when OpenGL could only be the driver's CPU rasteriser. The map is painted
// on the CPU either way; emulating a GPU on the CPU would add the driver's start-up and its memory
// for compiled pipelines to every window for nothing.
bool drawsInSoftware(const GraphicsEnvironment& environment);

// Call in main() before the application object: picks the software renderer where
// `drawsInSoftware` says so and the user named nothing. Answers whether the window is drawn in
// software.
bool chooseWindowRenderer();

} // namespace orvel::kit
