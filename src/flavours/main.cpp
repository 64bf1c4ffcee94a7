#include "shell/AppLaunch.h"

#include <QGuiApplication>

#include "app/AppQmlPlugins.h"

int main(int argc, char** argv) {
    if (const std::optional<int> status = orvel::answerPrintOnlyCommandLine(argc, argv))
        return *status;
    const orvel::LaunchOptions options = orvel::parseLaunchOptions(argc, argv);
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Orvel"));
    return orvel::runApp(app, options);
}
