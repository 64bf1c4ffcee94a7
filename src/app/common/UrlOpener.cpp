/*
 * Passes links to an installed opener or, without one, to QDesktopServices, and turns a refusal
 * into an alert. Both open and tryOpen go through handOver, whose three outcomes keep a real
 * refusal apart from a link held back in test mode. The installed opener is shared by the whole
 * process and guarded by a mutex.
 */
#include "app/common/UrlOpener.h"

#include "app/common/DebugLog.h"
#include "app/common/LocalizedString.h"
#include "app/common/StringFormat.h"
#include "platform/foundation/Text.h"

#include <QDesktopServices>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>

namespace orvel {
namespace {

QMutex g_openerMutex;
UrlOpener::Function g_opener;

} // namespace

namespace {

enum class HandOver { opened, refused, notInTestMode };

HandOver handOver(const QUrl& url) {
    UrlOpener::Function opener;
    {
        // The opener is copied under the lock and called after its release, so it may itself call
        // back into functions that take this non-recursive mutex.
        QMutexLocker lock(&g_openerMutex);
        opener = g_opener;
    }
    // An installed opener takes precedence over test mode; only the desktop hand-over is
    // suppressed.
    if (!opener && qEnvironmentVariableIntValue("ORVEL_TEST_MODE") == 1) {
        // Deliberately not opened: nothing to tell the traveller.
        print(QStringLiteral("UrlOpener: not opening"), UrlOpener::loggable(url),
              QStringLiteral("in test mode"));
        return HandOver::notInTestMode;
    }
    if (opener ? opener(url) : QDesktopServices::openUrl(url))
        return HandOver::opened;
    print(QStringLiteral("UrlOpener: nothing could open"), UrlOpener::loggable(url));
    return HandOver::refused;
}

} // namespace

bool UrlOpener::open(const QUrl& url) {
    const HandOver outcome = handOver(url);
    // A link held back in test mode returns false as well, but raises no alert.
    if (outcome == HandOver::refused)
        OrvelAlert::presentAlertPublisher().send(unopenedLinkAlert(url));
    return outcome == HandOver::opened;
}

bool UrlOpener::tryOpen(const QUrl& url) {
    return handOver(url) == HandOver::opened;
}

bool UrlOpener::canOpenScheme(const QString& scheme) {
    {
        QMutexLocker lock(&g_openerMutex);
        if (g_opener)
            return true;
    }
    if (qEnvironmentVariableIntValue("ORVEL_TEST_MODE") == 1)
        return true;
    // The desktop's own registry of handlers; without the tool to ask, the hand-over decides.
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("x-scheme-handler/") + scheme});
    // If the tool cannot be started, the answer is true, so a missing xdg-mime does not make links
    // look unsupported.
    if (!query.waitForStarted(2000))
        return true;
    // This call blocks its thread while it waits. A query still running after three seconds is
    // killed, given up to one more second to end, and counted as true.
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return true;
    }
    // xdg-mime prints the handler's desktop file name, or nothing when none is set, so any text
    // left after trimming means yes.
    const bool named = !query.readAllStandardOutput().trimmed().isEmpty();
    if (!named)
        print(QStringLiteral("UrlOpener: no application for"), scheme + QStringLiteral(": links"));
    return named;
}

OrvelAlert::Alert UrlOpener::unopenedLinkAlert(const QUrl& url) {
    const QString scheme = url.scheme();
    QString message;
    if (scheme == QLatin1String("tel"))
        message =
            formatString(LocalizedString::Error::open_link_no_phone_app(), {url.path(QUrl::FullyDecoded)});
    else if (scheme == QLatin1String("geo") || scheme == QLatin1String("maps"))
        message = LocalizedString::Error::open_link_no_maps_app();
    else if (scheme == QLatin1String("mailto"))
        message =
            formatString(LocalizedString::Error::open_link_no_mail_app(), {url.path(QUrl::FullyDecoded)});
    else if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        message = LocalizedString::Error::open_link_no_browser();
    else
        message = LocalizedString::Error::open_link_no_app();
    OrvelAlert::Alert alert;
    alert.id = OrvelAlert::OrvelAlertId::openLink;
    alert.title = LocalizedString::Error::open_link_title();
    alert.message = message;
    alert.cancelAction = OrvelAlert::Alert::AlertAction{
        capitalized(LocalizedString::Shared::close()), AlertActionStyle::Cancel, {}};
    return alert;
}

QString UrlOpener::loggable(const QUrl& url) {
    return redactedLink(url.toString(QUrl::FullyEncoded));
}

UrlOpener::Function UrlOpener::setOpenerForTesting(Function opener) {
    QMutexLocker lock(&g_openerMutex);
    // Returning the previous opener lets a test put it back when it is done.
    return std::exchange(g_opener, std::move(opener));
}

} // namespace orvel
