/*
 * Turns storage failures into alerts. The constructor first looks at errors already recorded and
 * then listens for new ones, while watchSession adds the session's tokens. Failed saves from
 * either source meet in tellUnsaved, whose single flag lets the first one through, and tell
 * schedules the alert.
 */
#include "shell/SettingsStorageNotice.h"

#include "app/common/LocalizedString.h"
#include "app/common/OrvelAlert.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/reactive/Scheduler.h"

namespace orvel {

SettingsStorageNotice::SettingsStorageNotice(UserDefaults& defaults, rx::Scheduler& scheduler,
                                             QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler) {
    if (!defaults.loadError().isEmpty())
        tell(OrvelAlert::OrvelAlertId::settingsUnreadable,
             LocalizedString::Error::settings_unreadable_title(),
             LocalizedString::Error::settings_unreadable_message());
    if (!defaults.writeError().isEmpty())
        tellUnsaved();
    // The signal covers later failures only; one recorded earlier was picked up from writeError
    // above.
    connect(&defaults, &UserDefaults::writeFailed, this, &SettingsStorageNotice::tellUnsaved);
}

SettingsStorageNotice::~SettingsStorageNotice() = default;

void SettingsStorageNotice::watchSession(rx::AnyPublisher<bool> tokensUnsaved) {
    tokensUnsaved
        .sink([this](bool unsaved) {
            // False is ignored: it neither withdraws an alert nor resets the flag.
            if (unsaved)
                tellUnsaved();
        })
        .store(m_pending);
}

void SettingsStorageNotice::tellUnsaved() {
    if (std::exchange(m_toldUnsaved, true))
        return;
    tell(OrvelAlert::OrvelAlertId::settingsUnsaved, LocalizedString::Error::settings_unsaved_title(),
         LocalizedString::Error::settings_unsaved_message());
}

void SettingsStorageNotice::tell(OrvelAlert::OrvelAlertId id, const QString& title, const QString& message) {
    m_scheduler
        .schedule([id, title, message] {
            // The texts are captured by value, since the caller's references may be gone when this
            // runs.
            OrvelAlert::genericErrorAlert(id, {.title = title, .message = message, .cancelAction = [] {}});
        })
        .store(m_pending);
}

} // namespace orvel

#include "moc_SettingsStorageNotice.cpp"
