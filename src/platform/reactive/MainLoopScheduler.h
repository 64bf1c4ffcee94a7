#pragma once

#include "Scheduler.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace orvel::rx {

// The Qt event loop of the thread that creates it (the main thread in the app). Zero-delay work is
// posted, so it always runs on a later turn of the loop, never inline.
class MainLoopScheduler final : public Scheduler {
public:
    MainLoopScheduler() { m_clock.start(); }

    TimePoint now() const override { return std::chrono::nanoseconds(m_clock.nsecsElapsed()); }

    AnyCancellable scheduleAfter(Duration delay, std::function<void()> work) override {
        return start(delay, true, std::move(work));
    }
    AnyCancellable scheduleRepeating(Duration interval, std::function<void()> work) override {
        return start(interval, false, std::move(work));
    }

    static MainLoopScheduler& shared() {
        static MainLoopScheduler scheduler;
        return scheduler;
    }

private:
    static AnyCancellable start(Duration delay, bool singleShot, std::function<void()> work) {
        auto* timer = new QTimer;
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
                guard->deleteLater();
            }
        });
    }

    QElapsedTimer m_clock;
};

} // namespace orvel::rx
