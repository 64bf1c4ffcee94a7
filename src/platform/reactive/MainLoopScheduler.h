#pragma once

#include "Scheduler.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace orvel::rx {

// The Qt event loop of the thread that creates it (the main thread in the app).
// - Zero-delay work is posted as an event: it runs on a later turn of the loop, never inline, in
//   FIFO order with other zero-delay work. Work posted while a turn runs goes to a later turn.
// - Delayed and repeating work runs from precise timers; work due at the same deadline runs in the
//   order it was scheduled.
// - Cancelling releases the work (and what it captured) at once; work still queued never runs.
// - Destroying the scheduler drops everything still pending.
class MainLoopScheduler final : public Scheduler {
public:
    MainLoopScheduler() { m_clock.start(); }

    TimePoint now() const override { return std::chrono::nanoseconds(m_clock.nsecsElapsed()); }

    [[nodiscard]] AnyCancellable schedule(std::function<void()> work) override {
        return post(std::move(work));
    }
    [[nodiscard]] AnyCancellable scheduleAfter(Duration delay, std::function<void()> work) override {
        if (delay <= Duration::zero())
            return post(std::move(work));
        return start(delay, true, std::move(work));
    }
    [[nodiscard]] AnyCancellable scheduleRepeating(Duration interval, std::function<void()> work) override {
        return start(interval, false, std::move(work));
    }

    static MainLoopScheduler& shared() {
        static MainLoopScheduler scheduler;
        return scheduler;
    }

private:
    struct Slot {
        std::function<void()> work;
    };

    AnyCancellable post(std::function<void()> work) {
        auto slot = std::make_shared<Slot>(Slot{std::move(work)});
        QMetaObject::invokeMethod(
            &m_context,
            [slot] {
                // Taken out before it runs, so the work may cancel its own token.
                if (auto run = std::exchange(slot->work, nullptr))
                    run();
            },
            Qt::QueuedConnection);
        std::weak_ptr<Slot> weak = slot;
        return AnyCancellable([weak] {
            if (auto s = weak.lock())
                auto dropped = std::exchange(s->work, nullptr);
        });
    }

    AnyCancellable start(Duration delay, bool singleShot, std::function<void()> work) {
        auto* timer = new QTimer(&m_context);
        timer->setTimerType(Qt::PreciseTimer);
        timer->setSingleShot(singleShot);
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(delay, Duration::zero()));
        timer->setInterval(singleShot ? ms : std::max(ms, std::chrono::milliseconds(1)));
        QPointer<QTimer> guard(timer);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, singleShot, work = std::move(work)] {
            if (singleShot) {
                // Keep the work alive while it runs, then let the timer go.
                auto run = work;
                timer->deleteLater();
                run();
            } else {
                work();
            }
        });
        timer->start();
        return AnyCancellable([guard] {
            if (guard) {
                guard->stop();
                guard->disconnect();
                guard->deleteLater();
            }
        });
    }

    QElapsedTimer m_clock;
    QObject m_context; // receiver of posted work and parent of the timers
};

} // namespace orvel::rx
