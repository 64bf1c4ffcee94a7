#pragma once

#include <QLatin1String>
#include <QObject>
#include <QRectF>

namespace orvel {
class NotificationCenter;
}

namespace orvel::kit {

// The four notifications of the on-screen keyboard, posted on a NotificationCenter. The show
// notifications carry the keyboard's frame at the end of its move under `frameEndUserInfoKey`
// (a QRectF in the coordinates of the window being typed into, cut to that window: the part of
// the keyboard over it) when the platform knows it.
namespace KeyboardNotification {
inline constexpr QLatin1String willShow{"KeyboardWillShowNotification"};
inline constexpr QLatin1String didShow{"KeyboardDidShowNotification"};
inline constexpr QLatin1String willHide{"KeyboardWillHideNotification"};
inline constexpr QLatin1String didHide{"KeyboardDidHideNotification"};
inline constexpr QLatin1String frameEndUserInfoKey{"KeyboardFrameEndUserInfoKey"};
} // namespace KeyboardNotification

// Takes the on-screen keyboard's window off the window system while the application lives; called
// as the application ends, before the application object goes. Qt's keyboard deletes its window
// with the platform integration, after the application object and its window-system connection:
// a window still on the screen would then be taken down over the closed connection (a crash), and
// one that had set a cursor would make a cursor again without an application (an abort).
void takeDownKeyboardWindows();

// The part of the on-screen keyboard over a window, in the window's coordinates, from the
// keyboard's, the window's and the screen's frames on the screen: empty where it covers nothing of
// the window. The keyboard spans the screen's foot, which on a screen larger than the window
// reaches beyond the window's edges; a window hanging below the screen's foot is covered down to
// its bottom by a keyboard along the foot.
QRectF keyboardOverWindow(QRectF keyboard, const QRectF& window, const QRectF& screen);

// Posts the keyboard notifications from the platform's input method (QInputMethod). Where no
// on-screen keyboard exists (a desktop without one) the input method never shows and nothing is
// posted.
//
// The input method reports a visibility, an animating flag and a frame, each with a change
// signal, in no fixed order. They map to the notifications so:
// - "will show": the keyboard is visible and its frame is known (the frame it moves to), or it
//   is visible and stands still without a frame (then the notification has none). A new frame
//   while it shows (the keyboard resized or the window moved) is a new "will show".
// - "did show": after "will show", once the keyboard has stopped animating.
// - "will hide": the keyboard is no longer visible; "did hide" once it has stopped animating.
// Each "will" comes before its "did"; a hide is always told in full, also when a new show
// interrupts it.
class KeyboardNotifications : public QObject {
    Q_OBJECT

public:
    // Follows QGuiApplication::inputMethod() and posts on `center`.
    explicit KeyboardNotifications(NotificationCenter& center, QObject* parent = nullptr);
    ~KeyboardNotifications() override;

    // One reading of the input method: its visibility, whether it animates, and its frame in the
    // window's coordinates (empty when unknown).
    void inputMethodChanged(bool visible, bool animating, const QRectF& frame);

private:
    enum class Phase { Hidden, Showing, Shown, Hiding };

    void readInputMethod();
    void post(QLatin1String name, const QRectF* frame = nullptr);

    NotificationCenter& m_center;
    Phase m_phase = Phase::Hidden;
    QRectF m_frame;
};

} // namespace orvel::kit
