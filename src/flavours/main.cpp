#include "shell/AppLaunch.h"

#include <QGuiApplication>

#include <malloc.h>

#include "app/AppQmlPlugins.h"

int main(int argc, char** argv) {
    // Blocks of 128 KiB and more (map tiles, map frames, textures of the software renderer) get
    // pages of their own that go back to the system when freed. Left to itself the allocator raises
    // that threshold to the largest block freed so far, after which every tile and frame comes from
    // a heap arena that keeps its pages once they are freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const orvel::LaunchOptions options = orvel::parseLaunchOptions(argc, argv);
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Orvel"));
    return orvel::runApp(app, options);
}
