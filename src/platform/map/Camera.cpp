/*
 * Converts between coordinates, a flat Mercator world one unit wide, and screen pixels, and works
 * out cameras that fit a given area. Camera changes pass through one function that cleans the
 * values and then rebuilds a pair of matrices, world to screen and back; a resize rebuilds them
 * too. The point conversions only read those matrices, so code that changes the size or camera
 * must end with a rebuild. Fitting an area changes nothing: it returns options for the caller to
 * apply.
 */
#include "Camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvel::map {

namespace {
constexpr double kDegToRad = std::numbers::pi / 180.0;

// Used before std::clamp, which passes NaN through unchanged.
double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}
} // namespace

// Skips coordinates that aren't finite and returns nothing when none remain. A single point gives
// a box of zero size, for which cameraFor() keeps the current zoom.
std::optional<CoordinateBounds> CoordinateBounds::enclosing(const std::vector<LatLng>& coordinates) {
    std::optional<CoordinateBounds> box;
    for (const LatLng& c : coordinates) {
        if (!std::isfinite(c.latitude) || !std::isfinite(c.longitude))
            continue;
        if (!box) {
            box = CoordinateBounds{c, c};
            continue;
        }
        box->southwest.latitude = std::min(box->southwest.latitude, c.latitude);
        box->southwest.longitude = std::min(box->southwest.longitude, c.longitude);
        box->northeast.latitude = std::max(box->northeast.latitude, c.latitude);
        box->northeast.longitude = std::max(box->northeast.longitude, c.longitude);
    }
    return box;
}

namespace mercator {
// World width in pixels; it doubles with each whole zoom level.
double worldSize(double zoom) {
    return kTileSize * std::exp2(zoom);
}

double clampLatitude(double latitude) {
    return std::clamp(finiteOr(latitude, 0), -kMaxLatitude, kMaxLatitude);
}

double wrapLongitude(double longitude) {
    longitude = finiteOr(longitude, 0);
    // Values in range return untouched, so both -180 and 180 survive as given.
    if (longitude >= -180 && longitude <= 180)
        return longitude;
    // 190 becomes 370, then 10, then -170. fmod keeps the sign of its input, so -190 first gives
    // -10 and needs the added 360 to end at 170.
    double wrapped = std::fmod(longitude + 180.0, 360.0);
    if (wrapped < 0)
        wrapped += 360.0;
    return wrapped - 180.0;
}

// x grows eastward and y southward, with latitude 0, longitude 0 at (0.5, 0.5). Latitude is
// clamped because y has no limit towards the poles. Longitude is not wrapped, so 190 gives an x
// just above 1 and shapes crossing the 180th meridian stay in one piece.
QPointF project(LatLng c) {
    const double lat = clampLatitude(c.latitude) * kDegToRad;
    const double x = (finiteOr(c.longitude, 0) + 180.0) / 360.0;
    const double y = 0.5 - std::log(std::tan(std::numbers::pi / 4 + lat / 2)) / (2 * std::numbers::pi);
    return {x, y};
}

// Inverse of project(): y = 0.5 gives n = 0 and latitude 0. The result is neither clamped nor
// wrapped; pointToCoordinate() does that.
LatLng unproject(QPointF p) {
    const double lon = p.x() * 360.0 - 180.0;
    const double n = std::numbers::pi - 2 * std::numbers::pi * p.y();
    const double lat = std::atan(std::sinh(n)) / kDegToRad;
    return {lat, lon};
}

double metresPerPixel(double latitude, double zoom) {
    constexpr double kEarthCircumference = 40075016.686;
    // Mercator stretches with latitude: at 60 degrees a pixel covers half the metres it does at
    // the equator.
    return std::cos(clampLatitude(latitude) * kDegToRad) * kEarthCircumference / worldSize(zoom);
}
} // namespace mercator

double normaliseBearing(double degrees) {
    if (!std::isfinite(degrees))
        return 0;
    double b = std::fmod(degrees, 360.0);
    if (b < 0)
        b += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360; returning 0 keeps the result below
    // 360.
    return b >= 360.0 ? 0.0 : b;
}

Transform::Transform(QSizeF size, CameraState camera)
    : m_size(size)
    , m_camera(camera) {
    setCamera(camera);
}

void Transform::setSize(QSizeF size) {
    // At least one pixel each way, because update() divides by a camera distance derived from the
    // height.
    m_size = QSizeF(std::max(1.0, finiteOr(size.width(), 1)), std::max(1.0, finiteOr(size.height(), 1)));
    update();
}

void Transform::setCamera(const CameraState& camera) {
    // Every option is filled in, so apply() replaces the whole camera.
    CameraOptions all{camera.center, camera.padding, camera.zoom, camera.bearing, camera.pitch};
    apply(all);
}

// Options left unset keep their current values. A zoom or pitch that isn't finite also keeps the
// current one, while a bad bearing, padding side or centre coordinate becomes 0.
void Transform::apply(const CameraOptions& o) {
    if (o.center)
        m_camera.center = {mercator::clampLatitude(o.center->latitude),
                           mercator::wrapLongitude(o.center->longitude)};
    if (o.padding) {
        auto clean = [](double v) { return std::max(0.0, finiteOr(v, 0)); };
        m_camera.padding = {clean(o.padding->top), clean(o.padding->left), clean(o.padding->bottom),
                            clean(o.padding->right)};
    }
    if (o.zoom)
        m_camera.zoom = std::clamp(finiteOr(*o.zoom, m_camera.zoom), mercator::kMinZoom, mercator::kMaxZoom);
    if (o.bearing)
        m_camera.bearing = normaliseBearing(*o.bearing);
    if (o.pitch)
        m_camera.pitch = std::clamp(finiteOr(*o.pitch, m_camera.pitch), 0.0, kMaxPitch);
    update();
}

EdgeInsets Transform::effectivePadding() const {
    // Padding larger than the view shrinks proportionally, leaving the camera centre inside the view.
    EdgeInsets p = m_camera.padding;
    const double w = m_size.width(), h = m_size.height();
    // In a view 100 wide, left 90 and right 60 are scaled by 2/3 to 60 and 40. Only the copy
    // changes, so the full padding returns when the view grows.
    if (p.left + p.right > w) {
        const double k = w / (p.left + p.right);
        p.left *= k;
        p.right *= k;
    }
    if (p.top + p.bottom > h) {
        const double k = h / (p.top + p.bottom);
        p.top *= k;
        p.bottom *= k;
    }
    return p;
}

// The screen point where the camera centre appears: the middle of the unpadded area. Width 400
// with 100 of left padding gives x = 250.
QPointF Transform::focalPoint() const {
    const EdgeInsets p = effectivePadding();
    return {p.left + (m_size.width() - p.left - p.right) / 2,
            p.top + (m_size.height() - p.top - p.bottom) / 2};
}

// In pixels and proportional to the height, so the perspective looks alike at different view
// sizes. update() and screenToNormalised() must use the same distance, or the horizon limit won't
// match the matrix.
double Transform::cameraDistance() const {
    return 1.5 * m_size.height();
}

void Transform::update() {
    const double scale = mercator::worldSize(m_camera.zoom);
    const QPointF c = mercator::project(m_camera.center);
    const QPointF f = focalPoint();
    const double pitch = m_camera.pitch * kDegToRad;
    const double d = cameraDistance();

    QTransform world;
    // Within one QTransform the call made last acts on the point first: the camera centre moves to
    // the origin, then the world is scaled to pixels around it.
    world.scale(scale, scale);
    world.translate(-c.x(), -c.y());
    // QTransform composes left to right: a point goes through `world`, then rotation, then perspective.
    QTransform rotate;
    // The map turns against the bearing, so the direction of the bearing points up on screen.
    rotate.rotate(-m_camera.bearing);
    // Ground plane (gx, gy) relative to the focal point -> screen, tilted by the pitch:
    //   sx = d*gx / (d - gy*sin p), sy = d*gy*cos p / (d - gy*sin p)
    const QTransform perspective(1, 0, 0, 0, std::cos(pitch), -std::sin(pitch) / d, 0, 0, 1);
    QTransform toFocal;
    toFocal.translate(f.x(), f.y());
    m_worldToScreen = world * rotate * perspective * toFocal;
    bool invertible = false;
    m_screenToWorld = m_worldToScreen.inverted(&invertible);
    if (!invertible)
        m_screenToWorld = QTransform();
}

QPointF Transform::normalisedToScreen(QPointF world) const {
    return m_worldToScreen.map(world);
}

QPointF Transform::screenToNormalised(QPointF screen) const {
    // Points at or above the horizon have no ground position: clamp them just below it.
    const double pitch = m_camera.pitch * kDegToRad;
    // Without pitch there is no horizon, and the division by its sine below would fail.
    if (pitch > 0) {
        const double d = cameraDistance();
        const QPointF f = focalPoint();
        const double horizon = -d * std::cos(pitch) / std::sin(pitch); // relative to the focal point
        // The horizon offset is negative, so 0.98 moves the limit slightly down, onto the ground.
        // With height 600, pitch 45 and no padding, d is 900 and the limit is 300 - 882 = -582,
        // well above the view.
        const double minY = f.y() + horizon * 0.98;
        if (screen.y() < minY)
            screen.setY(minY);
    }
    return m_screenToWorld.map(screen);
}

QPointF Transform::coordinateToPoint(LatLng coordinate) const {
    return normalisedToScreen(mercator::project(coordinate));
}

LatLng Transform::pointToCoordinate(QPointF point) const {
    const LatLng raw = mercator::unproject(screenToNormalised(point));
    // A view can show area beyond the world's edges, so the raw result may be out of range.
    return {mercator::clampLatitude(raw.latitude), mercator::wrapLongitude(raw.longitude)};
}

// With a bearing or pitch the visible area is a tilted quadrilateral, and this upright box around
// its corners covers more than is seen. Its x range may leave 0 to 1, as nothing is wrapped.
QRectF Transform::visibleWorldBounds() const {
    const double w = m_size.width(), h = m_size.height();
    const QPointF corners[] = {screenToNormalised({0, 0}), screenToNormalised({w, 0}),
                               screenToNormalised({0, h}), screenToNormalised({w, h})};
    double x0 = corners[0].x(), x1 = x0, y0 = corners[0].y(), y1 = y0;
    for (const QPointF& p : corners) {
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

CameraOptions Transform::cameraFor(const std::vector<LatLng>& coordinates, const EdgeInsets& padding,
                                   std::optional<double> bearing, std::optional<double> pitch) const {
    const auto box = CoordinateBounds::enclosing(coordinates);
    // Empty options leave the camera as it is when applied.
    if (!box)
        return {};
    return cameraFor(*box, padding, bearing, pitch);
}

CameraOptions Transform::cameraFor(const CoordinateBounds& bounds, const EdgeInsets& padding,
                                   std::optional<double> bearing, std::optional<double> pitch) const {
    const double b = normaliseBearing(bearing.value_or(m_camera.bearing));
    const double p = std::clamp(finiteOr(pitch.value_or(m_camera.pitch), 0), 0.0, kMaxPitch);
    const QPointF sw = mercator::project(bounds.southwest);
    const QPointF ne = mercator::project(bounds.northeast);
    const QPointF corners[] = {sw, ne, {sw.x(), ne.y()}, {ne.x(), sw.y()}};

    // Extent of the box in a frame rotated by the bearing (zoom 0, world units).
    const double r = -b * kDegToRad;
    const double cs = std::cos(r), sn = std::sin(r);
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (const QPointF& c : corners) {
        const double x = c.x() * cs - c.y() * sn;
        const double y = c.x() * sn + c.y() * cs;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    // The centre of the rotated extent, back in world units.
    const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    // The transposed rotation undoes the turn above. The midpoint is taken in projected units, so
    // it is the middle on screen, not the mean latitude.
    const QPointF centre(mx * cs + my * sn, -mx * sn + my * cs);

    const auto clean = [](double v) { return std::max(0.0, finiteOr(v, 0)); };
    // Padding may exceed the view; one pixel is kept so that the logarithm below has a positive
    // input.
    const double availW = std::max(1.0, m_size.width() - clean(padding.left) - clean(padding.right));
    const double availH = std::max(1.0, m_size.height() - clean(padding.top) - clean(padding.bottom));
    const double extentW = (x1 - x0) * mercator::kTileSize;
    const double extentH = (y1 - y0) * mercator::kTileSize;
    double zoom = m_camera.zoom;
    if (extentW > 1e-12 || extentH > 1e-12) {
        // A flat side gets a huge scale, so the other side decides. If both are flat, the current
        // zoom stays.
        const double scaleX = extentW > 1e-12 ? availW / extentW : 1e300;
        const double scaleY = extentH > 1e-12 ? availH / extentH : 1e300;
        // The smaller scale fits both sides: 800 pixels for an extent of 100 is a factor of 8, or
        // zoom 3.
        zoom = std::log2(std::min(scaleX, scaleY));
    }
    zoom = std::clamp(zoom, mercator::kMinZoom, mercator::kMaxZoom);

    // The camera is centred on the padded area, so the centre coordinate is the box centre.
    CameraOptions out;
    out.center = mercator::unproject(centre);
    out.zoom = zoom;
    out.bearing = b;
    out.pitch = p;
    // Belongs with the centre: without this padding the focal point, and so the box, would sit
    // elsewhere on screen.
    out.padding =
        EdgeInsets{clean(padding.top), clean(padding.left), clean(padding.bottom), clean(padding.right)};
    return out;
}

} // namespace orvel::map
