#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orvel {

// The drag state of a journey card (JourneyExpandableCardView), which rests at one of three top
// paddings: full screen, normal or minimised (where every new card starts). The trip details card
// uses all three; the guidance trip card gives normal and minimised one padding, so it has two.
//
// - While dragging, the card follows the finger only from full screen (once dragged down further
//   than the extra height above the card) and from minimised (dragged up); never from normal.
//   Following puts the padding the extra height above the finger.
// - At the release the first rule that applies picks the position: above the full-screen padding
//   goes full screen, below the minimised one goes minimised, a drag of at most 150 points springs
//   back, and a longer one moves by the distance (from normal: by its direction).
// - Every settle reports whether the card is now full screen (updateView), even when unchanged.
// Main thread.
class JourneyCardGesture : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double topPaddingForNormal MEMBER m_normal NOTIFY normalChanged)
    Q_PROPERTY(double topPaddingForMinimized MEMBER m_minimized NOTIFY minimizedChanged)
    Q_PROPERTY(double topPaddingForFullScreen MEMBER m_fullScreen NOTIFY fullScreenChanged)
    Q_PROPERTY(double topExtraAppendingViewHeight MEMBER m_extra NOTIFY extraChanged)
    Q_PROPERTY(double screenHeight MEMBER m_screenHeight NOTIFY screenHeightChanged)
    Q_PROPERTY(double padding READ padding NOTIFY paddingChanged)
    Q_PROPERTY(Mode viewMode READ viewMode NOTIFY paddingChanged)
    // Whether the last padding change should be animated (settles are, following the finger isn't).
    Q_PROPERTY(bool animates READ animates NOTIFY paddingChanged)

public:
    enum class Mode { FullScreen, Normal, Minimized };
    Q_ENUM(Mode)

    static constexpr double threshold = 150;

    explicit JourneyCardGesture(QObject* parent = nullptr);

    double padding() const { return m_padding; }
    Mode viewMode() const { return m_mode; }
    bool animates() const { return m_animates; }

    // Starts minimised at the current minimised padding.
    Q_INVOKABLE void start();
    Q_INVOKABLE void setViewPosition(orvel::JourneyCardGesture::Mode mode);
    // dy: distance travelled so far (down positive); y: the finger in the card's area, measured
    // from the area's top like the padding.
    Q_INVOKABLE void dragChanged(double dy, double y);
    Q_INVOKABLE void dragEnded(double dy, double y);
    // The show-map command: true minimises, false goes full screen.
    Q_INVOKABLE void showMap(bool show);
    // Whether a drag that starts on the card's list scrolls the list rather than moving the card:
    // only at full screen, and only while the list can move the way the finger goes (dy, down
    // positive: a drag up while the list has more below, a drag down while it is scrolled).
    Q_INVOKABLE bool listTakesDrag(double dy, double contentY, double lastContentY) const;

    // The position the release rules pick.
    static Mode releasePosition(Mode current, double padding, double y, double dy, double fullScreen,
                                double normal, double minimized);

Q_SIGNALS:
    void normalChanged();
    void minimizedChanged();
    void fullScreenChanged();
    void extraChanged();
    void screenHeightChanged();
    void paddingChanged();
    void updateView(bool isFullScreen);

private:
    double m_normal = 0;
    double m_minimized = 0;
    double m_fullScreen = 0;
    double m_extra = 0;
    double m_screenHeight = 0;
    double m_padding = 0;
    Mode m_mode = Mode::Minimized;
    bool m_animates = false;
};

} // namespace orvel
