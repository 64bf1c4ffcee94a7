/*
 * Builds alerts as plain values and sends them on one process-wide subject. Both kinds are
 * assembled by makeGenericErrorAlert, which fills unset texts with localised defaults; the update
 * alert reuses its retry slot for the store button. The make functions only build, while their
 * counterparts build and send in one call.
 */
#include "app/common/OrvelAlert.h"

#include "app/common/DebugLog.h"
#include "app/common/LocalizedString.h"
#include "app/common/OrvelStaticContent.h"
#include "app/common/UrlOpener.h"
#include "platform/foundation/Text.h"

#include <QUrl>

namespace orvel::OrvelAlert {

int toRaw(OrvelAlertId id) {
    return static_cast<int>(id);
}

// The upper bound is `settings`, so 7 (openLink) gives none although the enum has it. An id
// inserted before `settings` widens the range and shifts the raw values after it.
std::optional<OrvelAlertId> alertIdFromRaw(int raw) {
    if (raw < toRaw(OrvelAlertId::appContainer) || raw > toRaw(OrvelAlertId::settings))
        return std::nullopt;
    return static_cast<OrvelAlertId>(raw);
}

const rx::PassthroughSubject<Alert>& presentAlertPublisher() {
    static const rx::PassthroughSubject<Alert> subject;
    return subject;
}

const QString& genericErrorMessage() {
    return LocalizedString::Error::generic_message();
}

Alert makeGenericErrorAlert(OrvelAlertId id, const GenericErrorAlertOptions& options) {
    Alert alert;
    alert.id = id;
    // Only an unset option takes the default; an empty text that was set is kept.
    alert.title = options.title.value_or(LocalizedString::Error::alert_generic_title());
    alert.message = options.message.value_or(LocalizedString::Error::alert_generic_message());
    alert.preferredStyle = AlertStyle::Alert;
    // An empty std::function tests false, so without an action primaryAction stays unset.
    if (options.retryAction) {
        alert.primaryAction = Alert::AlertAction{
            options.retryActionTitle.value_or(capitalized(LocalizedString::Shared::retry())),
            AlertActionStyle::Default, options.retryAction};
    }
    if (options.cancelAction) {
        alert.cancelAction = Alert::AlertAction{
            options.cancelActionTitle.value_or(capitalized(LocalizedString::Shared::close())),
            AlertActionStyle::Cancel, options.cancelAction};
    }
    return alert;
}

void genericErrorAlert(OrvelAlertId id, const GenericErrorAlertOptions& options) {
    presentAlertPublisher().send(makeGenericErrorAlert(id, options));
}

Alert makeAppUpdateAlert(OrvelAlertId id, std::function<void()> afterUpdateAction, bool shouldForceUpdate) {
    GenericErrorAlertOptions options;
    options.title = LocalizedString::UpdateAlert::title();
    options.message = LocalizedString::UpdateAlert::message();
    options.retryActionTitle = LocalizedString::UpdateAlert::action();
    // The handler owns the callback, since it runs long after this call returns. The store address
    // is read when the button is tapped, not when the alert is built.
    options.retryAction = [afterUpdateAction = std::move(afterUpdateAction), shouldForceUpdate] {
        const QUrl storePage(OrvelStaticContent::appStoreUrlString(), QUrl::StrictMode);
        // Without a usable store page there is nothing to open; the after-action still runs, so a
        // forced update still ends as it should. A forced update ends the app half a second later
        // whatever happened, so a store page the desktop refuses is only logged there: an alert
        // saying so would flash and vanish with the window.
        if (storePage.isValid() && !storePage.isRelative()) {
            if (shouldForceUpdate)
                UrlOpener::tryOpen(storePage);
            else
                UrlOpener::open(storePage);
        } else
            print(QStringLiteral("OrvelAlert: no valid store page in APP_STORE_URL:"),
                  OrvelStaticContent::appStoreUrlString());
        // Calling an empty std::function would throw, so a caller may pass none.
        if (afterUpdateAction)
            afterUpdateAction();
    };
    // The lambda does nothing but is not empty, so it passes the check in makeGenericErrorAlert
    // and brings in the close button.
    if (!shouldForceUpdate)
        options.cancelAction = [] {};
    return makeGenericErrorAlert(id, options);
}

void appUpdateAlert(OrvelAlertId id, std::function<void()> afterUpdateAction, bool shouldForceUpdate) {
    presentAlertPublisher().send(makeAppUpdateAlert(id, std::move(afterUpdateAction), shouldForceUpdate));
}

} // namespace orvel::OrvelAlert
