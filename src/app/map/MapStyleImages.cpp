/*
 * Builds the lists of pin names with their artwork, turns each asset into an image and adds the
 * images to the map style under those names. drawPinImagesAhead starts one worker that draws both
 * lists for one appearance; the registrations later take those images from a shared store and draw
 * whatever is not there. The store is a static object without a lock: the worker fills a map of
 * its own and hands it over through a future, so the callers must stay on one thread. Drawing
 * ahead is optional and only changes when the pictures are painted.
 */
#include "MapStyleImages.h"

#include "app/common/DebugLog.h"
#include "app/kit/OrvelColors.h"
#include "app/kit/OrvelFonts.h"
#include "app/kit/OrvelImages.h"
#include "app/model/POIParking.h"
#include "app/model/PointOfInterest.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

#include <future>
#include <map>
#include <optional>
#include <system_error>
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
    // The circle spans 3 to 29 of the 32 pixels and the 2 px pen straddles its edge, so paint
    // reaches from 2 to 30 and the smoothed rim is not cut off.
    painter.drawEllipse(QRectF(3, 3, kSize - 6, kSize - 6));
    return image;
}

using NamedAssets = std::vector<std::pair<QString, QString>>;

NamedAssets pointImageAssets() {
    using kit::OrvelImages;
    // Six stop types, three on-street and four off-street states with two names each give 12 + 6 +
    // 8 = 26 entries.
    NamedAssets images;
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
    return images;
}

NamedAssets favouriteStopImageAssets() {
    using kit::OrvelImages;
    NamedAssets images;
    for (PointOfInterestType type : allPointOfInterestTypes())
        images.emplace_back(toRaw(type) + QStringLiteral("_favourited"), OrvelImages::mapImage(type, true));
    for (PointOfInterestType type : allPointOfInterestTypes())
        images.emplace_back(toRaw(type) + QStringLiteral("_selected_favourited"),
                            OrvelImages::mapImageSelected(type, true));
    return images;
}

// Pin images drawn ahead on a worker, by asset, for one appearance; each is taken once.
struct PinImagesAhead {
    bool started = false;
    bool dark = false;
    std::future<std::map<QString, QImage>> drawing;
    std::map<QString, QImage> drawn;
};

PinImagesAhead& pinImagesAhead() {
    static PinImagesAhead ahead;
    return ahead;
}

// The pin image of `asset`: the one drawn ahead in this appearance when there is one, else drawn now.
QImage takePinImage(const QString& asset, bool dark) {
    if (auto ahead = takePinImageDrawnAhead(asset, dark))
        return std::move(*ahead);
    return mapPinImage(asset, dark);
}

// Adds the images in order; the first refusal ends the sequence.
void registerInOrder(map::Style& style, const NamedAssets& namedAssets, bool dark) {
    for (const auto& [name, asset] : namedAssets) {
        // The picture is taken before the style answers, so a refused image is used up too and the
        // next registration draws it again.
        if (auto added = style.addImage(name, takePinImage(asset, dark)); !added) {
            print(QStringLiteral("Load style error: ") + added.error());
            return;
        }
    }
}

} // namespace

std::optional<QImage> takePinImageDrawnAhead(const QString& asset, bool darkAppearance) {
    PinImagesAhead& ahead = pinImagesAhead();
    // Tested before the future is touched: a request in the other appearance neither waits for the
    // worker nor uses up its images.
    if (ahead.dark != darkAppearance)
        return std::nullopt;
    // get() leaves the future invalid, so the worker's map is moved over once and later calls go
    // straight to it.
    if (ahead.drawing.valid())
        ahead.drawn = ahead.drawing.get();
    // Removing the entry hands the picture over without a copy; a second style load finds nothing
    // here and draws anew.
    auto found = ahead.drawn.extract(asset);
    if (!found)
        return std::nullopt;
    return std::move(found.mapped());
}

QImage mapPinImage(const QString& asset, bool darkAppearance) {
    QImage image = kit::OrvelImages::render(asset, QSize(), QColor(), darkAppearance);
    if (image.isNull())
        return fallbackPin(darkAppearance);
    // The same premultiplied format as the fallback pin, so callers get one pixel format either
    // way.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void registerPointImages(map::Style& style, bool darkAppearance) {
    registerInOrder(style, pointImageAssets(), darkAppearance);
}

void registerFavouriteStopImages(map::Style& style, bool darkAppearance) {
    registerInOrder(style, favouriteStopImageAssets(), darkAppearance);
}

void drawPinImagesAhead(bool darkAppearance) {
    PinImagesAhead& ahead = pinImagesAhead();
    // Set before anything can fail, so a thread that could not be started is not tried again.
    if (std::exchange(ahead.started, true))
        return;
    NamedAssets assets = pointImageAssets();
    for (auto& named : favouriteStopImageAssets())
        assets.push_back(std::move(named));
    kit::OrvelFonts::ensureRegistered(); // on this thread, before the worker paints with them
    ahead.dark = darkAppearance;
    try {
        ahead.drawing = std::async(std::launch::async, [assets = std::move(assets), darkAppearance] {
            std::map<QString, QImage> images;
            // Names that share an asset cost one drawing here; the first name to register takes it
            // and the others are drawn on the spot.
            for (const auto& named : assets)
                if (!images.contains(named.second))
                    images.emplace(named.second, mapPinImage(named.second, darkAppearance));
            return images;
        });
    } catch (const std::system_error&) {
        return; // no thread to spare: the registrations draw them
    }
    // The worker paints with the application's fonts: it ends before the application does.
    qAddPostRoutine([] {
        // A future already read by takePinImageDrawnAhead is no longer valid and needs no wait.
        if (pinImagesAhead().drawing.valid())
            pinImagesAhead().drawing.wait();
    });
}

} // namespace orvel
