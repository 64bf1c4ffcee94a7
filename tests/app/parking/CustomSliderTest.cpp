// The stepped slider: thumb placement at the first layout, drags that follow the pointer while
// the value moves in steps (halves away from zero), and outside changes of the value.
#include "app/parking/CustomSliderState.h"

#include <gtest/gtest.h>

#include <QVariant>

using namespace orvel;

namespace {

// The entry-height slider: 0.9 to 10.0 in steps of 0.1, a 24-point thumb on a 300-point track.
struct HeightSlider {
    explicit HeightSlider(double value = 0) {
        state.setProperty("lower", 0.9);
        state.setProperty("upper", 10.0);
        state.setProperty("step", 0.1);
        state.setProperty("thumbWidth", 24.0);
        state.setValue(value);
        state.measureTrack(300);
    }
    // A drag from the thumb's place by `t` points.
    void drag(double t) {
        state.dragChanged(0);
        state.dragChanged(t);
    }
    CustomSliderState state;
};

} // namespace

TEST(CustomSlider, DragOffsetsGiveSteppedValues) {
    struct Case {
        double offset;
        double value;
        double thumbAt;
    };
    // 138 points is 5.45, that is 54.5 steps, rounded away from zero to 55.
    for (const Case& c : {Case{138, 5.5, 138}, Case{100, 4.2, 100}, Case{0, 0.9, 0}, Case{276, 10.0, 276},
                          Case{400, 10.0, 276}, Case{-50, 0.9, 0}}) {
        SCOPED_TRACE(c.offset);
        HeightSlider slider;
        slider.drag(c.offset);
        EXPECT_DOUBLE_EQ(slider.state.xOffset(), c.thumbAt);
        EXPECT_NEAR(slider.state.value(), c.value, 1e-9);
    }
}

TEST(CustomSlider, ThumbFollowsTheWholeDrag) {
    HeightSlider slider;
    slider.drag(100);
    // A new drag from 100: 30 left, then 10 back right, ends at 80.
    slider.state.dragChanged(0);
    slider.state.dragChanged(-30);
    slider.state.dragChanged(-20);
    EXPECT_DOUBLE_EQ(slider.state.xOffset(), 80);
    EXPECT_NEAR(slider.state.value(), 0.9 + 9.1 * 80 / 276, 0.05);
}

TEST(CustomSlider, ThumbIsPlacedOnlyAtTheFirstLayout) {
    HeightSlider placed(5.45);
    EXPECT_NEAR(placed.state.xOffset(), 276 * (1 - (10.0 - 5.45) / 9.1), 1e-9);
    placed.state.measureTrack(400); // later sizes leave the thumb
    EXPECT_NEAR(placed.state.xOffset(), 276 * (1 - (10.0 - 5.45) / 9.1), 1e-9);

    // The filter's default height 0 lies below the lower bound: leading end, no fill.
    HeightSlider any(0);
    EXPECT_EQ(any.state.xOffset(), 0);
    EXPECT_EQ(any.state.fillWidth(), 0);
}

TEST(CustomSlider, OnlyZeroFromOutsideMovesTheThumb) {
    HeightSlider slider;
    slider.drag(138);
    slider.state.setValue(5.0);
    EXPECT_DOUBLE_EQ(slider.state.xOffset(), 138);
    slider.state.setValue(0);
    EXPECT_DOUBLE_EQ(slider.state.xOffset(), 0);
}

TEST(CustomSlider, KeysStepWithinTheBounds) {
    HeightSlider slider;
    int moves = 0;
    QObject::connect(&slider.state, &CustomSliderState::moved, [&](double) { ++moves; });
    slider.state.stepBy(1); // from "any" to the first height
    EXPECT_NEAR(slider.state.value(), 0.9, 1e-9);
    slider.state.stepBy(16);
    EXPECT_NEAR(slider.state.value(), 2.5, 1e-9);
    EXPECT_GT(slider.state.xOffset(), 0);
    slider.state.stepBy(-100);
    EXPECT_NEAR(slider.state.value(), 0.9, 1e-9);
    slider.state.stepBy(1000);
    EXPECT_NEAR(slider.state.value(), 10.0, 1e-9);
    EXPECT_DOUBLE_EQ(slider.state.xOffset(), 276);
    EXPECT_EQ(moves, 4);
}

TEST(CustomSlider, TrackNarrowerThanTheThumbIgnoresDrags) {
    CustomSliderState state;
    state.setProperty("lower", 0.9);
    state.setProperty("upper", 10.0);
    state.setProperty("thumbWidth", 24.0);
    state.measureTrack(20);
    state.dragChanged(0);
    state.dragChanged(10);
    EXPECT_EQ(state.xOffset(), 0);
    EXPECT_EQ(state.value(), 0);
}

TEST(CustomSlider, EditingIsReportedFromDragStartToRelease) {
    HeightSlider slider;
    std::vector<bool> told;
    QObject::connect(&slider.state, &CustomSliderState::editingChanged,
                     [&](bool editing) { told.push_back(editing); });
    slider.state.dragChanged(0);
    EXPECT_EQ(told, std::vector<bool>{true});
    slider.state.dragChanged(40);
    slider.state.dragChanged(60);
    EXPECT_EQ(told, std::vector<bool>{true}) << "moving on is not a new start";
    slider.state.dragEnded();
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    // Released where it was let go, not moved to the stepped value.
    EXPECT_DOUBLE_EQ(slider.state.xOffset(), 60);
}
