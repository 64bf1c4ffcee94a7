#include "KeyboardObserver.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QMetaObject>

namespace orvel::kit {

KeyboardObserver::KeyboardObserver(QObject* parent) : KeyboardObserver(false, parent) {}

KeyboardObserver::KeyboardObserver(bool onWillShow, QObject* parent) : QObject(parent), m_onWillShow(onWillShow) {
    if (QInputMethod* im = QGuiApplication::inputMethod())
        connect(im, &QInputMethod::visibleChanged, this, &KeyboardObserver::inputMethodVisibilityChanged);
}

KeyboardObserver::~KeyboardObserver() = default;

void KeyboardObserver::setOnWillShow(bool value) {
    if (value == m_onWillShow)
        return;
    m_onWillShow = value;
    emit onWillShowChanged();
}

// The input method reports one visibility change where a phone sends a will- and a did-
// notification; both are raised here so consumers see the same sequence.
void KeyboardObserver::inputMethodVisibilityChanged() {
    QInputMethod* im = QGuiApplication::inputMethod();
    if (!im)
        return;
    if (im->isVisible()) {
        const QRectF frame = im->keyboardRectangle();
        keyboardWillShow(frame);
        keyboardDidShow(frame);
    } else {
        keyboardWillHide();
        keyboardDidHide();
    }
}

void KeyboardObserver::keyboardWillShow(const QRectF& endFrame) {
    if (m_onWillShow)
        report(endFrame.isValid() ? endFrame : QRectF());
}

void KeyboardObserver::keyboardDidShow(const QRectF& endFrame) {
    if (!m_onWillShow)
        report(endFrame.isValid() ? endFrame : QRectF());
}

void KeyboardObserver::keyboardWillHide() {
    report(QRectF());
}

void KeyboardObserver::keyboardDidHide() {
    report(QRectF());
}

void KeyboardObserver::report(QRectF rect) {
    QMetaObject::invokeMethod(
        this,
        [this, rect] {
            m_rect = rect;
            emit keyboardRectChanged();
        },
        Qt::QueuedConnection);
}

} // namespace orvel::kit
