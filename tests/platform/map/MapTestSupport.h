/*
 * Builds small inputs for map tests: features, images, parsed JSON and readable gesture names. The
 * helpers are inline free functions without shared state, so several test sources can include them
 * and call them in any order. The point generator makes its features through the single-point
 * helper.
 */
#pragma once

#include "platform/map/Feature.h"
#include "platform/map/GestureRecognizer.h"

#include <QColor>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>

#include <random>
#include <string>

namespace orvel::map::test {

// A gesture's name in the logs the gesture tests compare.
inline std::string gestureName(GestureType t) {
    switch (t) {
    case GestureType::Pan:
        return "pan";
    case GestureType::Pinch:
        return "pinch";
    case GestureType::Rotate:
        return "rotate";
    case GestureType::Pitch:
        return "pitch";
    case GestureType::DoubleTapToZoomIn:
        return "double tap";
    case GestureType::SingleTap:
        return "tap";
    case GestureType::LongPress:
        return "long press";
    }
    // Reached only by a value outside the cases above, so an unnamed gesture shows up in a log
    // comparison.
    return "?";
}

inline Feature pointFeature(double lat, double lon, QJsonObject properties = {}, QJsonValue id = {}) {
    Feature f;
    f.identifier = id;
    f.properties = std::move(properties);
    f.geometry = Geometry::point({lat, lon});
    return f;
}

// Deterministic pseudo-random points around a centre.
inline FeatureList randomPoints(std::size_t count, unsigned seed = 7, double spread = 0.2) {
    // A local generator with a fixed seed repeats the same points on each call. Costs run from 0
    // to 96 and then start over, while identifiers stay distinct.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-spread, spread);
    FeatureList out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(pointFeature(48.85 + d(rng), 2.35 + d(rng),
                                   QJsonObject{{"cost", static_cast<double>(i % 97)}},
                                   static_cast<double>(i)));
    return out;
}

inline QImage solidImage(QSize size, QColor color) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(color);
    return img;
}

inline QJsonObject json(const char* text) {
    // Malformed text or a top-level array gives an empty object here, not an error.
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace orvel::map::test
