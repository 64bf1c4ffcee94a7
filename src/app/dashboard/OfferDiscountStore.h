#pragma once

#include <QObject>
#include <QString>

#include <vector>

namespace orvel {

// The fixed partner offers of the dashboard (no network). Each map store's owner makes its own.
// The list itself comes with the dashboard; until then it holds no offer.
class OfferDiscountStore : public QObject {
    Q_OBJECT

public:
    explicit OfferDiscountStore(QObject* parent = nullptr)
        : QObject(parent) {}

    std::vector<QString> offerIds;
};

} // namespace orvel
