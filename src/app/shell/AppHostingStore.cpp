/*
 * Lets one alert through at a time and keeps the rest in arrival order. Whoever shows an alert
 * must call alertWillDismiss when it is gone, or the queue stands still. m_presented covers the
 * alert on screen and also the one waiting out the hand-over delay.
 */
#include "shell/AppHostingStore.h"

#include "platform/reactive/Scheduler.h"
#include "platform/reactive/WeakOwner.h"

#include <algorithm>
#include <chrono>

namespace orvel {

AppHostingStore::AppHostingStore(rx::Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler) {}

void AppHostingStore::setupSubscribers() {
    OrvelAlert::presentAlertPublisher()
        .receiveOn(m_scheduler)
        .sink(rx::weakly(
            this, [](AppHostingStore& self, const OrvelAlert::Alert& alert) { self.alertReceived(alert); }))
        .store(m_cancellables);
}

void AppHostingStore::alertReceived(const OrvelAlert::Alert& alert) {
    if (std::find(m_queue.begin(), m_queue.end(), alert) != m_queue.end())
        return;
    if (m_presented && *m_presented == alert)
        return;
    if (m_presented || !m_queue.empty()) {
        m_queue.push_back(alert);
        return;
    }
    m_presented = alert;
    m_presentation.send(alert);
}

void AppHostingStore::alertWillDismiss() {
    m_presented.reset();
    if (m_queue.empty())
        return;
    // With A shown and B and C queued, B becomes m_presented at once, and a D arriving during the
    // delay goes behind C.
    m_presented = m_queue.front();
    m_queue.pop_front();
    m_handOver = m_scheduler.scheduleAfter(std::chrono::milliseconds(100),
                                           rx::weakly(this, [](AppHostingStore& self) {
                                               // Empty when the alert was dismissed during the
                                               // delay and none was left to follow.
                                               if (self.m_presented)
                                                   self.m_presentation.send(*self.m_presented);
                                           }));
}

} // namespace orvel

#include "moc_AppHostingStore.cpp"
