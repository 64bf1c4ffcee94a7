#pragma once

#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/Published.h"

#include <QObject>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace orvel {
class NotificationCenter;
namespace rx {
class Scheduler;
}
} // namespace orvel

namespace orvel::kit {

// The keyboard frame before any keyboard notification: nothing is known yet. Views that make room
// for the keyboard ignore it.
inline constexpr QRectF UNKNOWN_RECT{-1, -1, -1, -1};

// Publishes the on-screen keyboard's frame so cards and sheets can make room for it:
// `keyboardRect` is UNKNOWN_RECT until the first notification, the keyboard's end frame on each
// show (the zero rectangle when the show names none), and the zero rectangle on each hide, once
// for "will hide" and once more for "did hide". With `onWillShow` the frame comes as the keyboard
// starts to show, else once it has shown. Every value is assigned on a later turn of the
// scheduler, never inline. The observer animates nothing: its users animate their own moves.
class KeyboardObserver : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the root container")
    Q_PROPERTY(QRectF keyboardRect READ keyboardRectValue NOTIFY keyboardRectChanged)
    Q_PROPERTY(QRectF unknownRect READ unknownRect CONSTANT)

public:
    // Listens for the keyboard notifications on `center` and assigns on `scheduler`.
    KeyboardObserver(bool onWillShow, NotificationCenter& center, rx::Scheduler& scheduler,
                     QObject* parent = nullptr);
    ~KeyboardObserver() override;

    rx::Published<QRectF> keyboardRect;

    QRectF keyboardRectValue() const { return keyboardRect.get(); }
    static QRectF unknownRect() { return UNKNOWN_RECT; }

Q_SIGNALS:
    // Also for a value equal to the last: every notification is a new frame.
    void keyboardRectChanged();

private:
    rx::CancellableSet m_cancellables;
};

} // namespace orvel::kit
