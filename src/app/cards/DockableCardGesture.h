#pragma once

#include <QObject>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace orvel {

// The drag state of the three-position dockable card (the home card): minimized (top padding
// `initialTopPadding`), middle (`dockedHeight` of card body and the extra region above it showing
// from the bottom of the screen) and full screen. The view reports the vertical translation of a
// drag (positive downwards); at the release this object picks the position and reports it through
// positionChosen(). The owner can also collapse the card or move it to any padding.
//
// Paddings are derived from the screen height when the object is complete; a resized screen
// moves a card resting in a named position to that position's new padding at once.
class DockableCardGesture : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(double screenHeight READ screenHeight WRITE setScreenHeight NOTIFY metricsChanged)
    Q_PROPERTY(
        double initialTopPadding READ initialTopPadding WRITE setInitialTopPadding NOTIFY metricsChanged)
    Q_PROPERTY(double dockedHeight READ dockedHeight WRITE setDockedHeight NOTIFY metricsChanged)
    Q_PROPERTY(double topExtraAppendingViewHeight READ topExtraAppendingViewHeight WRITE
                   setTopExtraAppendingViewHeight NOTIFY metricsChanged)
    Q_PROPERTY(bool hasMiddle READ hasMiddle WRITE setHasMiddle NOTIFY metricsChanged)
    Q_PROPERTY(bool shouldMinimize MEMBER m_shouldMinimize NOTIFY shouldMinimizeChanged)
    Q_PROPERTY(double middlePadding READ middlePadding NOTIFY metricsChanged)
    Q_PROPERTY(double fullscreenTopPosition READ fullscreenTopPosition NOTIFY metricsChanged)
    Q_PROPERTY(double topPadding READ topPadding NOTIFY geometryChanged)
    Q_PROPERTY(double startingTopPadding READ startingTopPadding NOTIFY geometryChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY geometryChanged)
    // Whether the card glides to its latest padding: a release or the owner's move does, a card
    // that follows the pointer or a new screen height (the window's first layout, a resize) does
    // not.
    Q_PROPERTY(bool glides READ glides NOTIFY geometryChanged)

public:
    enum class PositionMode { Minimize, Maximize, Middle };
    Q_ENUM(PositionMode)

    explicit DockableCardGesture(QObject* parent = nullptr);

    double screenHeight() const { return m_screenHeight; }
    void setScreenHeight(double value);
    double initialTopPadding() const { return m_initialTopPadding; }
    void setInitialTopPadding(double value);
    double dockedHeight() const { return m_dockedHeight; }
    void setDockedHeight(double value);
    double topExtraAppendingViewHeight() const { return m_topExtraHeight; }
    void setTopExtraAppendingViewHeight(double value);
    bool hasMiddle() const { return m_hasMiddle; }
    void setHasMiddle(bool value);

    // screen height - docked height - extra height.
    double middlePadding() const { return m_screenHeight - m_dockedHeight - m_topExtraHeight; }
    // 40 - extra height: the extra region runs up under the filter bar.
    double fullscreenTopPosition() const { return 40.0 - m_topExtraHeight; }
    double topPadding() const { return m_topPadding; }
    double startingTopPadding() const { return m_startingTopPadding; }
    bool dragging() const { return m_dragging; }
    bool glides() const { return m_glides; }

    // The drag moved; `translation` is measured from where it began. The card follows it between
    // full screen and minimized.
    Q_INVOKABLE void dragChanged(double translation);
    // The drag was let go: picks the position, reports it when it changed or is minimized again,
    // and settles there. Returns the reported position, or -1 when the card stays.
    Q_INVOKABLE int dragEnded(double translation);
    // The owner's two ways of moving the card; neither reports a position.
    Q_INVOKABLE void collapse();
    Q_INVOKABLE void refresh(double topPadding);

    // The decision at the end of a drag, as a pure function of the metrics: where the card goes
    // (nothing when it stays) and what it reports. Exposed for the view tests' tables.
    struct Decision {
        std::optional<double> padding;
        std::optional<PositionMode> report;
    };
    Decision decide(double translation) const;

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void metricsChanged();
    void shouldMinimizeChanged();
    void geometryChanged();
    void positionChosen(orvel::DockableCardGesture::PositionMode mode);

private:
    enum class Rest { Minimized, Middle, Full, Other };
    Rest restingAt() const;
    void changeMetrics(double& field, double value);
    void settle(double padding);

    double m_screenHeight = 0;
    double m_initialTopPadding = 0;
    double m_dockedHeight = 0;
    double m_topExtraHeight = 0;
    bool m_hasMiddle = true;
    bool m_shouldMinimize = false;
    bool m_complete = false;
    bool m_dragging = false;
    bool m_glides = false;
    double m_startingTopPadding = 0;
    double m_topPadding = 0;
};

} // namespace orvel
