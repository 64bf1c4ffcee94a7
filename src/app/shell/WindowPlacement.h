#pragma once

#include <QRect>

#include <optional>

namespace orvel {

class UserDefaults;

// Where the window opens: where it was when the app last quit, while that still fits a screen,
// else a phone-like 430 x 900 (smaller on a small screen) in the middle of the screen.
namespace WindowPlacement {

inline constexpr QSize preferredSize{430, 900};
inline constexpr QSize minimumSize{360, 640};
// The user-defaults key of the remembered placement (x, y, width, height).
inline constexpr const char* geometryKey = "desktopWindowGeometry";

// The first placement on a screen whose free area is `available`: `saved` when it lies at least
// half on that area (its size cut down to the area), otherwise the preferred size cut down to the
// area and centred on it.
QRect firstGeometry(const std::optional<QRect>& saved, const QRect& available);

std::optional<QRect> load(const UserDefaults& defaults);
void save(UserDefaults& defaults, const QRect& geometry);

} // namespace WindowPlacement
} // namespace orvel
