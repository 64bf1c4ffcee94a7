#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace orvel::kit {

// Publishes the on-screen keyboard's frame so cards and sheets can make room for it.
// `keyboardRect` is `unknownRect` (-1, -1, -1, -1) until the first report, the keyboard's end
// frame after it shows, and the zero rectangle after it hides (reported twice: will-hide and
// did-hide). Reports come from the platform's input method; a desktop has no on-screen keyboard,
// so there the observer never reports one. Reports are delivered on a later turn of the event loop.
class KeyboardObserver : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QRectF keyboardRect READ keyboardRect NOTIFY keyboardRectChanged)
    Q_PROPERTY(bool onWillShow READ onWillShow WRITE setOnWillShow NOTIFY onWillShowChanged)
    Q_PROPERTY(QRectF unknownRect READ unknownRect CONSTANT)

public:
    explicit KeyboardObserver(QObject* parent = nullptr);
    KeyboardObserver(bool onWillShow, QObject* parent);
    ~KeyboardObserver() override;

    static QRectF unknownRect() { return {-1, -1, -1, -1}; }

    QRectF keyboardRect() const { return m_rect; }
    bool onWillShow() const { return m_onWillShow; }
    void setOnWillShow(bool value);

    // The four keyboard notifications. A show without an end frame reports the zero rectangle.
    void keyboardWillShow(const QRectF& endFrame);
    void keyboardDidShow(const QRectF& endFrame);
    void keyboardWillHide();
    void keyboardDidHide();

signals:
    void keyboardRectChanged(); // also on a report of the same rectangle, as every report counts
    void onWillShowChanged();

private:
    void report(QRectF rect);
    void inputMethodVisibilityChanged();

    QRectF m_rect = unknownRect();
    bool m_onWillShow = false;
};

} // namespace orvel::kit
