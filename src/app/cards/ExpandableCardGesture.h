#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orvel {

// The drag state of an expandable detail card: the card rests `initialTopPadding` below the top
// of the screen, can be pulled up to just under the filter bar and back, or swiped down to close.
// The view reports the vertical translation of a drag (positive downwards) while it moves and
// when it is let go; this object decides where the card goes. One instance per shown card: a card
// shown again starts at rest.
class ExpandableCardGesture : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double initialTopPadding READ initialTopPadding WRITE setInitialTopPadding NOTIFY
                   initialTopPaddingChanged)
    Q_PROPERTY(bool canDismissWithGesture MEMBER m_canDismissWithGesture NOTIFY canDismissWithGestureChanged)
    Q_PROPERTY(double expandedTopPadding READ expandedTopPadding CONSTANT)
    Q_PROPERTY(double topPadding READ topPadding NOTIFY geometryChanged)
    Q_PROPERTY(double yOffset READ yOffset NOTIFY geometryChanged)
    Q_PROPERTY(double startingTopPadding READ startingTopPadding NOTIFY geometryChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY geometryChanged)
    Q_PROPERTY(Direction direction READ direction NOTIFY geometryChanged)

public:
    enum class Direction { Up, Down };
    Q_ENUM(Direction)
    enum class Release { Settled, Closed };
    Q_ENUM(Release)

    explicit ExpandableCardGesture(QObject* parent = nullptr);

    double initialTopPadding() const { return m_initialTopPadding; }
    // A new resting padding (the window was resized, another card changed the free space): a card
    // at rest moves with it; an expanded or dragged card keeps its place.
    void setInitialTopPadding(double padding);
    bool canDismissWithGesture() const { return m_canDismissWithGesture; }
    double expandedTopPadding() const;
    double topPadding() const { return m_topPadding; }
    double yOffset() const { return m_yOffset; }
    double startingTopPadding() const { return m_startingTopPadding; }
    bool dragging() const { return m_dragging; }
    Direction direction() const { return m_direction; }

    // The drag moved; `translation` is measured from where it began.
    Q_INVOKABLE void dragChanged(double translation);
    // The drag was let go. A closing swipe emits closeRequested() and leaves the geometry as it
    // is (the owner removes the card); any other release settles at rest or expanded.
    Q_INVOKABLE orvel::ExpandableCardGesture::Release dragEnded(double translation);

Q_SIGNALS:
    void initialTopPaddingChanged();
    void canDismissWithGestureChanged();
    void geometryChanged();
    // A closing swipe: the owner runs its close action, then clears the card's flag.
    void closeRequested();

private:
    double m_initialTopPadding = 0;
    bool m_canDismissWithGesture = true;
    double m_lastTransitionHeight = 0;
    double m_startingTopPadding = 0;
    double m_topPadding = 0;
    double m_yOffset = 0;
    Direction m_direction = Direction::Up;
    bool m_dragging = false;
};

} // namespace orvel
