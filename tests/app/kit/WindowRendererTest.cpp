/*
 * Tests the choice between software and GPU drawing in its two halves. drawsInSoftware decides
 * from a GraphicsEnvironment value, tried with a table of hand-filled ones;
 * readGraphicsEnvironment looks for a graphics device under the directory it is given, so
 * temporary directories can stand in for the real devices.
 */
#include "app/kit/WindowRenderer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel::kit;

TEST(WindowRenderer, SoftwareWhereOpenGLCouldOnlyBeTheRasteriserUnlessTheUserChose) {
    struct Case {
        const char* name;
        GraphicsEnvironment environment;
        bool software;
    };
    // The rows fix a precedence: a named adaptation or API settles the answer, then
    // softwareOpenGL, and only then the presence of a device.
    const Case cases[] = {
        {"no GPU", {}, true},
        {"a GPU", {.graphicsDevice = true}, false},
        {"a GPU, the driver told to rasterise", {.softwareOpenGL = true, .graphicsDevice = true}, true},
        {"the user names the software renderer",
         {.namedAdaptation = "software", .graphicsDevice = true},
         true},
        {"the user names another adaptation", {.namedAdaptation = "rhi"}, false},
        {"the user names a graphics API", {.namedGraphicsApi = true}, false},
        {"a named API wins over the rasteriser", {.namedGraphicsApi = true, .softwareOpenGL = true}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drawsInSoftware(c.environment), c.software) << c.name;
}

TEST(WindowRenderer, AGpuIsARenderOrCardNodeOrTheProprietaryControlNode) {
    const auto withNodes = [](const QStringList& nodes) {
        QTemporaryDir devices;
        // Opening a file for writing does not create its parent directory. The empty list gets dri
        // too, so the directory alone must not count as a GPU.
        QDir(devices.path()).mkpath(QStringLiteral("dri"));
        for (const QString& node : nodes) {
            QFile file(devices.filePath(node));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << node.toStdString();
        }
        return readGraphicsEnvironment(devices.path()).graphicsDevice;
    };
    EXPECT_FALSE(withNodes({}));
    EXPECT_FALSE(withNodes({QStringLiteral("dri/by-path"), QStringLiteral("fb0")}));
    EXPECT_TRUE(withNodes({QStringLiteral("dri/renderD128")}));
    EXPECT_TRUE(withNodes({QStringLiteral("dri/card0")}));
    EXPECT_TRUE(withNodes({QStringLiteral("nvidiactl")}));
    EXPECT_FALSE(readGraphicsEnvironment(QStringLiteral("/nonexistent-devices")).graphicsDevice);
}
