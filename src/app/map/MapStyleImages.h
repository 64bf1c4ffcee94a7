#pragma once

#include "platform/map/Style.h"

#include <QImage>
#include <QString>

#include <optional>

namespace orvel {

// The pin images the stop annotations and the parking layers name, drawn from the app's image
// catalogue in the current appearance. Registering stops at the first image the style refuses
// (debug line "Load style error: ..."); the rest come back with the next style load.

// The 26 stop and parking pins: each stop type, on-street state and off-street state under its
// raw value, each followed by its "_selected" form.
void registerPointImages(map::Style& style, bool darkAppearance);
// The 12 favourite stop pins: "<type>_favourited" for every stop type, then
// "<type>_selected_favourited".
void registerFavouriteStopImages(map::Style& style, bool darkAppearance);

// Draws the pins of both registrations in one appearance on a worker, for the registrations in
// that appearance to take instead of drawing them (at start-up the map's first style registers them
// just before its first frame). Only the first call draws; each image is taken once.
void drawPinImagesAhead(bool darkAppearance);
// The image of `asset` drawn ahead in this appearance, waiting for the drawing when it is still
// under way; none when nothing was drawn ahead in it or the image was taken already. The
// registrations take their pins here first.
std::optional<QImage> takePinImageDrawnAhead(const QString& asset, bool darkAppearance);

// A catalogue asset drawn at its natural size; where the catalogue has no art, a plain round pin
// so the map never shows a hole.
QImage mapPinImage(const QString& asset, bool darkAppearance);

} // namespace orvel
