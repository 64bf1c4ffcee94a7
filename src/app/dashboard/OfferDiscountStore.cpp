/*
 * Fills the dashboard's partner offers once, at construction, and hands them to QML as a list of
 * variants in the same order; nothing here fetches or changes them afterwards.
 */
#include "OfferDiscountStore.h"

namespace orvel {

OfferDiscountStore::OfferDiscountStore(QObject* parent)
    : QObject(parent) {
    // The notification is set before the list is assigned, so that even this first assignment goes
    // through it.
    data.setNotify([this] { Q_EMIT dataChanged(); });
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

bool OfferDiscountStore::isLast(const std::vector<OfferDiscountModel>& offers,
                                const OfferDiscountModel& offer) {
    // Offers are compared by value, not by position. The empty check must come first, because
    // back() on an empty vector is undefined.
    return !offers.empty() && offers.back() == offer;
}

} // namespace orvel
