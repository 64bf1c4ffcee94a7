// First: the reactive headers name a local "emit", which Qt defines as a macro.
#include "platform/reactive/AnyPublisher.h"

#include "platform/foundation/NotificationCenter.h"


#include <algorithm>
#include <mutex>

namespace orvel {

// Shared with the cancellation tokens, so a token outliving its center is harmless.
struct NotificationCenter::State {
    std::mutex mutex; // posting threads may differ; callbacks run outside the lock
    std::vector<std::shared_ptr<Observer>> observers;
};

NotificationCenter::NotificationCenter() : m_state(std::make_shared<State>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::post(const QString& name, std::any object, QVariantMap userInfo) {
    post(Notification{name, std::move(object), std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
    // Matching observers are copied under the lock and called after it is released. Callbacks can
    // then post, add or cancel without deadlocking on the mutex or disturbing this iteration, and
    // the shared pointers keep each callback alive until the loop ends.
    std::vector<std::shared_ptr<Observer>> targets;
    {
        std::lock_guard lock(m_state->mutex);
        for (const auto& observer : m_state->observers)
            if (observer->name == notification.name)
                targets.push_back(observer);
    }
    for (const auto& observer : targets) {
        // Read again right before each call, because an earlier callback may have cancelled this
        // observer since the copy was made.
        bool active;
        {
            std::lock_guard lock(m_state->mutex);
            active = observer->active;
        }
        if (active)
            observer->callback(notification);
    }
}

rx::AnyCancellable NotificationCenter::addObserver(const QString& name,
                                                   std::function<void(const Notification&)> callback) {
    return addObserver(m_state, name, std::move(callback));
}

rx::AnyPublisher<Notification, rx::Never> NotificationCenter::publisher(const QString& name) {
    // The publisher holds the state weakly: subscribing after the center is gone gives nothing.
    std::weak_ptr<State> weakState = m_state;
    return rx::AnyPublisher<Notification, rx::Never>::create(
        [weakState, name](rx::Subscriber<Notification, rx::Never> subscriber) {
            const auto state = weakState.lock();
            if (!state)
                return rx::AnyCancellable();
            // Each run of this lambda registers an observer of its own, so one subscription can
            // end without touching another.
            return addObserver(state, name, [subscriber](const Notification& n) { subscriber.send(n); });
        });
}

rx::AnyCancellable NotificationCenter::addObserver(const std::shared_ptr<State>& state, const QString& name,
                                                   std::function<void(const Notification&)> callback) {
    auto observer = std::make_shared<Observer>(Observer{name, std::move(callback)});
    {
        std::lock_guard lock(state->mutex);
        state->observers.push_back(observer);
    }
    // Weak references keep a long-lived token from holding the callback, and whatever it captured,
    // after the center is gone.
    std::weak_ptr<State> weakState = state;
    std::weak_ptr<Observer> weakObserver = observer;
    return rx::AnyCancellable([weakState, weakObserver] {
        const auto state = weakState.lock();
        const auto target = weakObserver.lock();
        // Either one missing means there is nothing left to unregister, so cancelling again does
        // nothing.
        if (!state || !target)
            return;
        // Declared after state and target, so the mutex is released before they are. The
        // callback's captures can therefore be destroyed outside the lock, even if that cancels
        // another observer.
        std::lock_guard lock(state->mutex);
        // The flag reaches copies that a running post already holds; the erase only affects later
        // posts.
        target->active = false;
        std::erase(state->observers, target);
    });
}

} // namespace orvel
