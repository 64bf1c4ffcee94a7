/*
 * Keeps one observable flag and one event subject for QML and C++ to share. A write from either
 * side lands in the same published value, and its notify callback raises the Qt signal that makes
 * QML bindings read the flag again.
 */
#pragma once

#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orvel {

// The guidance screen's own presentation state: whether the arrival sheet shows, and the event
// that asks for it.
class TurnByTurnNavigationViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the card coordinator")
    Q_PROPERTY(bool showArrivedViewPresented READ showArrivedViewPresentedValue WRITE
                   setShowArrivedViewPresented NOTIFY showArrivedViewPresentedChanged)

public:
    explicit TurnByTurnNavigationViewState(QObject* parent = nullptr)
        : QObject(parent) {
        // Without this hook a C++ assignment to the public field would change the value with no
        // signal to QML.
        showArrivedViewPresented.setNotify([this] { Q_EMIT showArrivedViewPresentedChanged(); });
    }

    rx::Published<bool> showArrivedViewPresented{false};
    const rx::PassthroughSubject<bool> showArrivedView;

    bool showArrivedViewPresentedValue() const { return showArrivedViewPresented.get(); }
    void setShowArrivedViewPresented(bool value) { showArrivedViewPresented = value; }

Q_SIGNALS:
    void showArrivedViewPresentedChanged();
};

} // namespace orvel
