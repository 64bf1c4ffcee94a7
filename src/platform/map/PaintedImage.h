#pragma once

#include <QImage>
#include <QPainter>

#include <utility>

namespace orvel::map {

// Paints `image` with `paint(QPainter&)` and returns what `paint` returns. A QImage keeps the
// paint engine it was painted with for as long as it lives, and the engine keeps the buffers its
// rasteriser and stroker grew to, often many times the pixels of a small image. Painting through a
// second image over the same pixels lets that engine go when painting ends, so an image that is
// kept (a tile, a label's sprite, an icon) holds its pixels alone.
template <class Paint>
decltype(auto) paintImage(QImage& image, Paint&& paint) {
    QImage canvas(image.bits(), image.width(), image.height(), image.bytesPerLine(), image.format());
    canvas.setDevicePixelRatio(image.devicePixelRatio());
    QPainter painter(&canvas);
    return std::forward<Paint>(paint)(painter);
}

} // namespace orvel::map
