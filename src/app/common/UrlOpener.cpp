#include "app/common/UrlOpener.h"

#include "app/common/DebugLog.h"

#include <QDesktopServices>
#include <QMutex>
#include <QMutexLocker>

namespace orvel {
namespace {

QMutex g_mutex;
UrlOpener::Function g_opener;

bool defaultOpen(const QUrl& url) {
    if (qEnvironmentVariableIntValue("ORVEL_TEST_MODE") == 1) {
        print(QStringLiteral("UrlOpener: not opening"), url, QStringLiteral("in test mode"));
        return false;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace

bool UrlOpener::open(const QUrl& url) {
    Function opener;
    {
        QMutexLocker lock(&g_mutex);
        opener = g_opener;
    }
    return opener ? opener(url) : defaultOpen(url);
}

UrlOpener::Function UrlOpener::setOpenerForTesting(Function opener) {
    QMutexLocker lock(&g_mutex);
    return std::exchange(g_opener, std::move(opener));
}

} // namespace orvel
