// The parking filter: the request values it gives, its difference from the default, equality
// (the sort key takes no part), the menu's toggling and Default, and independent copies.
#include "app/parking/ParkingFilterStore.h"

#include <gtest/gtest.h>

using namespace orvel;

TEST(ParkingFilter, NewFilterIsTheDefault) {
    ParkingFilterStore filter;
    EXPECT_EQ(filter.isSortBy.get(), ParkingSortType::price);
    EXPECT_EQ(filter.parkingTypeSelect.get(), (QList<int>{0, 1}));
    EXPECT_EQ(filter.heightValue.get(), 0.0);
    EXPECT_FALSE(filter.isdifferenceWithDefault());
    // Selected indices point into listMultiChoice: 0 gives off_street and 1 gives on_street. With
    // both selected the single request value becomes "parking", a word that names neither entry.
    EXPECT_EQ(filter.getListFilterType(), (QStringList{"off_street", "on_street"}));
    EXPECT_EQ(filter.getfilterType(), QStringLiteral("parking"));
    ASSERT_EQ(filter.listMultiChoice.size(), 2);
    EXPECT_EQ(filter.listMultiChoice[0].first, QStringLiteral("off_street"));
    EXPECT_EQ(filter.listMultiChoice[1].first, QStringLiteral("on_street"));
}

TEST(ParkingFilter, SelectionAndHeightGiveTypeAndDifference) {
    struct Case {
        QList<int> selected;
        double height;
        QStringList types;
        const char* type;
        bool different;
    };
    // The selection is compared in order, so {1, 0} counts as changed although it holds the same
    // types as {0, 1}. An empty selection also yields "parking", so the type alone cannot tell
    // none from both; the list of types can. A height counts as a change from 1.0 on: 0.95 still
    // reads as the default.
    const Case cases[] = {
        {{0, 1}, 0.0, {"off_street", "on_street"}, "parking", false},
        {{1, 0}, 0.0, {"on_street", "off_street"}, "parking", true},
        {{0}, 0.0, {"off_street"}, "off_street", true},
        {{1}, 0.0, {"on_street"}, "on_street", true},
        {{}, 0.0, {}, "parking", true},
        {{0, 1}, 0.9, {"off_street", "on_street"}, "parking", false},
        {{0, 1}, 0.95, {"off_street", "on_street"}, "parking", false},
        {{0, 1}, 1.0, {"off_street", "on_street"}, "parking", true},
        {{0, 1}, 2.5, {"off_street", "on_street"}, "parking", true},
    };
    // One filter serves all cases, so each case has to set both the selection and the height, or a
    // value from the case before would leak in.
    ParkingFilterStore filter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        filter.parkingTypeSelect = c.selected;
        filter.heightValue = c.height;
        EXPECT_EQ(filter.getListFilterType(), c.types);
        EXPECT_EQ(filter.getfilterType(), QString::fromLatin1(c.type));
        EXPECT_EQ(filter.isdifferenceWithDefault(), c.different);
    }
}

TEST(ParkingFilter, TogglingKeepsPickOrder) {
    ParkingFilterStore filter;
    // Toggling removes a selected index and appends an unselected one. From {0, 1} the steps give
    // {1}, then {}, then {1}, then {1, 0}.
    filter.toggleParkingType(0);
    EXPECT_EQ(filter.parkingTypeSelect.get(), QList<int>{1});
    filter.toggleParkingType(1);
    EXPECT_TRUE(filter.parkingTypeSelect.get().isEmpty());
    filter.toggleParkingType(1);
    filter.toggleParkingType(0);
    EXPECT_EQ(filter.parkingTypeSelect.get(), (QList<int>{1, 0}));
    EXPECT_TRUE(filter.isdifferenceWithDefault());
    // An index that names no type changes nothing.
    filter.toggleParkingType(2);
    filter.toggleParkingType(-1);
    EXPECT_EQ(filter.parkingTypeSelect.get(), (QList<int>{1, 0}));
    ParkingFilterStore reference;
    // Equality looks at the order of the selection too: {1, 0} against the new filter's {0, 1} is
    // unequal, with the heights the same.
    EXPECT_FALSE(filter == reference);
}

TEST(ParkingFilter, DefaultKeepsTheSortKey) {
    ParkingFilterStore filter;
    filter.isSortBy = ParkingSortType::distance;
    filter.parkingTypeSelect = QList<int>{1};
    filter.heightValue = 3.2;
    filter.setToDefault();
    EXPECT_EQ(filter.parkingTypeSelect.get(), (QList<int>{0, 1}));
    EXPECT_EQ(filter.heightValue.get(), 0.0);
    EXPECT_EQ(filter.isSortBy.get(), ParkingSortType::distance);
}

TEST(ParkingFilter, EqualityIgnoresTheSortKey) {
    ParkingFilterStore a;
    ParkingFilterStore b;
    b.isSortBy = ParkingSortType::distance;
    EXPECT_TRUE(a == b);
    a.heightValue = 2.5;
    b.heightValue = 2.6;
    EXPECT_FALSE(a == b);
    // Heights compare as the exact doubles the slider's steps give.
    a.heightValue = 0.1 * 3;
    // 0.1 * 3 comes out as 0.30000000000000004 in double arithmetic, a neighbour of the literal
    // 0.3, so a comparison with a tolerance would fail here.
    b.heightValue = 0.3;
    EXPECT_FALSE(a == b);
}

TEST(ParkingFilter, CopiesAreIndependent) {
    ParkingFilterStore original;
    original.isSortBy = ParkingSortType::distance;
    original.heightValue = 1.5;
    auto copy = original.copy();
    // The sort key needs its own check, because the equality on the next line would hold even if
    // the copy had lost it.
    EXPECT_EQ(copy->isSortBy.get(), ParkingSortType::distance);
    EXPECT_TRUE(*copy == original);
    // Independence is tested both ways: a height changed in the original, then a selection changed
    // in the copy.
    original.heightValue = 4.0;
    EXPECT_EQ(copy->heightValue.get(), 1.5);
    copy->toggleParkingType(0);
    EXPECT_EQ(original.parkingTypeSelect.get(), (QList<int>{0, 1}));
    EXPECT_EQ(copy->listMultiChoice, original.listMultiChoice);
}

TEST(ParkingFilter, PresenterCopiesShareOneSubject) {
    ParkingFilterPresenter presenter;
    // The copied presenter still reaches the subscriber on the first one, so a view given its own
    // presenter by value can send to a listener attached elsewhere.
    const ParkingFilterPresenter handedDown = presenter;
    std::shared_ptr<ParkingFilterStore> received;
    auto token =
        presenter.tapUpdate.sink([&](const std::shared_ptr<ParkingFilterStore>& f) { received = f; });
    auto copy = std::make_shared<ParkingFilterStore>();
    handedDown.tapUpdate.send(copy);
    // This compares shared pointers, so the subscriber must get the very object sent, not an equal
    // copy.
    EXPECT_EQ(received, copy);
}

TEST(ParkingSortTypes, RawValuesAndLabels) {
    EXPECT_EQ(parkingSortTypeFromRaw(u"distance"), ParkingSortType::distance);
    EXPECT_EQ(parkingSortTypeFromRaw(u"price"), ParkingSortType::price);
    // Raw values match by exact case, and an unknown one gives nullopt rather than falling back to
    // a default key.
    EXPECT_EQ(parkingSortTypeFromRaw(u"Price"), std::nullopt);
    EXPECT_EQ(toRaw(ParkingSortType::distance), QStringLiteral("distance"));
    EXPECT_NE(parkingSortTypeLabel(ParkingSortType::distance), parkingSortTypeLabel(ParkingSortType::price));
}
