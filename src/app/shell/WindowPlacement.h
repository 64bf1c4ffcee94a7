#pragma once

#include <QMargins>
#include <QRect>
#include <QString>

#include <optional>

namespace orvel {

class UserDefaults;

// Where the window opens: where it was when the app last quit at the same scale, while that
// still fits a screen, else a phone-like 430 x 900 (smaller on a small screen) in the middle of
// the screen. The whole window, its frame (title bar and borders) included, lies on the screen.
namespace WindowPlacement {

inline constexpr QSize preferredSize{430, 900};
inline constexpr QSize minimumSize{360, 640};
// The user-defaults key of the placement (x, y, width, height) remembered at scale 1; another
// scale keeps its own under this key with "@<scale>x" after it, since its sizes are counted in
// its own larger pixels and would misplace a window at any other scale.
inline constexpr const char* geometryKey = "desktopWindowGeometry";

QString keyForScale(qreal scale);

// The first placement on a screen whose free area is `available`, for a window whose frame adds
// `frame` around it: `saved` when it lies at least half on that area (cut down and moved so its
// frame fits the area), otherwise the preferred size cut down to the area, its frame centred on
// it.
QRect firstGeometry(const std::optional<QRect>& saved, const QRect& available, const QMargins& frame = {});

std::optional<QRect> load(const UserDefaults& defaults, qreal scale = 1.0);
void save(UserDefaults& defaults, const QRect& geometry, qreal scale = 1.0);

} // namespace WindowPlacement
} // namespace orvel
