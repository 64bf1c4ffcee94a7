// Painting a kept image through a canvas of its own: the pixels land in the image, at its device
// pixel ratio, and an image sharing the pixels before keeps what it had.
#include "platform/map/PaintedImage.h"

#include <gtest/gtest.h>

using orvel::map::paintImage;

TEST(PaintedImage, PaintsTheImageAtItsRatioAndLeavesItsSharersAlone) {
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const QImage before = image; // shares the pixels until the image is painted
    image.setDevicePixelRatio(2);
    const int drawn = paintImage(image, [](QPainter& p) {
        p.fillRect(QRectF(0, 0, 5, 5), Qt::red); // logical points: 10 x 10 device pixels
        return 7;
    });
    EXPECT_EQ(drawn, 7);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(9, 9), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white));
    EXPECT_EQ(image.devicePixelRatio(), 2);
    EXPECT_EQ(before.pixelColor(0, 0), QColor(Qt::white));

    // Painted again, it keeps what the first painting left.
    paintImage(image, [](QPainter& p) { p.fillRect(QRectF(5, 5, 5, 5), Qt::blue); });
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(19, 19), QColor(Qt::blue));
}
