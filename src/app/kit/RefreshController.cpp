/*
 * Turns reported pull offsets into state changes, one scheduler turn late. Each accepted report
 * queues an evaluation whose cancellable waits in m_pending; once run, it lists its id in m_spent
 * for a later report to erase. Only complete() leads out of Loading.
 */
#include "RefreshController.h"

#include "platform/reactive/MainLoopScheduler.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace orvel::kit {

RefreshController::RefreshController(QObject* parent)
    : QObject(parent)
    , m_ownScheduler(std::make_unique<rx::MainLoopScheduler>())
    , m_scheduler(m_ownScheduler.get()) {}

RefreshController::RefreshController(rx::Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_scheduler(&scheduler) {}

RefreshController::~RefreshController() {
    m_pending.clear(); // cancel before the scheduler we may own goes
}

void RefreshController::positionsChanged(double movingY, double fixedY) {
    if (m_state == State::Loading)
        return;
    // Erased here and not in the evaluation itself, which would destroy its own cancellable while
    // still running.
    for (quint64 id : m_spent)
        m_pending.erase(id);
    m_spent.clear();
    const double offset = movingY - fixedY;
    const quint64 id = m_nextId++;
    m_pending.emplace(id, m_scheduler->schedule([this, id, offset] {
        m_spent.push_back(id);
        evaluate(offset);
    }));
}

// From Waiting, offsets of 70 and then 60 prime and then load; exactly 68 changes nothing.
void RefreshController::evaluate(double offset) {
    // NaN compares false both ways, so a broken measurement changes nothing.
    if (offset > kThreshold) {
        if (m_state == State::Waiting) {
            setState(State::Primed);
            emit primedFeedback();
        }
    } else if (offset < kThreshold) {
        if (m_state == State::Primed) {
            // Set before the signal, so a handler that calls complete() at once still ends in
            // Waiting.
            setState(State::Loading);
            emit refreshRequested();
        }
    }
}

void RefreshController::complete() {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &RefreshController::complete, Qt::QueuedConnection);
        return;
    }
    setState(State::Waiting);
}

void RefreshController::setState(State state) {
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
}

} // namespace orvel::kit

#include "moc_RefreshController.cpp"
