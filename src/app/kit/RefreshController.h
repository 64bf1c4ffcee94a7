#pragma once

#include "platform/reactive/AnyCancellable.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <memory>
#include <vector>

namespace orvel::rx {
class Scheduler;
}

namespace orvel::kit {

// The pull-to-refresh state machine: waiting -> primed (pulled past the threshold, with a haptic)
// -> loading (the pull came back under it: the refresh starts) -> waiting (the caller's
// completion). Pull offsets are evaluated one scheduler turn after they are reported, and ignored
// while loading. The view reports offsets; the controller decides.
class RefreshController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(double threshold READ threshold CONSTANT)

public:
    enum class State { Waiting, Primed, Loading };
    Q_ENUM(State)

    static constexpr double kThreshold = 68.0;

    explicit RefreshController(QObject* parent = nullptr); // the Qt event loop
    RefreshController(rx::Scheduler& scheduler, QObject* parent);
    ~RefreshController() override;

    State state() const { return m_state; }
    double threshold() const { return kThreshold; }

    // The positions of the content's top and of the scroll view's top, in one coordinate space.
    Q_INVOKABLE void positionsChanged(double movingY, double fixedY);
    // The refresh is done. Callable from any thread, any number of times: always back to waiting.
    Q_INVOKABLE void complete();

signals:
    void stateChanged();
    void primedFeedback();   // the success haptic; a desktop has none, views may flash or ignore it
    void refreshRequested(); // the caller refreshes, then calls complete()

private:
    void evaluate(double offset);
    void setState(State state);

    std::unique_ptr<rx::Scheduler> m_ownScheduler;
    rx::Scheduler* m_scheduler = nullptr;
    // Evaluations not yet run, by id; spent ones are dropped on the next report.
    std::map<quint64, rx::AnyCancellable> m_pending;
    std::vector<quint64> m_spent;
    quint64 m_nextId = 0;
    State m_state = State::Waiting;
};

} // namespace orvel::kit
