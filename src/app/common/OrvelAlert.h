#pragma once

#include "platform/reactive/PassthroughSubject.h"

#include <QString>

#include <functional>
#include <optional>

namespace orvel {

// How a dialog is laid out, and how its buttons look (the platform's alert and action styles).
enum class AlertStyle { ActionSheet, Alert };
enum class AlertActionStyle { Default, Cancel, Destructive };

// The app-wide alert channel. No screen shows a dialog itself: it sends an OrvelAlert::Alert on
// presentAlertPublisher(), and the alert queue of the root view (its only subscriber) drops
// duplicates and shows the alerts one at a time. An alert sent while nothing subscribes is lost.
namespace OrvelAlert {

// The part of the app that raises an alert; two alerts with the same id are duplicates. The ids
// after `settings` are the desktop's own: they are raised by name and never built from a number.
enum class OrvelAlertId {
    appContainer = 0,
    signIn,
    mapView,
    dashboard,
    poiDetailsCard,
    searchDestination,
    settings,
    openLink,           // a link no application on this computer could open
    settingsUnreadable, // the settings file was found corrupt at launch
    settingsUnsaved     // the settings could not be written (a full disk, a read-only folder)
};
int toRaw(OrvelAlertId id);
// The id of a raw value from 0 (`appContainer`) to 6 (`settings`); none for any other number.
std::optional<OrvelAlertId> alertIdFromRaw(int raw);

struct Alert {
    struct AlertAction {
        QString title;
        std::optional<AlertActionStyle> style; // none: default
        std::function<void()> handler;         // run when the button is tapped; may be empty
    };

    OrvelAlertId id = OrvelAlertId::appContainer;
    QString title;
    std::optional<QString> message;
    AlertStyle preferredStyle = AlertStyle::Alert;
    std::optional<AlertAction> primaryAction;
    std::optional<AlertAction> cancelAction;

    // Alerts are identified by their id alone.
    friend bool operator==(const Alert& a, const Alert& b) { return a.id == b.id; }
};

// The subject every alert is sent on: created on first use, lives for the process. Send on the
// main thread.
const rx::PassthroughSubject<Alert>& presentAlertPublisher();

// The shared sentence for an unexpected failure ("error_generic_message").
const QString& genericErrorMessage();

struct GenericErrorAlertOptions {
    std::optional<QString> title;             // default: "error_alert_generic_title"
    std::optional<QString> message;           // default: "error_alert_generic_message"
    std::optional<QString> retryActionTitle;  // default: "shared_retry" capitalised
    std::function<void()> retryAction;        // the primary button exists only with this
    std::optional<QString> cancelActionTitle; // default: "shared_close" capitalised
    std::function<void()> cancelAction;       // the cancel button exists only with this
};

// The alert the generic error builder sends: always alert-styled and always with a message. A
// button title given without its action is ignored. (Any error value a caller has changes
// nothing in the alert, so it is not taken.)
Alert makeGenericErrorAlert(OrvelAlertId id, const GenericErrorAlertOptions& options = {});
void genericErrorAlert(OrvelAlertId id, const GenericErrorAlertOptions& options = {});

// The update alert: "dialog_title_force_update" / "dialog_message_force_update" with a
// "btn_store" button that opens the store page ("APP_STORE_URL", through UrlOpener) and then
// runs `afterUpdateAction` at once, without waiting for the page. A forced update has no other
// button; otherwise a close button that changes nothing is added.
Alert makeAppUpdateAlert(OrvelAlertId id, std::function<void()> afterUpdateAction, bool shouldForceUpdate);
void appUpdateAlert(OrvelAlertId id, std::function<void()> afterUpdateAction, bool shouldForceUpdate);

} // namespace OrvelAlert
} // namespace orvel
