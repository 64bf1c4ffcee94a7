#pragma once

#include "app/common/OrvelAlert.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/AnyPublisher.h"

#include <QObject>

namespace orvel {

class UserDefaults;
namespace rx {
class Scheduler;
}

// Tells the traveller on screen, through the alert channel, when the settings were found corrupt
// at launch (the app then starts afresh) and when they could not be saved (what they change now
// is lost at exit). Each is told at most once per run, on a later turn of the scheduler, so the
// alert queue made beside this notice hears it. A failure before this notice existed (the save at
// launch) is told too. Once watched, the session's tokens count as settings: when they could not
// be kept for the next launch, the traveller hears it as an unsaved setting.
class SettingsStorageNotice : public QObject {
    Q_OBJECT
public:
    SettingsStorageNotice(UserDefaults& defaults, rx::Scheduler& scheduler, QObject* parent = nullptr);
    ~SettingsStorageNotice() override;

    // Tells the traveller, as of unsaved settings, when `tokensUnsaved` says true (now or later).
    void watchSession(rx::AnyPublisher<bool> tokensUnsaved);

private:
    void tellUnsaved();
    // Sends the alert on a later turn.
    void tell(OrvelAlert::OrvelAlertId id, const QString& title, const QString& message);

    rx::Scheduler& m_scheduler;
    bool m_toldUnsaved = false;
    rx::CancellableSet m_pending;
};

} // namespace orvel
