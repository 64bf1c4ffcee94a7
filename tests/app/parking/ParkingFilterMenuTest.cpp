// The filter side menu: its working copy lives from opening to closing, Apply sends it on the
// presenter only with a type selected, and the height row's text.
#include "app/parking/ParkingFilterMenu.h"
#include "app/common/LocalizedString.h"

#include <gtest/gtest.h>

using namespace orvel;

TEST(ParkingFilterMenu, CopyIsMadeOnOpenAndKeptUntilClose) {
    auto applied = std::make_shared<ParkingFilterStore>();
    ParkingFilterMenu menu;
    menu.setAppliedFilter(applied.get());
    menu.open();
    ASSERT_TRUE(menu.workingCopy());
    ParkingFilterStore* copy = menu.workingCopyObject();
    copy->heightValue = 2.5;
    // The host republishes a filter object of its own while the menu is open (a search landed):
    // the edit stays.
    const auto republished = applied->copy();
    menu.setAppliedFilter(republished.get());
    menu.open();
    EXPECT_EQ(menu.workingCopyObject(), copy);
    EXPECT_EQ(menu.workingCopy()->heightValue.get(), 2.5);
    EXPECT_EQ(applied->heightValue.get(), 0.0);

    // Closing drops the edit: the next opening starts from the applied filter.
    menu.close();
    menu.open();
    EXPECT_EQ(menu.workingCopy()->heightValue.get(), 0.0);
}

TEST(ParkingFilterMenu, ApplyOnlySendsTheCopyOnThePresenter) {
    auto applied = std::make_shared<ParkingFilterStore>();
    ParkingFilterMenu menu;
    menu.setAppliedFilter(applied.get());
    ParkingFilterPresenter presenter;
    std::vector<std::shared_ptr<ParkingFilterStore>> sent;
    auto token =
        presenter.tapUpdate.sink([&](const std::shared_ptr<ParkingFilterStore>& f) { sent.push_back(f); });

    menu.apply(presenter); // closed: nothing
    EXPECT_TRUE(sent.empty());
    menu.open();
    menu.workingCopy()->toggleParkingType(0);
    menu.workingCopy()->toggleParkingType(1);
    EXPECT_FALSE(menu.canApply());
    menu.apply(presenter); // no type: nothing
    EXPECT_TRUE(sent.empty());

    menu.workingCopy()->toggleParkingType(1);
    EXPECT_TRUE(menu.canApply());
    const auto copy = menu.workingCopy();
    menu.apply(presenter);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front(), copy);
    EXPECT_EQ(sent.front()->getfilterType(), QStringLiteral("on_street"));
    // Closing belongs to whoever listens on the presenter.
    EXPECT_TRUE(menu.isOpen());
    EXPECT_EQ(applied->getfilterType(), QStringLiteral("parking"));
}

TEST(ParkingFilterMenu, HeightText) {
    ParkingFilterMenu menu;
    const QString any = LocalizedString::Map::ParkingFilter::parking_any();
    const QString m = LocalizedString::TbTNavigation::unit_m();
    EXPECT_EQ(menu.heightText(0), any);
    EXPECT_EQ(menu.heightText(0.9), any);
    EXPECT_EQ(menu.heightText(0.99), any);
    EXPECT_EQ(menu.heightText(1.0), "1.0" + m);
    EXPECT_EQ(menu.heightText(0.1 * 25), "2.5" + m);
    EXPECT_EQ(menu.heightText(10.0), "10.0" + m);
    EXPECT_EQ(menu.heightText(2.25), "2.2" + m) << "an exact half goes to the even digit";
}
