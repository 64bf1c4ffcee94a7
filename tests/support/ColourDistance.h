#pragma once

#include <QColor>
#include <QImage>

#include <cstdlib>

namespace orvel::test {

// How far apart two colours are: the sum of their red, green and blue differences (0 to 765).
inline int colourDistance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// How many pixels of `image` lie closer to `colour` than `tolerance`.
inline int pixelsNear(const QImage& image, const QColor& colour, int tolerance) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += colourDistance(image.pixelColor(x, y), colour) < tolerance ? 1 : 0;
    return count;
}

} // namespace orvel::test
