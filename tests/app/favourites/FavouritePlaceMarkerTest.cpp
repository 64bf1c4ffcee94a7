#include "ContrastRatio.h"
#include "app/kit/OrvelImages.h"

#include <QImage>

#include <gtest/gtest.h>

using orvel::kit::OrvelImages;
using orvel::test::contrastRatio;

// A saved place's marker on the map: a white glyph on a coloured face, in every flavour's
// colours, reads as well in the dark look as in the light one.
TEST(FavouritePlaceMarker, TheGlyphStandsOutOnItsFaceInBothLooks) {
    for (const char* base :
         {"fav_pin_home_ic", "fav_pin_work_ic", "fav_pin_school_ic", "fav_pin_custom_address_ic"}) {
        for (const QString& name : {QString::fromLatin1(base), QString::fromLatin1(base) + "_pell"}) {
            for (const bool dark : {false, true}) {
                const QImage image = OrvelImages::render(name, QSize(64, 64), QColor(), dark);
                ASSERT_FALSE(image.isNull()) << name.toStdString();
                // Left of the centre, inside the face's white ring and clear of the glyph.
                const QColor face = image.pixelColor(image.width() / 2 - image.width() * 0.36,
                                                     image.height() / 2);
                EXPECT_GE(contrastRatio(face, Qt::white), 3.0)
                    << name.toStdString() << (dark ? " dark" : " light");
            }
        }
    }
}
