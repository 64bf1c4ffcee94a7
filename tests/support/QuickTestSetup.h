#pragma once

// What every Qt Quick Test runner of the app sets up before its views load: no view reaches the
// desktop, and each fresh engine finds the app's QML modules and shows the kit's light look.
#include "app/common/UrlOpener.h"
#include "app/kit/Theme.h"

#include <QQmlEngine>
#include <QUrl>

namespace orvel::test {

inline void prepareQuickTestApplication() {
    // Views never reach the desktop from a test.
    UrlOpener::setOpenerForTesting([](const QUrl&) { return true; });
}

inline void prepareQuickTestEngine(QQmlEngine* engine) {
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    kit::Theme::shared()->setAppearanceOverride(QStringLiteral("light"));
    kit::Theme::shared()->setFlavour(QStringLiteral("orvel"));
}

} // namespace orvel::test
