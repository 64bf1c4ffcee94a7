#pragma once

#include "platform/reactive/Published.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace orvel {

// One partner offer of the dashboard: a picture and a logo from the image catalogue, a title, an
// optional subtitle and the offer's web page.
struct OfferDiscountModel {
    Q_GADGET
    QML_VALUE_TYPE(offerDiscountModel)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString imgUrl MEMBER imgUrl)
    Q_PROPERTY(QString avatar MEMBER avatar)
    Q_PROPERTY(QString mainTitle MEMBER mainTitle)
    Q_PROPERTY(QString subTitle READ subTitleText)
    Q_PROPERTY(QString sharingLink MEMBER sharingLink)

public:
    QString id;
    QString imgUrl;
    QString avatar;
    QString mainTitle;
    std::optional<QString> subTitle;
    QString sharingLink;

    QString subTitleText() const { return subTitle.value_or(QString()); } // absent: empty
    // All six fields; an absent subtitle differs from an empty one.
    friend bool operator==(const OfferDiscountModel&, const OfferDiscountModel&) = default;
};

// How an offer's picture and partner logo are drawn. An asset the image catalogue has is drawn as
// it is; for one it lacks we draw our own: a colour field with a glyph that fits the offer for the
// picture, and the partner's initial (the first letter of the offer page's host) on a disc for
// the logo. Never blank.
struct OfferArtwork {
    QString picture;  // the catalogue asset drawn as the picture
    bool ownPicture;  // the offer's own picture; otherwise `picture` is our glyph on `colour`
    QString logo;     // the offer's own logo, or empty when the monogram stands in
    QString monogram; // one upper-case letter
    QColor colour;    // the field behind our glyph and the disc behind the monogram
};
OfferArtwork offerArtwork(const OfferDiscountModel& offer);

// The fixed partner offers of the dashboard (no network). Whoever makes a map store makes one.
class OfferDiscountStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList offers READ offers NOTIFY dataChanged)

public:
    explicit OfferDiscountStore(QObject* parent = nullptr);

    rx::Published<std::vector<OfferDiscountModel>> data;

    // The offers for the views, in order.
    QVariantList offers() const;
    // Whether `offer` is drawn as the last row: it equals the last offer in every field.
    static bool isLast(const std::vector<OfferDiscountModel>& offers, const OfferDiscountModel& offer);
    // The artwork of the offer at `index` for the views: picture, ownPicture, logo, monogram,
    // colour; empty past the end.
    Q_INVOKABLE QVariantMap artworkAt(int index) const;
    Q_INVOKABLE bool isLastOffer(int index) const {
        const auto& offers = data.get();
        return index >= 0 && std::size_t(index) < offers.size() && isLast(offers, offers[std::size_t(index)]);
    }

Q_SIGNALS:
    void dataChanged();
};

} // namespace orvel
