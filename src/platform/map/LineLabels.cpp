/*
 * Turns a polyline and glyph widths into label placements, working in distances walked along the
 * line rather than in x and y. Unusable input gives an empty result before any placing starts; the
 * line is then reduced to distinct points with running lengths and segment headings. Each
 * candidate anchor claims a stretch of that length, is tested for fit and bends, and has its glyph
 * centres mapped back to points and angles. Nothing is kept between calls.
 */
#include "LineLabels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvel::map {

namespace {
// Bounds the work for a very long line or a tiny spacing. The anchors kept are still centred as a
// group, since the first one is reckoned from the capped count.
constexpr std::size_t kMaxAnchorsPerLine = 4096;

double degrees(QPointF from, QPointF to) {
    return std::atan2(to.y() - from.y(), to.x() - from.x()) * 180.0 / std::numbers::pi;
}

// Folds an angle into (-180, 180].
double folded(double angle) {
    // The difference of two atan2 headings is less than a turn either way, so one step is enough:
    // going from 170 to -170 gives -340, which folds to 20.
    while (angle > 180)
        angle -= 360;
    while (angle <= -180)
        angle += 360;
    return angle;
}
} // namespace

std::vector<LineLabelPlacement> placeAlongLine(const std::vector<QPointF>& line,
                                               const std::vector<double>& advances,
                                               const LineLabelOptions& options) {
    std::vector<LineLabelPlacement> out;
    double labelLength = 0;
    for (const double advance : advances) {
        if (!std::isfinite(advance) || advance < 0)
            return out;
        labelLength += advance;
    }
    if (advances.empty() || labelLength <= 0)
        return out;

    // Repeated points have no direction: the walk skips them.
    std::vector<QPointF> points;
    points.reserve(line.size());
    for (const QPointF& p : line) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return out;
        if (points.empty() || std::hypot(p.x() - points.back().x(), p.y() - points.back().y()) > 1e-6)
            points.push_back(p);
    }
    if (points.size() < 2)
        return out;
    std::vector<double> walked(points.size(), 0.0);
    for (std::size_t i = 1; i < points.size(); ++i)
        walked[i] =
            walked[i - 1] + std::hypot(points[i].x() - points[i - 1].x(), points[i].y() - points[i - 1].y());
    const double total = walked.back();
    if (labelLength > total)
        return out;
    std::vector<double> heading(points.size() - 1);
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        heading[i] = degrees(points[i], points[i + 1]);

    // The segment a distance along the line falls on, and the point there.
    auto segmentAt = [&](double distance) {
        // Finds the last vertex at or before the distance, so a distance exactly on a vertex
        // belongs to the segment that starts there. The clamps keep a start just below 0 on the
        // first segment and the line's very end on the last.
        const auto it = std::upper_bound(walked.begin(), walked.end(), distance);
        const auto index = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, it - walked.begin() - 1));
        return std::min(index, points.size() - 2);
    };
    auto pointAt = [&](double distance, std::size_t segment) {
        // Relies on the repeated points having been dropped above: a segment of no length would
        // divide by zero here.
        const double length = walked[segment + 1] - walked[segment];
        const double t = std::clamp((distance - walked[segment]) / length, 0.0, 1.0);
        return points[segment] + (points[segment + 1] - points[segment]) * t;
    };

    const double spacing = std::isfinite(options.spacing) ? std::max(options.spacing, 1.0) : total;
    const auto count =
        total >= spacing ? std::min(kMaxAnchorsPerLine, static_cast<std::size_t>(std::floor(total / spacing)))
                         : std::size_t{1};
    // Leaves equal room at both ends: a line of 600 with spacing 250 has 2 anchors, the first at
    // (600 - 250) / 2 = 175 and the next at 425.
    const double first = (total - static_cast<double>(count - 1) * spacing) / 2;
    const double maxAngle = std::isfinite(options.maxAngle) ? std::max(options.maxAngle, 0.0) : 180.0;

    for (std::size_t k = 0; k < count; ++k) {
        const double anchor = first + static_cast<double>(k) * spacing;
        const double start = anchor - labelLength / 2, end = anchor + labelLength / 2;
        // The tolerance lets a label exactly as long as its line survive rounding.
        if (start < -1e-9 || end > total + 1e-9)
            continue;
        // Every vertex the label passes over must turn the line by no more than the limit.
        bool bendsTooMuch = false;
        for (std::size_t j = 1; j + 1 < points.size() && !bendsTooMuch; ++j) {
            if (walked[j] <= start || walked[j] >= end)
                continue;
            // Turns are judged one by one and not summed: with a limit of 45, two bends of 30
            // under one label pass.
            const double turn = folded(heading[j] - heading[j - 1]);
            bendsTooMuch = std::abs(turn) > maxAngle;
        }
        if (bendsTooMuch)
            continue;

        const std::size_t startSegment = segmentAt(start), endSegment = segmentAt(end);
        const QPointF from = pointAt(start, startSegment), to = pointAt(end, endSegment);
        // A label whose run points left would read upside down: it is laid from the other end.
        const bool flip = options.keepUpright && to.x() < from.x();

        LineLabelPlacement placement;
        const std::size_t anchorSegment = segmentAt(anchor);
        placement.anchor = pointAt(anchor, anchorSegment);
        placement.glyphs.reserve(advances.size());
        double before = 0;
        for (const double advance : advances) {
            const double centre = before + advance / 2;
            // Flipped, the first glyph sits nearest the far end. Advances 10 and 20 on the stretch
            // 100 to 130 have centres at 105 and 120, or at 125 and 110 when flipped.
            const double at = flip ? end - centre : start + centre;
            const std::size_t segment = segmentAt(at);
            double angle = heading[segment];
            if (flip)
                angle = folded(angle + 180);
            placement.glyphs.push_back({pointAt(at, segment), angle});
            before += advance;
        }
        out.push_back(std::move(placement));
    }
    return out;
}

QRectF glyphBox(const LineGlyph& glyph, double width, double height) {
    const double radians = glyph.angle * std::numbers::pi / 180;
    // The upright box round a turned rectangle sums the projections of both sides on each axis: 20
    // by 10 turned by 90 degrees becomes 10 by 20.
    const double c = std::abs(std::cos(radians)), s = std::abs(std::sin(radians));
    const double halfWidth = (width * c + height * s) / 2, halfHeight = (width * s + height * c) / 2;
    return {glyph.centre.x() - halfWidth, glyph.centre.y() - halfHeight, 2 * halfWidth, 2 * halfHeight};
}

} // namespace orvel::map
