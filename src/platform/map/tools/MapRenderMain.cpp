// Renders a style headless to a PNG, for people to look at:
//   orvel-map-render STYLE.json --center LON,LAT --zoom Z [--bearing B] [--pitch P] [--size WxH] OUT.png
#include "platform/map/MapView.h"
#include "platform/reactive/VirtualScheduler.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

// Loads the style completely before it sets the camera and draws one image. Returns 2 for wrong
// arguments, 1 when the style does not load or the image cannot be written, and 0 on success.
int main(int argc, char** argv) {
    // Has to come before the application object, which picks its platform plugin while it is
    // constructed. A value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Render a map style to a PNG"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("center"), QStringLiteral("Camera centre"), QStringLiteral("lon,lat"),
                      QStringLiteral("0,0")});
    parser.addOption(
        {QStringLiteral("zoom"), QStringLiteral("Zoom"), QStringLiteral("z"), QStringLiteral("14")});
    parser.addOption({QStringLiteral("bearing"), QStringLiteral("Bearing in degrees"), QStringLiteral("b"),
                      QStringLiteral("0")});
    parser.addOption({QStringLiteral("pitch"), QStringLiteral("Pitch in degrees"), QStringLiteral("p"),
                      QStringLiteral("0")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("View size"), QStringLiteral("WxH"),
                      QStringLiteral("800x600")});
    parser.addOption(
        {QStringLiteral("ratio"), QStringLiteral("Pixel ratio"), QStringLiteral("r"), QStringLiteral("1")});
    parser.addPositionalArgument(QStringLiteral("style"), QStringLiteral("Style URI or file"));
    parser.addPositionalArgument(QStringLiteral("out"), QStringLiteral("Output PNG"));
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    if (args.size() != 2) {
        std::fprintf(
            stderr,
            "usage: orvel-map-render STYLE OUT.png [--center lon,lat --zoom z --bearing b --pitch p]\n");
        return 2;
    }
    const QStringList centre = parser.value(QStringLiteral("center")).split(QLatin1Char(','));
    const QStringList size = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    if (centre.size() != 2 || size.size() != 2) {
        std::fprintf(stderr, "--center needs lon,lat and --size WxH\n");
        return 2;
    }
    // A relative path such as style.json becomes a file URL under the working directory, even when
    // no such file exists; text with a scheme such as https stays an address.
    QUrl uri = QUrl::fromUserInput(args[0], QFileInfo(QStringLiteral(".")).absoluteFilePath(),
                                   QUrl::AssumeLocalFile);

    // Declared before the view, so it is destroyed after it.
    orvel::rx::VirtualScheduler scheduler;
    orvel::map::MapView view;
    view.setScheduler(scheduler);
    view.setPixelRatio(parser.value(QStringLiteral("ratio")).toDouble());
    view.setSize(QSizeF(size[0].toDouble(), size[1].toDouble()));
    int errors = 0;
    // Both signals are connected before the load starts, so an early answer or error is not
    // missed.
    QObject::connect(&view, &orvel::map::MapView::mapLoadingError, [&](const QString& message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        ++errors;
    });
    bool loaded = false;
    QObject::connect(&view, &orvel::map::MapView::mapLoaded, [&] { loaded = true; });
    view.loadStyleUri(uri);
    // http(s) answers arrive through the Qt event loop; local ones through the scheduler.
    QElapsedTimer clock;
    clock.start();
    // Waiting ends with the load, the first error, or after 30 seconds. The time is checked only
    // between turns, so a long turn can overrun it.
    while (!loaded && errors == 0 && clock.elapsed() < 30000) {
        scheduler.runUntilIdle();
        if (loaded)
            break;
        // Runs Qt events for about 10 ms, which lets network answers in and keeps the loop from
        // spinning at full speed.
        QEventLoop wait;
        QTimer::singleShot(10, &wait, &QEventLoop::quit);
        wait.exec();
    }
    // Only the loaded flag counts here: an error reported in the same turn as a successful load is
    // printed, but the image is still drawn.
    if (!loaded) {
        std::fprintf(stderr, "the style did not load\n");
        return 1;
    }
    // The option gives longitude first and LatLng takes latitude first, so the indices are
    // swapped: 13.4,52.5 becomes latitude 52.5 and longitude 13.4.
    view.setCamera({.center = orvel::map::LatLng{centre[1].toDouble(), centre[0].toDouble()},
                    .zoom = parser.value(QStringLiteral("zoom")).toDouble(),
                    .bearing = parser.value(QStringLiteral("bearing")).toDouble(),
                    .pitch = parser.value(QStringLiteral("pitch")).toDouble()});
    const QImage image = view.renderStatic();
    // Qt picks the image format from the file name's extension, so OUT.png is what makes it a PNG.
    // Saving a null image fails as well and ends in the same message.
    if (!image.save(args[1])) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
