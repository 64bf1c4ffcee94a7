/*
 * Packs disruptions into a modal description, sends it to the app's modal channel, and answers the
 * calls the sheet makes while it shows. The class keeps no state: the content travels in the
 * modal's properties, and links, logging and closing come back as separate calls.
 */
#include "DisruptionAlerts.h"

#include "app/common/AnalyticsConstants.h"
#include "app/common/AnalyticsManager.h"
#include "app/common/LocalizedString.h"
#include "app/common/ModalPresenter.h"
#include "app/common/UrlOpener.h"

#include <QVariantMap>

namespace orvel {

void DisruptionAlerts::present(const std::optional<QString>& title, const std::optional<QString>& subtitle,
                               const std::vector<Disruption>& disruptions) {
    Modal modal;
    modal.view = QUrl(QStringLiteral("qrc:/qt/qml/Orvel/Stops/qml/DisruptionAlertsView.qml"));
    // An absent value leaves its key out, so the sheet can tell it from an empty text, which is
    // passed on as given.
    if (title)
        modal.properties.insert(QStringLiteral("title"), *title);
    if (subtitle)
        modal.properties.insert(QStringLiteral("subtitle"), *subtitle);
    modal.properties.insert(QStringLiteral("disruptions"), toVariantList(disruptions));
    modal.presentationStyle = ModalPresentationStyle::OverCurrentContext;
    modal.transitionStyle = ModalTransitionStyle::CrossDissolve;
    ModalPresenter::presentModalPublisher().send(modal);
}

QVariantList DisruptionAlerts::toVariantList(const std::vector<Disruption>& disruptions) {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(disruptions.size()));
    for (const Disruption& disruption : disruptions) {
        QVariantMap entry;
        entry.insert(QStringLiteral("id"), disruption.id);
        if (disruption.title)
            entry.insert(QStringLiteral("title"), *disruption.title);
        if (disruption.description)
            entry.insert(QStringLiteral("description"), *disruption.description);
        if (disruption.url)
            entry.insert(QStringLiteral("url"), *disruption.url);
        list.append(entry);
    }
    return list;
}

// Web links need a host. A mail link has none, its recipient being the path, so that is tested
// instead. Relative addresses and other schemes, such as tel or file, are refused.
bool DisruptionAlerts::canOpen(const QUrl& url) const {
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return scheme == QLatin1String("mailto") && !url.path().isEmpty();
}

QString DisruptionAlerts::defaultTitle() const {
    return LocalizedString::Disruptions::disruption_alerts();
}

// Repeats the check because QML can pass in any address; a refused one is dropped silently.
void DisruptionAlerts::openUrl(const QUrl& url) const {
    if (canOpen(url))
        UrlOpener::open(url);
}

void DisruptionAlerts::logShown() const {
    AnalyticsManager::sharedInstance().trackState(
        AnalyticsConstants::value(AnalyticsConstants::ScreenName::disruption_home), QMap<QString, QString>{});
}

void DisruptionAlerts::dismiss() const {
    // The message names no particular sheet, so it is up to the receiver which modal closes.
    ModalPresenter::dismissModalPublisher().send(Unit{});
}

} // namespace orvel

#include "moc_DisruptionAlerts.cpp"
