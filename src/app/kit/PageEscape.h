#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

namespace orvel::kit {

// Takes Escape from an item that keeps every key it is given (the web page). While the keyboard
// is inside `target`, an Escape pressed in its window goes no further and `escapePressed` is sent
// instead. The window sees a key before any item does, so this works whatever the item does with
// its keys, and a key outside `target` passes untouched.
class PageEscape : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)

public:
    explicit PageEscape(QObject* parent = nullptr);
    ~PageEscape() override;

    QQuickItem* target() const { return m_target; }
    void setTarget(QQuickItem* target);

signals:
    void targetChanged();
    void escapePressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow(QQuickWindow* window);
    bool keyboardInsideTarget() const;

    QPointer<QQuickItem> m_target;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowChanged;
};

} // namespace orvel::kit
