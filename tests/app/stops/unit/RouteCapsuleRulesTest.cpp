/*
 * Checks the styling rules of a route capsule against tables of inputs and expected results: text
 * colour from the fill and the outlined state, padding and favourite mark from three flags, and
 * the spoken name of a night service.
 */
#include "app/stops/RouteCapsuleStyle.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(RouteCapsuleRules, FilledTextColourFollowsLuminanceOfTheFill) {
    struct Case {
        const char* label;
        QColor fill;
        QColor text;
    };
    // Green alone has to pass the 0.508 threshold and red alone has to stay under it, so a plain
    // average of the channels, 1/3 for pure green, would fail here.
    const Case cases[] = {
        {"black", QColor(0, 0, 0), QColor(Qt::white)},
        {"white", QColor(255, 255, 255), RouteCapsuleRules::darkTextColor()},
        {"mid grey 0.5 is below 0.508", QColor::fromRgbF(0.5f, 0.5f, 0.5f), QColor(Qt::white)},
        {"pure green is light", QColor(0, 255, 0), RouteCapsuleRules::darkTextColor()},
        {"pure red is dark", QColor(255, 0, 0), QColor(Qt::white)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RouteCapsuleRules::textColor(c.fill, true, false), c.text) << c.label;
}

TEST(RouteCapsuleRules, OutlinedCapsuleTextIsGreyWhateverTheRouteColour) {
    EXPECT_EQ(RouteCapsuleRules::textColor(QColor(0, 0, 0), false, false),
              RouteCapsuleRules::systemGray2(false));
    EXPECT_EQ(RouteCapsuleRules::textColor(QColor(255, 255, 255), false, true),
              RouteCapsuleRules::systemGray2(true));
    // Without this check a single grey for both flag values would satisfy the two expectations
    // above.
    EXPECT_NE(RouteCapsuleRules::systemGray2(false), RouteCapsuleRules::systemGray2(true));
}

TEST(RouteCapsuleRules, ExtraPaddingAndFavouriteMark) {
    struct Case {
        bool filled, favouriteSelection, showFav;
        double padding;
        bool mark;
    };
    // The eight rows are all combinations of the three flags. The mark shows when showFav is set,
    // or when filled and favouriteSelection are both set; padding is 6 with the mark and 1 without
    // it.
    const Case cases[] = {
        {true, false, false, 1, false}, {false, false, false, 1, false}, {true, false, true, 6, true},
        {false, false, true, 6, true},  {false, true, false, 1, false},  {true, true, false, 6, true},
        {false, true, true, 6, true},   {true, true, true, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.filled << c.favouriteSelection << c.showFav);
        EXPECT_EQ(RouteCapsuleRules::extraHorizontalPadding(c.filled, c.favouriteSelection, c.showFav),
                  c.padding);
        EXPECT_EQ(RouteCapsuleRules::showsFavouriteMark(c.filled, c.favouriteSelection, c.showFav), c.mark);
    }
}

TEST(RouteCapsuleRules, ScreenReaderHearsNightService) {
    EXPECT_EQ(RouteCapsuleRules::accessibleName(QStringLiteral("N12"), true),
              QStringLiteral("N12, Night Service"));
    EXPECT_EQ(RouteCapsuleRules::accessibleName(QStringLiteral("12"), false), QStringLiteral("12"));
}

} // namespace
} // namespace orvel
