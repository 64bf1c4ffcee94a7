#pragma once

#include "app/common/OrvelAlert.h"

#include <QUrl>

#include <functional>

namespace orvel {

// Hands a link to the desktop (the browser, the maps application, ...). The app opens links with
// QDesktopServices; a test installs its own opener to see what would have been opened. Under
// ORVEL_TEST_MODE the default opener opens nothing, so no test starts a browser by accident.
// A link the desktop refuses (no browser, no application for its kind) is logged, as the log may
// show it, and the traveller is told on screen through the app-wide alert what is missing.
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

    // The alert that says `url` could not be opened, in plain words: which kind of application is
    // missing, with the number to call or the address to write to.
    static OrvelAlert::Alert unopenedLinkAlert(const QUrl& url);

    // The link as the log may show it: positions rounded to three decimals (about 100 m), and a
    // place's name in parentheses, a search text and a mail's copies, subject and body as "***".
    static QString loggable(const QUrl& url);

    // Installs `opener` (an empty function goes back to the default) and returns the previous one.
    static Function setOpenerForTesting(Function opener);
};

} // namespace orvel
