// The partner offers: three fixed rows, compared in every field.
#include "dashboard/OfferDiscountStore.h"

#include <gtest/gtest.h>

#include <QUrl>

namespace orvel {
namespace {

// Checks the fixed offer rows and their links, then the value rules beneath them: how two offers
// compare and which one counts as last.
TEST(PartnerOffers, ThreeFixedRowsWithWorkingLinksAndTheLastOneMarked) {
    OfferDiscountStore store;
    const auto& offers = store.data.get();
    // Stops here on a wrong count, since the lines below index up to 2.
    ASSERT_EQ(offers.size(), 3u);
    EXPECT_EQ(offers[0].id, QStringLiteral("offer_1"));
    EXPECT_EQ(offers[1].id, QStringLiteral("offer_2"));
    EXPECT_EQ(offers[2].id, QStringLiteral("offer_3"));
    EXPECT_EQ(offers[1].avatar, QStringLiteral("logo-kavel"));
    for (const auto& offer : offers)
        EXPECT_TRUE(QUrl(offer.sharingLink, QUrl::StrictMode).isValid()) << offer.sharingLink.toStdString();
    EXPECT_FALSE(OfferDiscountStore::isLast(offers, offers[1]));
    EXPECT_TRUE(OfferDiscountStore::isLast(offers, offers[2]));
    EXPECT_EQ(store.offers().size(), 3);
}

TEST(PartnerOffers, AnAbsentSubtitleDiffersFromAnEmptyOneAndAnEqualEarlierOfferIsMarkedLast) {
    OfferDiscountModel absent{QStringLiteral("o"), QStringLiteral("i"),
                              QStringLiteral("a"), QStringLiteral("t"),
                              std::nullopt,        QStringLiteral("https://example.org")};
    OfferDiscountModel empty = absent;
    // The optional now holds a null string: subTitleText() reads the same for both offers, but
    // equality still tells them apart.
    empty.subTitle = QString();
    EXPECT_NE(absent, empty);
    EXPECT_EQ(absent.subTitleText(), QString());
    // Matching is by value and not by position, so the first entry counts as last because it
    // equals the third.
    EXPECT_TRUE(OfferDiscountStore::isLast({absent, empty, absent}, absent));
    // An empty list has no last element to compare with and gives false.
    EXPECT_FALSE(OfferDiscountStore::isLast({}, absent));
}

} // namespace
} // namespace orvel
