#pragma once

#include "app/model/PointOfInterest.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace orvel {

// The disruption sheet: presenting it over the current screen, and what the sheet asks while it
// shows (its default title, whether a disruption's address can be opened, opening it, closing).
class DisruptionAlerts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit DisruptionAlerts(QObject* parent = nullptr)
        : QObject(parent) {}

    // Presents the sheet through the app's modal channel: `title` absent shows the default
    // disruption-alerts title, `subtitle` absent a one-line header.
    static void present(const std::optional<QString>& title, const std::optional<QString>& subtitle,
                        const std::vector<Disruption>& disruptions);
    // The disruptions as the sheet reads them: maps of "id", "title", "description" (absent keys
    // for absent values) and "url" (the address as given: the sheet asks `canOpen` as it draws).
    static QVariantList toVariantList(const std::vector<Disruption>& disruptions);
    // Whether the desktop can hand `url` to an application: an absolute web or mail address.
    Q_INVOKABLE bool canOpen(const QUrl& url) const;

    // The sheet's default title.
    Q_INVOKABLE QString defaultTitle() const;
    // Hands `url` to the desktop (browser or mail client), never to an in-app view.
    Q_INVOKABLE void openUrl(const QUrl& url) const;
    // Logs the sheet's screen; called each time it comes on screen.
    Q_INVOKABLE void logShown() const;
    // The OK button: asks the root view to dismiss the sheet.
    Q_INVOKABLE void dismiss() const;
};

} // namespace orvel
