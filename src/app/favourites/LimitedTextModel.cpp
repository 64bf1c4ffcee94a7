/*
 * Checks each change of the text and undoes one that crosses the limit, on the scheduler's next
 * turn.
 */
#include "LimitedTextModel.h"

#include "platform/foundation/Text.h"
#include "platform/reactive/Scheduler.h"
#include "platform/reactive/WeakOwner.h"

namespace orvel {

LimitedTextModel::LimitedTextModel(int limit, rx::Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , limit(limit)
    , m_scheduler(scheduler) {
    text.setNotify([this] { Q_EMIT textChanged(); });
    shouldkeepPrevious.setNotify([this] { Q_EMIT shouldkeepPreviousChanged(); });
    text.setDidSet([this](const QString& previous) {
        // With a limit of 20, going from 20 to 21 characters is undone, but 25 to 24 stands, so an
        // over-long text can be shortened. The restore itself passes this check and schedules
        // nothing more.
        if (graphemeCount(text.get()) <= this->limit || graphemeCount(previous) > this->limit)
            return;
        m_restore = m_scheduler.schedule(
            rx::weakly(this, [previous](LimitedTextModel& self) { self.text = previous; }));
    });
}

} // namespace orvel

#include "moc_LimitedTextModel.cpp"
