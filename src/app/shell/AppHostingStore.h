#pragma once

#include "app/common/OrvelAlert.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/PassthroughSubject.h"

#include <QObject>

#include <deque>
#include <optional>

namespace orvel {

namespace rx {
class Scheduler;
}

// The app-wide alert queue: takes every alert sent on the alert channel, drops one whose id is
// already queued or on screen, and hands the alerts on one at a time. When the shown alert goes
// away the next one follows 0.1 s later; it counts as on screen from that moment, so a same-id
// alert arriving during the hand-over is dropped too. Main thread.
class AppHostingStore : public QObject {
    Q_OBJECT
public:
    explicit AppHostingStore(rx::Scheduler& scheduler, QObject* parent = nullptr);

    // Listens to the alert channel (deliveries on a later turn of the main loop).
    void setupSubscribers();
    void alertReceived(const OrvelAlert::Alert& alert);
    // The shown alert went away (by a button or any other way): release the next.
    void alertWillDismiss();

    // The alert to show now.
    const rx::PassthroughSubject<OrvelAlert::Alert>& alertPresentationPublisher() const {
        return m_presentation;
    }

    const std::deque<OrvelAlert::Alert>& alertQueue() const { return m_queue; }
    const std::optional<OrvelAlert::Alert>& presentedAlert() const { return m_presented; }

private:
    rx::Scheduler& m_scheduler;
    std::deque<OrvelAlert::Alert> m_queue;
    std::optional<OrvelAlert::Alert> m_presented;
    rx::PassthroughSubject<OrvelAlert::Alert> m_presentation;
    rx::AnyCancellable m_handOver;
    rx::CancellableSet m_cancellables;
};

} // namespace orvel
