// The partner offers: three fixed rows, compared in every field.
#include "app/map/OfferDiscountStore.h"
#include "app/kit/OrvelImages.h"

#include <gtest/gtest.h>

#include <QUrl>

namespace orvel {
namespace {

// Exercises the offer store and its helpers without a window or any injected dependency. The cases
// take rows from a default-built store, or build models by hand where they need values the fixed
// rows lack. Those models then go through the equality and last-row checks, and through the
// artwork lookup, which the store offers by row index and a free function offers for a single
// model.
TEST(PartnerOffers, ThreeFixedRowsWithWorkingLinksAndTheLastOneMarked) {
    OfferDiscountStore store;
    const auto& offers = store.data.get();
    // Must be an ASSERT: a shorter list has to end the test before the fixed indexes below read
    // past its end.
    ASSERT_EQ(offers.size(), 3u);
    EXPECT_EQ(offers[0].id, QStringLiteral("offer_1"));
    EXPECT_EQ(offers[1].id, QStringLiteral("offer_2"));
    EXPECT_EQ(offers[2].id, QStringLiteral("offer_3"));
    EXPECT_EQ(offers[1].avatar, QStringLiteral("logo-kavel"));
    // Strict mode rejects malformed text instead of repairing it; only the syntax is checked,
    // nothing is fetched.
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
    // The optional now holds a value, a null string, so presence is the only difference between
    // the two models.
    empty.subTitle = QString();
    EXPECT_NE(absent, empty);
    EXPECT_EQ(absent.subTitleText(), QString());
    // The braced list holds copies, so the match must come from field equality, not from
    // addresses.
    EXPECT_TRUE(OfferDiscountStore::isLast({absent, empty, absent}, absent));
    EXPECT_FALSE(OfferDiscountStore::isLast({}, absent));
}

// The offers name pictures and logos the image catalogue does not carry: each still draws
// something, our glyph on the offer's own colour and the partner's initial.
TEST(PartnerOffers, EveryOfferHasArtworkEvenWithoutItsImages) {
    OfferDiscountStore store;
    const auto& offers = store.data.get();
    ASSERT_EQ(offers.size(), 3u);
    QStringList pictures;
    for (int i = 0; i < 3; ++i) {
        const OfferDiscountModel& offer = offers[std::size_t(i)];
        SCOPED_TRACE(offer.id.toStdString());
        const QVariantMap art = store.artworkAt(i);
        const QString picture = art.value("picture").toString();
        EXPECT_TRUE(kit::OrvelImages::hasArt(picture)) << picture.toStdString();
        EXPECT_FALSE(kit::OrvelImages::render(picture, QSize(72, 72), Qt::white, false).isNull());
        // Tied to the catalogue rather than to a fixed false, so this still holds if an offer's
        // image is added later.
        EXPECT_EQ(art.value("ownPicture").toBool(), kit::OrvelImages::hasArt(offer.imgUrl));
        EXPECT_TRUE(art.value("colour").value<QColor>().isValid());
        EXPECT_EQ(art.value("monogram").toString().size(), 1);
        pictures << picture;
    }
    EXPECT_EQ(store.artworkAt(1).value("monogram").toString(), QStringLiteral("K"))
        << "from the offer page's host";
    // Three names that stay three after this are all different.
    pictures.removeDuplicates();
    EXPECT_EQ(pictures.size(), 3) << "each offer has a picture of its own";
    // Valid rows are 0 to 2; an index past either end yields an empty map.
    EXPECT_TRUE(store.artworkAt(3).isEmpty());
    EXPECT_TRUE(store.artworkAt(-1).isEmpty());

    // An offer of any other name, with a logo the catalogue has and no usable page.
    OfferDiscountModel other{QStringLiteral("offer_9"),
                             QStringLiteral("unknown_picture"),
                             QStringLiteral("Car_Icon"),
                             QStringLiteral("  3 days free"),
                             std::nullopt,
                             QStringLiteral("not a link")};
    // With no host to use, the monogram comes from the title: the two leading spaces are skipped
    // and "3" is taken.
    const OfferArtwork art = offerArtwork(other);
    EXPECT_FALSE(art.ownPicture);
    EXPECT_TRUE(kit::OrvelImages::hasArt(art.picture));
    EXPECT_EQ(art.logo, QStringLiteral("Car_Icon"));
    EXPECT_EQ(art.monogram, QStringLiteral("3")) << "the title's first letter or digit when there is no host";
}

} // namespace
} // namespace orvel
