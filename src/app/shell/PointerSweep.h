#pragma once

#include <QString>
#include <QStringList>

class QQuickWindow;

namespace orvel {

// Checks, for a scripted test session, that the map takes the pointer exactly where nothing is
// drawn over it. Over a grid of window points `spacing` apart it sends, through the window as the
// window system does, a right press and release (the long press: few controls act on it) and a
// small wheel turn, while every map in the window records what reaches it and keeps it from its
// own handling (no pin drops, no zoom). A point is covered when an item painted after the map
// that lies under it (not one of the map's own items) paints there: a filled or bordered
// rectangle, an image, a text, a shape, anything else that draws. A point covered only by a
// card's shadow is left out (neither answer is a fault there).
// A fault at a point is measured once more against the window as it is then painted, so a surface
// that appears or goes away while the sweep runs (a notice timing out) is not blamed for it.
// Returns one line per fault, named by `state`, the point and the item drawn there or the item
// that took the press instead of the map; empty when the window keeps the rule.
QStringList sweepPointer(QQuickWindow& window, const QString& state, int spacing);

} // namespace orvel
