/*
 * Maps keyboard notifications to rectangles, moves them onto the scheduler and assigns them to one
 * published property, which show and hide share.
 */
#include "KeyboardObserver.h"

#include "KeyboardNotifications.h"
#include "app/common/DebugLog.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Scheduler.h"

namespace orvel::kit {

namespace {

// The end frame a show notification carries, or the zero rectangle when it carries none.
QRectF endFrame(const Notification& notification) {
    const QVariant frame = notification.userInfo.value(KeyboardNotification::frameEndUserInfoKey);
    // A missing key gives an invalid QVariant, which fails this type check and so becomes the zero
    // rectangle.
    return frame.typeId() == QMetaType::QRectF ? frame.toRectF() : QRectF();
}

QRectF zeroRect(const Notification&) {
    return {};
}

} // namespace

KeyboardObserver::KeyboardObserver(bool onWillShow, NotificationCenter& center, rx::Scheduler& scheduler,
                                   QObject* parent)
    : QObject(parent)
    , keyboardRect(UNKNOWN_RECT, [this] { Q_EMIT keyboardRectChanged(); }) {
    // m_cancellables is declared after keyboardRect and so destroyed before it, releasing the
    // subscriptions while their target still exists.
    center.publisher(onWillShow ? KeyboardNotification::willShow : KeyboardNotification::didShow)
        .map(endFrame)
        .receiveOn(scheduler)
        .assign(keyboardRect)
        .store(m_cancellables);
    // onWillShow chooses only the show notification; both hides are followed either way, so the
    // rectangle is already zero from willHide on.
    for (const QLatin1String hide : {KeyboardNotification::willHide, KeyboardNotification::didHide})
        center.publisher(hide).map(zeroRect).receiveOn(scheduler).assign(keyboardRect).store(m_cancellables);
}

KeyboardObserver::~KeyboardObserver() {
    print(QStringLiteral("deinit KeyboardObserver"));
}

} // namespace orvel::kit
