#include "AppLaunch.h"

#include "app/common/OrvelStaticContent.h"
#include "app/kit/OrvelColors.h"
#include "app/kit/Theme.h"
#include "app/model/ModelSupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>
#include <cstring>

namespace orvel {

LaunchOptions parseLaunchOptions(int argc, char** argv) {
    LaunchOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc)
            options.screenshotPath = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--self-test") == 0)
            options.selfTest = true;
    }
    const bool noDisplay = qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && (noDisplay || options.selfTest))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return options;
}

int runApp(QGuiApplication& app, const LaunchOptions& options) {
    kit::Theme::shared()->setFlavour(OrvelStaticContent::appFlavourString());
    // Map markers name catalogue colours; the model reads them through this table.
    setNamedColourTable([](const QString& name) -> std::optional<QColor> {
        const auto colour = kit::OrvelColors::named(name);
        if (!colour)
            return std::nullopt;
        return colour->resolved(kit::Theme::shared()->dark());
    });
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.setInitialProperties({{QStringLiteral("flavour"), OrvelStaticContent::appFlavourString()}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Orvel/shell/qml/Main.qml")));
    if (engine.rootObjects().isEmpty()) {
        std::fprintf(stderr, "orvel: the root view failed to load\n");
        return 1;
    }
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!window) {
        std::fprintf(stderr, "orvel: the root view is not a window\n");
        return 1;
    }
    if (options.selfTest) {
        QTimer::singleShot(250, &app, [] { QCoreApplication::exit(0); });
    } else if (!options.screenshotPath.isEmpty()) {
        // Grab once the first frame is out, on a later turn so the frame is complete.
        QObject::connect(window, &QQuickWindow::frameSwapped, &app, [window, path = options.screenshotPath] {
            static bool taken = false;
            if (taken)
                return;
            taken = true;
            QTimer::singleShot(0, window, [window, path] {
                const QImage image = window->grabWindow();
                if (image.isNull() || !image.save(path)) {
                    std::fprintf(stderr, "orvel: could not write the screenshot to %s\n", qPrintable(path));
                    QCoreApplication::exit(1);
                    return;
                }
                std::printf("Screenshot written to %s\n", qPrintable(path));
                QCoreApplication::exit(0);
            });
        });
    }
    return app.exec();
}

} // namespace orvel
