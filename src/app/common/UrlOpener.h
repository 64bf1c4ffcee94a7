#pragma once

#include "app/common/OrvelAlert.h"

#include <QUrl>

#include <functional>

namespace orvel {

// Hands a link to the desktop (the browser, the maps application, ...). The app opens links with
// QDesktopServices; a test installs its own opener to see what would have been opened. Under
// ORVEL_TEST_MODE the default opener opens nothing, so no test starts a browser by accident.
// A link the desktop refuses (no browser, no application for its kind) is logged and the
// traveller is told on screen, with the address, through the app-wide alert.
class UrlOpener {
public:
    // Returns whether the desktop accepted the link.
    using Function = std::function<bool(const QUrl& url)>;

    static bool open(const QUrl& url);
    // The same without the alert, for a caller that tells the traveller in its own words.
    static bool tryOpen(const QUrl& url);

    // Whether the desktop names an application for links of `scheme` ("mailto"). With a test
    // opener installed, or in test mode, the opener decides when the link is opened: true.
    static bool canOpenScheme(const QString& scheme);

    // The alert that says `url` could not be opened.
    static OrvelAlert::Alert unopenedLinkAlert(const QUrl& url);

    // Installs `opener` (an empty function goes back to the default) and returns the previous one.
    static Function setOpenerForTesting(Function opener);
};

} // namespace orvel
