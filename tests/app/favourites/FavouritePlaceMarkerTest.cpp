#include "app/kit/OrvelImages.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using orvel::kit::OrvelImages;

namespace {

double luminance(const QColor& c) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// A saved place's marker on the map: a white glyph on a coloured face, in every flavour's
// colours, reads as well in the dark look as in the light one.
TEST(FavouritePlaceMarker, TheGlyphStandsOutOnItsFaceInBothLooks) {
    for (const char* base : {"fav_pin_home_ic", "fav_pin_work_ic", "fav_pin_school_ic", "fav_pin_custom_address_ic"}) {
        for (const QString& name : {QString::fromLatin1(base), QString::fromLatin1(base) + "_pell"}) {
            for (const bool dark : {false, true}) {
                const QImage image = OrvelImages::render(name, QSize(64, 64), QColor(), dark);
                ASSERT_FALSE(image.isNull()) << name.toStdString();
                // Left of the centre, inside the face's white ring and clear of the glyph.
                const QColor face = image.pixelColor(image.width() / 2 - image.width() * 0.36,
                                                     image.height() / 2);
                EXPECT_GE(contrast(face, Qt::white), 3.0) << name.toStdString() << (dark ? " dark" : " light");
            }
        }
    }
}
