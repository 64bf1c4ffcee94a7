#include "app/common/DebugLog.h"
#include "shell/AppLaunch.h"

#include <QGuiApplication>

#include "app/AppQmlPlugins.h"

int main(int argc, char** argv) {
    // Every message, Qt's own included (a link nothing could open), leaves out precise positions
    // and place names.
    orvel::installMessageRedaction();
    if (const std::optional<int> status = orvel::answerPrintOnlyCommandLine(argc, argv))
        return *status;
    const orvel::LaunchOptions options = orvel::parseLaunchOptions(argc, argv);
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Orvel"));
    return orvel::runApp(app, options);
}
