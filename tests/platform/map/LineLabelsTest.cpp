#include "platform/map/LineLabels.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace orvel::map;

namespace {
// Ten glyphs of 10 px: a label 100 px long.
const std::vector<double> kTenGlyphs(10, 10.0);

double distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}
} // namespace

TEST(LineLabels, GlyphsFollowTheLineAndReadLeftToRight) {
    struct Case {
        const char* name;
        std::vector<QPointF> line;
        bool keepUpright;
        double angle;        // every glyph's
        QPointF firstToLast; // direction from the first glyph to the last, screen axes
    };
    const std::vector<Case> cases = {
        {"eastward", {{0, 50}, {200, 50}}, true, 0, {1, 0}},
        {"westward, kept upright", {{200, 50}, {0, 50}}, true, 0, {1, 0}},
        {"westward, free to turn over", {{200, 50}, {0, 50}}, false, 180, {-1, 0}},
        {"drawn north to south", {{50, 0}, {50, 200}}, true, 90, {0, 1}},
        {"rising to the west", {{200, 200}, {0, 0}}, true, 45, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto placements = placeAlongLine(c.line, kTenGlyphs, {250, 45, c.keepUpright});
        ASSERT_EQ(placements.size(), 1u);
        const LineLabelPlacement& label = placements.front();
        ASSERT_EQ(label.glyphs.size(), kTenGlyphs.size());
        const QPointF middle = (c.line.front() + c.line.back()) / 2;
        EXPECT_LT(distance(label.anchor, middle), 1e-6);
        for (const LineGlyph& g : label.glyphs)
            EXPECT_NEAR(g.angle, c.angle, 1e-6);
        // Glyphs sit on the line, 10 px apart, the first and last 90 px apart in reading order.
        const QPointF span = label.glyphs.back().centre - label.glyphs.front().centre;
        EXPECT_NEAR(std::hypot(span.x(), span.y()), 90, 1e-6);
        EXPECT_GT(QPointF::dotProduct(span, c.firstToLast), 0);
        for (std::size_t i = 1; i < label.glyphs.size(); ++i)
            EXPECT_NEAR(distance(label.glyphs[i].centre, label.glyphs[i - 1].centre), 10, 1e-6);
    }
}

TEST(LineLabels, LongLinesRepeatTheLabelEverySpacing) {
    // 1000 px at a spacing of 250: four labels, 250 px apart and centred on the line.
    const auto placements = placeAlongLine({{0, 0}, {1000, 0}}, kTenGlyphs, {250, 45, true});
    ASSERT_EQ(placements.size(), 4u);
    const double expected[] = {125, 375, 625, 875};
    for (std::size_t i = 0; i < placements.size(); ++i)
        EXPECT_NEAR(placements[i].anchor.x(), expected[i], 1e-6);

    // Shorter than the spacing: one label in the middle; shorter than the label: none.
    EXPECT_EQ(placeAlongLine({{0, 0}, {180, 0}}, kTenGlyphs, {250, 45, true}).size(), 1u);
    EXPECT_TRUE(placeAlongLine({{0, 0}, {99, 0}}, kTenGlyphs, {250, 45, true}).empty());
}

TEST(LineLabels, ALabelDoesNotBendMoreThanTheMaximumAngleAtAVertex) {
    // A right-angle corner in the middle of a 120 px line: the label would bend 90 degrees there.
    const std::vector<QPointF> corner = {{0, 0}, {60, 0}, {60, 60}};
    EXPECT_TRUE(placeAlongLine(corner, kTenGlyphs, {250, 45, true}).empty());
    const auto allowed = placeAlongLine(corner, kTenGlyphs, {250, 100, true});
    ASSERT_EQ(allowed.size(), 1u);
    EXPECT_NEAR(allowed.front().glyphs.front().angle, 0, 1e-6);
    EXPECT_NEAR(allowed.front().glyphs.back().angle, 90, 1e-6);

    // A gentle bend is fine, and a sharp one outside the label's stretch does not matter.
    EXPECT_EQ(placeAlongLine({{0, 0}, {60, 0}, {120, 20}}, kTenGlyphs, {250, 45, true}).size(), 1u);
    EXPECT_EQ(placeAlongLine({{0, 0}, {5, 0}, {5, 200}}, kTenGlyphs, {250, 45, true}).size(), 1u);
}

TEST(LineLabels, DegenerateInputPlacesNothingAndDoesNotFail) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const LineLabelOptions options{250, 45, true};
    EXPECT_TRUE(placeAlongLine({}, kTenGlyphs, options).empty());
    EXPECT_TRUE(placeAlongLine({{5, 5}, {5, 5}, {5, 5}}, kTenGlyphs, options).empty());
    EXPECT_TRUE(placeAlongLine({{0, 0}, {nan, 3}, {300, 0}}, kTenGlyphs, options).empty());
    EXPECT_TRUE(placeAlongLine({{0, 0}, {300, 0}}, {}, options).empty());
    EXPECT_TRUE(placeAlongLine({{0, 0}, {300, 0}}, {10, -4}, options).empty());
    // Repeated points along the way are skipped, not read as a turn.
    EXPECT_EQ(placeAlongLine({{0, 0}, {100, 0}, {100, 0}, {200, 0}}, kTenGlyphs, options).size(), 1u);
    // A spacing of zero or less still gives a bounded number of labels.
    EXPECT_LE(placeAlongLine({{0, 0}, {1e6, 0}}, kTenGlyphs, {0, 45, true}).size(), 4096u);
}
