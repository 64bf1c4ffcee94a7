#include "MapStyleImages.h"

#include "app/common/DebugLog.h"
#include "app/kit/OrvelColors.h"
#include "app/kit/OrvelImages.h"
#include "app/model/POIParking.h"
#include "app/model/PointOfInterest.h"

#include <QPainter>
#include <QPainterPath>

#include <utility>
#include <vector>

namespace orvel {

namespace {

QImage fallbackPin(bool dark) {
    constexpr int kSize = 32;
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto fill = kit::OrvelColors::named(QStringLiteral("not_provided"));
    painter.setBrush(fill ? fill->resolved(dark) : QColor(0x8A, 0x93, 0xA6));
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(QRectF(3, 3, kSize - 6, kSize - 6));
    return image;
}

// Adds the images in order; the first refusal ends the sequence.
void registerInOrder(map::Style& style, const std::vector<std::pair<QString, QString>>& namedAssets,
                     bool dark) {
    for (const auto& [name, asset] : namedAssets) {
        if (auto added = style.addImage(name, mapPinImage(asset, dark)); !added) {
            print(QStringLiteral("Load style error: ") + added.error());
            return;
        }
    }
}

} // namespace

QImage mapPinImage(const QString& asset, bool darkAppearance) {
    QImage image = kit::OrvelImages::render(asset, QSize(), QColor(), darkAppearance);
    if (image.isNull())
        return fallbackPin(darkAppearance);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void registerPointImages(map::Style& style, bool darkAppearance) {
    using kit::OrvelImages;
    std::vector<std::pair<QString, QString>> images;
    for (PointOfInterestType type : allPointOfInterestTypes()) {
        images.emplace_back(toRaw(type), OrvelImages::mapImage(type, false));
        images.emplace_back(toRaw(type) + QStringLiteral("_selected"),
                            OrvelImages::mapImageSelected(type, false));
    }
    for (OnStreetParking state :
         {OnStreetParking::availabilityLikely, OnStreetParking::busy, OnStreetParking::notprovidedOnStreet}) {
        images.emplace_back(toRaw(state), OrvelImages::parkingLegendIcon(state));
        images.emplace_back(toRaw(state) + QStringLiteral("_selected"), OrvelImages::mapImageSelected(state));
    }
    for (OffStreetParking state : {OffStreetParking::rate, OffStreetParking::rateAndVacancies,
                                   OffStreetParking::notprovided, OffStreetParking::closed}) {
        images.emplace_back(toRaw(state), OrvelImages::mapImage(state));
        images.emplace_back(toRaw(state) + QStringLiteral("_selected"), OrvelImages::mapImageSelected(state));
    }
    registerInOrder(style, images, darkAppearance);
}

void registerFavouriteStopImages(map::Style& style, bool darkAppearance) {
    using kit::OrvelImages;
    std::vector<std::pair<QString, QString>> images;
    for (PointOfInterestType type : allPointOfInterestTypes())
        images.emplace_back(toRaw(type) + QStringLiteral("_favourited"), OrvelImages::mapImage(type, true));
    for (PointOfInterestType type : allPointOfInterestTypes())
        images.emplace_back(toRaw(type) + QStringLiteral("_selected_favourited"),
                            OrvelImages::mapImageSelected(type, true));
    registerInOrder(style, images, darkAppearance);
}

} // namespace orvel
