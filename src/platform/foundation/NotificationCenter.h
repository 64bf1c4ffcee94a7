#pragma once

#include "platform/reactive/AnyCancellable.h"

#include <QString>
#include <QVariant>

#include <any>
#include <functional>
#include <memory>
#include <vector>

namespace orvel {

namespace rx {
template <class T, class E>
class AnyPublisher;
struct Never;
} // namespace rx

// A named notification: a name, an optional sender or payload object
// (any copyable value, e.g. a LocationBatch) and a user-info map.
struct Notification {
    QString name;
    std::any object;
    QVariantMap userInfo;

    // The payload as T, or nullptr when there is none or it holds another type.
    template <class T>
    const T* objectAs() const {
        return std::any_cast<T>(&object);
    }
};

// Delivers notifications synchronously on the posting thread, to every observer of the name in
// the order the observers were added. Observers may post, add and cancel observers while they
// run: an observer cancelled during a delivery is not called afterwards, and one added during a
// delivery first sees the next post.
class NotificationCenter {
public:
    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process-wide center.
    static NotificationCenter& defaultCenter();

    void post(const Notification& notification);
    void post(const QString& name, std::any object = {}, QVariantMap userInfo = {});

    // Observes `name`; the observation ends when the token is cancelled or destroyed.
    rx::AnyCancellable addObserver(const QString& name, std::function<void(const Notification&)> callback);
    // Each notification posted under `name` while subscribed. Include
    // "platform/reactive/AnyPublisher.h" to use it.
    rx::AnyPublisher<Notification, rx::Never> publisher(const QString& name);

private:
    struct Observer {
        QString name;
        std::function<void(const Notification&)> callback;
        bool active = true;
    };
    struct State;
    static rx::AnyCancellable addObserver(const std::shared_ptr<State>& state, const QString& name,
                                          std::function<void(const Notification&)> callback);
    std::shared_ptr<State> m_state;
};

} // namespace orvel
