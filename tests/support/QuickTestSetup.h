#pragma once

// What every Qt Quick Test runner of the app sets up before its views load: no view reaches the
// desktop, and each fresh engine finds the app's QML modules and shows the kit's light look.
#include "app/common/UrlOpener.h"
#include "app/kit/Theme.h"
#include "platform/foundation/Clock.h"

#include <QQmlEngine>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

namespace orvel::test {

inline void prepareQuickTestApplication() {
    // A run given ORVEL_TEST_CLOCK starts the views' clocks there, as the app in test mode does.
    if (QString error; !SystemClock::startTestRunFromEnvironment(error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(2);
    }
    // Views never reach the desktop from a test.
    UrlOpener::setOpenerForTesting([](const QUrl&) { return true; });
}

inline void prepareQuickTestEngine(QQmlEngine* engine) {
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    kit::Theme::shared()->setAppearanceOverride(QStringLiteral("light"));
    kit::Theme::shared()->setFlavour(QStringLiteral("orvel"));
}

} // namespace orvel::test
