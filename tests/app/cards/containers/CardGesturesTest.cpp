// The drag rules of the expandable detail card and the three-position dockable card, with the
// worked geometry of an 844-point screen, and the layout rules of the map screen.
#include "cards/CardGeometry.h"
#include "cards/DockableCardGesture.h"
#include "cards/ExpandableCardGesture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace orvel {
namespace {

// A drag that passes through `path` (translations from where it began) and is let go at the last.
template <class Gesture>
auto drag(Gesture& gesture, const std::vector<double>& path) {
    // Each value is the whole distance from the start of the drag, not a step from the value
    // before; negative is upwards. The path must not be empty, because back() is read below.
    for (double t : path)
        gesture.dragChanged(t);
    // The dockable card returns an int and the expandable card a Release, hence the deduced return
    // type.
    return gesture.dragEnded(path.back());
}

// ---- Dockable card ---------------------------------------------------------------------------

// Screen 844, docked 367, extra 120, minimized at 483.
struct DockableCard {
    // Sets the geometry and the start mode before componentComplete, the call by which Qt Quick
    // tells an object that its properties are in place. Minimized starts at 483, anything else at
    // 357.
    explicit DockableCard(bool minimized = true, bool hasMiddle = true) {
        gesture.setScreenHeight(844);
        gesture.setDockedHeight(367);
        gesture.setTopExtraAppendingViewHeight(120);
        gesture.setInitialTopPadding(483);
        gesture.setHasMiddle(hasMiddle);
        // Set by name: if the property were renamed, Qt would accept this as a new dynamic
        // property and the gesture would keep its default.
        gesture.setProperty("shouldMinimize", minimized);
        gesture.classBegin();
        gesture.componentComplete();
    }
    DockableCardGesture gesture;
};

TEST(DockableCardGesture, WorkedGeometry) {
    DockableCard card(false);
    // The screen less the docked height and the extra view: 844 - 367 - 120 = 357.
    EXPECT_DOUBLE_EQ(card.gesture.middlePadding(), 357);
    EXPECT_DOUBLE_EQ(card.gesture.fullscreenTopPosition(), -80);
    EXPECT_DOUBLE_EQ(card.gesture.topPadding(), 357); // not minimized: starts in the middle
    EXPECT_DOUBLE_EQ(DockableCard(true).gesture.topPadding(), 483);
    EXPECT_DOUBLE_EQ(DockableCard(false, false).gesture.topPadding(), 357); // middle start even without one
}

// One drag on a dockable card and where it must end. The name becomes part of the test's name, so
// it has to be unique and made of letters and digits.
struct DockCase {
    const char* name;
    bool startMinimized;
    double startPadding; // where the drag begins (set with refresh when not a start position)
    bool hasMiddle;
    std::vector<double> path;
    double settled;
    int reported; // PositionMode, or -1 for none
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DockCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const DockCase& c, std::ostream* os) {
    *os << c.name;
}

class DockableCardReleases : public testing::TestWithParam<DockCase> {};

TEST_P(DockableCardReleases, SettleAndReport) {
    const DockCase& c = GetParam();
    DockableCard card(c.startMinimized, c.hasMiddle);
    // A start at full screen or at a padding of the owner's is not one the constructor can give.
    // For -80 the card begins at 357 and is then moved.
    if (card.gesture.topPadding() != c.startPadding)
        card.gesture.refresh(c.startPadding);
    // Created after the refresh, so it counts signals from the drag alone.
    QSignalSpy reports(&card.gesture, &DockableCardGesture::positionChosen);

    const int reported = drag(card.gesture, c.path);

    EXPECT_EQ(reported, c.reported);
    // The return value and the signal must agree: -1 goes with no signal, a mode with exactly one.
    EXPECT_EQ(reports.size(), c.reported < 0 ? 0 : 1);
    EXPECT_DOUBLE_EQ(card.gesture.topPadding(), c.settled);
    // The base of the next drag has to move along with the card, or that drag would start from the
    // old place.
    EXPECT_DOUBLE_EQ(card.gesture.startingTopPadding(), c.settled);
}

constexpr int kMin = static_cast<int>(DockableCardGesture::PositionMode::Minimize);
constexpr int kMax = static_cast<int>(DockableCardGesture::PositionMode::Maximize);
constexpr int kMid = static_cast<int>(DockableCardGesture::PositionMode::Middle);

// From minimized, an upward drag of up to the docked height (367) goes to the middle and one of
// 400 to full screen. From the middle, or without a middle, the drag must exceed 150: 150 stays
// and 151 moves. From full screen, 200 down reaches the middle and 358, past the middle padding of
// 357, goes to minimized. A minimized card dropped back where it was still reports Minimize, while
// the other cards that stay report nothing.
INSTANTIATE_TEST_SUITE_P(
    WorkedNumbers, DockableCardReleases,
    testing::Values(DockCase{"MinimizedUp100GoesMiddle", true, 483, true, {-30, -100}, 357, kMid},
                    DockCase{"MinimizedUp400GoesFull", true, 483, true, {-200, -400}, -80, kMax},
                    DockCase{"MinimizedUpExactlyDockedHeightGoesMiddle", true, 483, true, {-367}, 357, kMid},
                    DockCase{"MinimizedDownStaysAndReportsMinimize", true, 483, true, {40, 120}, 483, kMin},
                    DockCase{"MinimizedUpAndBackReportsMinimize", true, 483, true, {-80, 0}, 483, kMin},
                    DockCase{"NoMiddleMinimizedUp150Stays", true, 483, false, {-150}, 483, -1},
                    DockCase{"NoMiddleMinimizedUp151GoesFull", true, 483, false, {-151}, -80, kMax},
                    DockCase{"MiddleExactly150Stays", false, 357, true, {150}, 357, -1},
                    DockCase{"MiddleDown151GoesMinimized", false, 357, true, {151}, 483, kMin},
                    DockCase{"MiddleUp151GoesFull", false, 357, true, {-151}, -80, kMax},
                    DockCase{"FullDownBeyondMiddlePaddingGoesMinimized", false, -80, true, {358}, 483, kMin},
                    DockCase{"FullDown200GoesMiddle", false, -80, true, {200}, 357, kMid},
                    DockCase{"FullDown150Stays", false, -80, true, {150}, -80, -1},
                    DockCase{"NoMiddleFullDown151GoesMinimized", false, -80, false, {151}, 483, kMin},
                    // An upward drag from full screen keeps the card at full screen.
                    DockCase{"FullUp200StaysFull", false, -80, true, {-200}, -80, -1},
                    DockCase{"NoMiddleFullUp300StaysFull", false, -80, false, {-300}, -80, -1},
                    // A padding the owner set is judged like full screen.
                    DockCase{"RefreshedPaddingDown200GoesMiddle", false, 100, true, {200}, 357, kMid},
                    DockCase{"RefreshedPaddingUp200Stays", false, 100, true, {-200}, 100, -1}),
    [](const testing::TestParamInfo<DockCase>& info) { return std::string(info.param.name); });

TEST(DockableCardGesture, FollowsTheDragBetweenFullScreenAndMinimized) {
    DockableCard card(false);
    // From 357 the drag asks for -643 and is held at full screen, -80; the next asks for 1357 and
    // is held at 483.
    card.gesture.dragChanged(-1000);
    EXPECT_DOUBLE_EQ(card.gesture.topPadding(), -80);
    card.gesture.dragChanged(1000);
    EXPECT_DOUBLE_EQ(card.gesture.topPadding(), 483);
    // Measured from the start of the drag and not from the last position: 357 - 57 = 300.
    card.gesture.dragChanged(-57);
    EXPECT_DOUBLE_EQ(card.gesture.topPadding(), 300);
    // No release has been sent, so the drag is still under way.
    EXPECT_TRUE(card.gesture.dragging());
}

TEST(DockableCardGesture, OwnerMovesWithoutReports) {
    DockableCard card(false);
    // In place before both moves, so a signal from either of them would be counted.
    QSignalSpy reports(&card.gesture, &DockableCardGesture::positionChosen);
    card.gesture.refresh(200);
    EXPECT_DOUBLE_EQ(card.gesture.topPadding(), 200);
    card.gesture.collapse();
    EXPECT_DOUBLE_EQ(card.gesture.topPadding(), 483);
    EXPECT_EQ(reports.size(), 0);
}

TEST(DockableCardGesture, ResizedScreenKeepsTheNamedPosition) {
    DockableCard card(false);
    card.gesture.setScreenHeight(800); // the window got shorter while the card sat in the middle
    // The middle is worked out again for the new height: 800 - 367 - 120 = 313.
    EXPECT_DOUBLE_EQ(card.gesture.topPadding(), 313);
    card.gesture.refresh(100); // a padding of the owner's is left alone
    card.gesture.setScreenHeight(900);
    EXPECT_DOUBLE_EQ(card.gesture.topPadding(), 100);
}

// ---- Expandable card -------------------------------------------------------------------------

struct ExpandableCard {
    // The default is the rest position of the map screen's card, 30 percent of 844.
    explicit ExpandableCard(double rest = 253.2) { gesture.setInitialTopPadding(rest); }
    ExpandableCardGesture gesture;
};

// One drag on an expandable card resting at 400. In the rows that close, settled is 0 and is not
// compared.
struct ExpandCase {
    const char* name;
    bool startExpanded;
    std::vector<double> path;
    bool closes;
    double settled; // when not closed
};

void PrintTo(const ExpandCase& c, std::ostream* os) {
    *os << c.name;
}

class ExpandableCardReleases : public testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandableCardReleases, SettleOrClose) {
    const ExpandCase& c = GetParam();
    ExpandableCard card(400);
    // The expanded state is reached by a real drag: 200 up from rest settles at 60.
    if (c.startExpanded)
        drag(card.gesture, {-100, -200});
    // Ends the test if the setup drag missed its position, because the expected numbers assume it.
    ASSERT_DOUBLE_EQ(card.gesture.topPadding(), c.startExpanded ? 60 : 400);
    // Created after the setup drag, so only the drag under test can add to the count.
    QSignalSpy closes(&card.gesture, &ExpandableCardGesture::closeRequested);

    const auto release = drag(card.gesture, c.path);

    EXPECT_EQ(release == ExpandableCardGesture::Release::Closed, c.closes);
    EXPECT_EQ(closes.size(), c.closes ? 1 : 0);
    if (!c.closes) {
        EXPECT_DOUBLE_EQ(card.gesture.topPadding(), c.settled);
        EXPECT_DOUBLE_EQ(card.gesture.yOffset(), 0);
    }
}

// Both the distance and the last movement decide. From rest, 200 up expands, yet {-210, -200} ends
// with a move down and returns to rest; 160 down closes, 150 does not, and {310, 300} ends with a
// move up and stays open. From 60 the rest position is 340 away, so a drag of 400 is 60 beyond it
// and closes, while 390 is 50 beyond and returns to rest.
INSTANTIATE_TEST_SUITE_P(
    Releases, ExpandableCardReleases,
    testing::Values(ExpandCase{"RestUp200Expands", false, {-100, -200}, false, 60},
                    ExpandCase{"RestUp200EndingDownReturnsToRest", false, {-210, -200}, false, 400},
                    ExpandCase{"RestDown160Closes", false, {80, 160}, true, 0},
                    ExpandCase{"RestDownExactly150NeverCloses", false, {80, 150}, false, 400},
                    ExpandCase{"RestDown300EndingUpDoesNotClose", false, {310, 300}, false, 400},
                    ExpandCase{"ExpandedDown100StaysExpanded", true, {50, 100}, false, 60},
                    ExpandCase{"ExpandedDown200ReturnsToRest", true, {100, 200}, false, 400},
                    // From expanded the offset below rest is what is beyond rest (340 to reach it).
                    ExpandCase{"ExpandedDownPastRestBy60Closes", true, {200, 400}, true, 0},
                    ExpandCase{"ExpandedDownPastRestBy50DoesNotClose", true, {200, 390}, false, 400}),
    [](const testing::TestParamInfo<ExpandCase>& info) { return std::string(info.param.name); });

TEST(ExpandableCardGesture, DragFollowsTheFingerWithinTheScreen) {
    ExpandableCard card(400);
    // 400 - 500 would be -100; the padding stops at 0 and nothing spills into the offset.
    card.gesture.dragChanged(-500); // above the top of the screen
    EXPECT_DOUBLE_EQ(card.gesture.topPadding(), 0);
    EXPECT_DOUBLE_EQ(card.gesture.yOffset(), 0);
    // Above rest the padding carries the movement, below rest the offset does, so the padding
    // stays at 400.
    card.gesture.dragChanged(70); // below rest: the card is pulled down by the offset
    EXPECT_DOUBLE_EQ(card.gesture.topPadding(), 400);
    EXPECT_DOUBLE_EQ(card.gesture.yOffset(), 70);
    EXPECT_EQ(card.gesture.direction(), ExpandableCardGesture::Direction::Down);
    card.gesture.dragChanged(70); // no movement counts as up
    EXPECT_EQ(card.gesture.direction(), ExpandableCardGesture::Direction::Up);
}

TEST(ExpandableCardGesture, WithoutDismissalAClosingSwipeReturnsToRest) {
    ExpandableCard card(400);
    card.gesture.setProperty("canDismissWithGesture", false);
    QSignalSpy closes(&card.gesture, &ExpandableCardGesture::closeRequested);
    // The same drag would close a dismissible card: it is over 150 and ends moving down.
    EXPECT_EQ(drag(card.gesture, {80, 200}), ExpandableCardGesture::Release::Settled);
    EXPECT_EQ(closes.size(), 0);
    EXPECT_DOUBLE_EQ(card.gesture.topPadding(), 400);
    EXPECT_DOUBLE_EQ(card.gesture.yOffset(), 0);
}

TEST(ExpandableCardGesture, NewRestMovesOnlyACardAtRest) {
    ExpandableCard card(400);
    // The card is at rest, so it follows the new rest position at once.
    card.gesture.setInitialTopPadding(300);
    EXPECT_DOUBLE_EQ(card.gesture.topPadding(), 300);
    // Expands from the new rest of 300; the expanded position is 60 here as well.
    drag(card.gesture, {-100, -200});
    card.gesture.setInitialTopPadding(350);
    EXPECT_DOUBLE_EQ(card.gesture.topPadding(), 60); // expanded stays expanded
}

// ---- Map screen layout rules -----------------------------------------------------------------

TEST(CardGeometry, AvailableTopSpaceOnAn844PointScreen) {
    using CardGeometry::availableTopSpace;
    EXPECT_DOUBLE_EQ(availableTopSpace(844, true, true, 160), 844 * 0.3); // 253.2
    // Three quarters of the screen: 844 * 0.75 = 633.
    EXPECT_DOUBLE_EQ(availableTopSpace(844, false, true, 160), 633);
    EXPECT_DOUBLE_EQ(availableTopSpace(844, false, false, 160), 594);
    EXPECT_DOUBLE_EQ(availableTopSpace(844, false, false, 230), 564);
}

TEST(CardGeometry, CardColumn) {
    using namespace CardGeometry;
    EXPECT_DOUBLE_EQ(cardColumnWidth(430), 430);
    // 600 is the last width the column fills completely; from 601 on it is fixed at 480, so it
    // gets narrower as the window passes that point.
    EXPECT_DOUBLE_EQ(cardColumnWidth(600), 600);
    EXPECT_DOUBLE_EQ(cardColumnWidth(601), 480);
    EXPECT_DOUBLE_EQ(cardColumnWidth(1280), 480);
    // A negative width gives 0 instead of a negative column.
    EXPECT_DOUBLE_EQ(cardColumnWidth(-5), 0);
}

} // namespace
} // namespace orvel
