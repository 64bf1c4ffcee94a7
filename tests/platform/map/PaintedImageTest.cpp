// Painting a kept image through a canvas of its own: the pixels land in the image, at its device
// pixel ratio, and an image sharing the pixels before keeps what it had; kept images hold their
// pixels, not the buffers their painting grew.
#include "platform/map/PaintedImage.h"

#include <QPainterPath>

#include <malloc.h>

#include <vector>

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

// Labels with a stroked halo, as the map's sprites are drawn: painted the plain way, each kept
// image holds about sixteen times its pixels in its engine's stroker and rasteriser buffers.
TEST(PaintedImage, KeptImagesHoldTheirPixelsNotThePaintersBuffers) {
    const auto allocated = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    std::vector<QImage> kept;
    kept.reserve(200);
    qsizetype pixels = 0;
    const std::size_t before = allocated();
    for (int i = 0; i < 200; ++i) {
        QImage image(90, 22, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        paintImage(image, [&](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addText(QPointF(2, 16), QFont(QStringLiteral("DejaVu Sans"), 12),
                         QStringLiteral("Label %1 Street").arg(i));
            p.strokePath(path, QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.fillPath(path, Qt::black);
        });
        pixels += image.sizeInBytes();
        kept.push_back(image);
    }
    const std::size_t grown = allocated() - before;
    EXPECT_LT(grown, 3 * static_cast<std::size_t>(pixels))
        << grown << " bytes for " << pixels << " of pixels";
}
