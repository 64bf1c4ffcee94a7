#pragma once

#include "app/common/Coordinate.h"
#include "app/model/PointAnnotations.h"
#include "platform/map/Camera.h"
#include "platform/map/CameraAnimator.h"
#include "platform/map/Style.h"

#include <QUrl>

#include <chrono>
#include <optional>

namespace orvel {

// What the guidance controller needs of its map: the style it draws into, the camera, the style
// it loads, the destination marker and the position feed it can leave. The app passes the
// guidance screen's own map item; tests a style of their own with a recording camera.
class GuidanceMapSurface {
public:
    virtual ~GuidanceMapSurface() = default;

    virtual map::Style& style() = 0;
    virtual double cameraBearing() const = 0;
    virtual void setCamera(const map::CameraOptions& options) = 0;
    virtual void ease(const map::CameraOptions& options, std::chrono::milliseconds duration,
                      map::AnimationCurve curve) = 0;
    virtual void cancelAnimations() = 0;
    // The map's own latest position, when it has one.
    virtual std::optional<Coordinate> latestLocation() const = 0;
    // Shows or hides the map's own position marker (its puck).
    virtual void setMapPuckVisible(bool visible) = 0;
    // Stops handing positions to the controller (after arrival).
    virtual void removeLocationConsumer() = 0;
    // The style loaded or loading; loading another one clears everything drawn and ends in a new
    // map load.
    virtual QUrl styleUri() const = 0;
    virtual void loadStyleUri(const QUrl& uri) = 0;
    // Makes the destination's annotation manager anew (it lives in the current style) holding
    // exactly `marker`.
    virtual void setDestinationMarker(const PointAnnotation& marker) = 0;
};

} // namespace orvel
