#pragma once

#include <QUrl>

#include <functional>

namespace orvel {

// Hands a link to the desktop (the browser, the maps application, ...). The app opens links with
// QDesktopServices; a test installs its own opener to see what would have been opened. Under
// ORVEL_TEST_MODE the default opener opens nothing, so no test starts a browser by accident.
class UrlOpener {
public:
    // Returns whether the desktop accepted the link.
    using Function = std::function<bool(const QUrl& url)>;

    static bool open(const QUrl& url);

    // Installs `opener` (an empty function goes back to the default) and returns the previous one.
    static Function setOpenerForTesting(Function opener);
};

} // namespace orvel
