/*
 * Holds a fixed list of three partner offers and works out what a view needs to draw each one. The
 * constructor fills the reactive `data`, whose notification is passed on as dataChanged so that
 * bindings on `offers` are evaluated again. Views read the rows through offers() and ask
 * artworkAt() for a row's artwork, which offerArtwork() derives from the offer and the image
 * catalogue.
 */
#include "OfferDiscountStore.h"

#include "app/kit/OrvelImages.h"

#include <QUrl>

#include <iterator>

namespace orvel {

OfferDiscountStore::OfferDiscountStore(QObject* parent)
    : QObject(parent) {
    data.setNotify([this] { Q_EMIT dataChanged(); });
    // The values follow the field order id, imgUrl, avatar, mainTitle, subTitle, sharingLink. They
    // are all strings, so two swapped ones would still compile.
    data = std::vector<OfferDiscountModel>{
        {QStringLiteral("offer_1"), QStringLiteral("need_car"), QStringLiteral("logo-carshare"),
         QStringLiteral("Try Wheelhop car share"),
         QStringLiteral("A simple alternative to owning or renting a vehicle"),
         QStringLiteral("https://wheelhop.example.org/")},
        {QStringLiteral("offer_2"), QStringLiteral("kavel"), QStringLiteral("logo-kavel"),
         QStringLiteral("Top up your Kavel card"),
         QStringLiteral("Top up, see your travel and payment history"),
         QStringLiteral("https://kavel.example.org/account/sign-in")},
        {QStringLiteral("offer_3"), QStringLiteral("travel"), QStringLiteral("logo-discounts"),
         QStringLiteral("Travel insurance"), QStringLiteral("Save 5% on a new policy"),
         QStringLiteral("https://cover.example.org/travel-insurance")},
    };
}

QVariantList OfferDiscountStore::offers() const {
    QVariantList list;
    for (const OfferDiscountModel& offer : data.get())
        list.append(QVariant::fromValue(offer));
    return list;
}

// Starts from the general fallback, then lets the more specific choices overwrite it: first a
// theme matched by picture name, then the offer's own picture if the catalogue has it. Without
// catalogue art, "need_car" ends as Car_Icon on #1E9E5A.
OfferArtwork offerArtwork(const OfferDiscountModel& offer) {
    struct Theme {
        const char* picture;
        const char* glyph;
        const char* colour;
    };
    // The offers' pictures by name: what the offer is about, in a colour of its own.
    static constexpr Theme themes[] = {
        {"need_car", "Car_Icon", "#1E9E5A"},
        {"kavel", "Card_Link_Icon", "#2F6BFF"},
        {"travel", "Airport_Icon", "#E8841A"},
    };
    // Any other offer: the offers glyph, its colour picked by the offer's id.
    static constexpr const char* others[] = {"#8E3BB8", "#0E8FC9", "#D93B3B", "#4B3F9E"};

    OfferArtwork art;
    art.ownPicture = kit::OrvelImages::hasArt(offer.imgUrl);
    art.picture = QStringLiteral("Offers or discounts_Icon");
    // The default seed keeps the hash free of Qt's per-process random seed, and the remainder by 4
    // stays within the table.
    art.colour = QColor(QLatin1String(others[qHash(offer.id) % std::size(others)]));
    for (const Theme& theme : themes) {
        if (offer.imgUrl == QLatin1String(theme.picture)) {
            art.picture = QLatin1String(theme.glyph);
            art.colour = QColor(QLatin1String(theme.colour));
        }
    }
    // Must follow the theme loop, or a glyph would replace the real picture. The colour is kept,
    // as the monogram's disc still uses it.
    if (art.ownPicture)
        art.picture = offer.imgUrl;
    if (kit::OrvelImages::hasArt(offer.avatar))
        art.logo = offer.avatar;

    QString host = QUrl(offer.sharingLink).host();
    // Without this, every host with the prefix would get the monogram "W".
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    const QString source = host.isEmpty() ? offer.mainTitle : host;
    for (const QChar c : source) {
        // Digits count as well as letters. If the source has neither, the monogram stays empty.
        if (c.isLetterOrNumber()) {
            art.monogram = c.toUpper();
            break;
        }
    }
    return art;
}

QVariantMap OfferDiscountStore::artworkAt(int index) const {
    const auto& offers = data.get();
    if (index < 0 || std::size_t(index) >= offers.size())
        return {};
    const OfferArtwork art = offerArtwork(offers[std::size_t(index)]);
    return {{QStringLiteral("picture"), art.picture},
            {QStringLiteral("ownPicture"), art.ownPicture},
            {QStringLiteral("logo"), art.logo},
            {QStringLiteral("monogram"), art.monogram},
            {QStringLiteral("colour"), art.colour}};
}

bool OfferDiscountStore::isLast(const std::vector<OfferDiscountModel>& offers,
                                const OfferDiscountModel& offer) {
    // back() on an empty vector is undefined, so emptiness is tested first.
    return !offers.empty() && offers.back() == offer;
}

} // namespace orvel

#include "moc_OfferDiscountStore.cpp"
