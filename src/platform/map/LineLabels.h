#pragma once

#include <QPointF>
#include <QRectF>

#include <vector>

namespace orvel::map {

// Where labels go along a line on screen: the geometry of line placement, apart from fonts and
// drawing so that it can be reasoned about (and tested) on its own.
struct LineLabelOptions {
    double spacing = 250;    // screen pixels between the anchors of repeated labels
    double maxAngle = 45;    // degrees a label may bend at any one vertex
    bool keepUpright = true; // labels whose run points left are turned round to read left to right
};

struct LineGlyph {
    QPointF centre;
    double angle = 0; // degrees, clockwise from the screen's x axis
};

struct LineLabelPlacement {
    QPointF anchor;                // the label's middle, on the line
    std::vector<LineGlyph> glyphs; // in reading order, one per advance given
};

// Every place along `line` (screen points) a label of glyphs `advances` wide fits: anchors every
// `spacing` pixels, centred on the line's length, or one at the middle of a line shorter than that.
// A label longer than its line, or one that would bend more than `maxAngle` at a vertex, is left out.
std::vector<LineLabelPlacement> placeAlongLine(const std::vector<QPointF>& line,
                                               const std::vector<double>& advances,
                                               const LineLabelOptions& options);

// The screen box of a glyph `width` by `height` centred on `glyph` and turned with it.
QRectF glyphBox(const LineGlyph& glyph, double width, double height);

} // namespace orvel::map
