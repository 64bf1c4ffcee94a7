#pragma once

#include "platform/reactive/AnyCancellable.h"

#include <QLatin1String>
#include <QStringList>

namespace orvel {

class UserDefaults;
namespace rx {
template <class T, class E>
class AnyPublisher;
struct Never;
} // namespace rx

namespace OrvelConstants {
// Mobile numbers the sign-in sheet accepts even when they do not match the mobile pattern. Empty
// in every flavour.
QStringList phoneNumbers();
} // namespace OrvelConstants

// Names of the notifications posted inside the process, on NotificationCenter::defaultCenter().
namespace NotificationName {
inline constexpr QLatin1String deviceDidShakeNotification{"MyDeviceDidShakeNotification"};
inline constexpr QLatin1String batchLocationTrackingNotification{"batchLocationTrackingNotification"};
inline constexpr QLatin1String signInSuccessNotification{"signInSuccessNotification"};
inline constexpr QLatin1String signInFailorCancelNotification{"signInFailorCancelNotification"};
// The window came back after it had lost its activation (the app returns to the foreground), and
// the window became active (each time, the first included).
inline constexpr QLatin1String willEnterForegroundNotification{"ApplicationWillEnterForegroundNotification"};
inline constexpr QLatin1String didBecomeActiveNotification{"ApplicationDidBecomeActiveNotification"};
} // namespace NotificationName

// Three flags kept in the user defaults each call is given. Each can be read, written and
// observed: an observer hears the value at subscription, every change of the stored value and every write
// made through these setters, one that keeps the stored value included. Include
// "platform/reactive/AnyPublisher.h" to use the publishers.
namespace OrvelUserDefaults {

inline constexpr QLatin1String showPulseKey{"HAS_OPEN_PARKING_LENGEND_ONCE"};
inline constexpr QLatin1String isShownParkingLegendKey{"HAS_SHOWN_PARKING_LEGEND_ONCE"};
inline constexpr QLatin1String isAppOpenAtLeastOneKey{"IS_OPENED_AT_LEAST_ONE_TIME"};

// Whether closing the parking legend has run its hint: 0 not yet; 1 when the traveller first closes
// the parking legend after it opened itself; 2 one second later. It keeps the hint from running
// twice; the pulse on the map follows isShownParkingLegend. Absent reads 0.
qint64 showPulse(const UserDefaults& defaults);
void setShowPulse(UserDefaults& defaults, qint64 value);
rx::AnyPublisher<qint64, rx::Never> showPulsePublisher(UserDefaults& defaults);

// Whether the parking legend opened itself: 0 never, 1 it did, 2 chosen again since. Absent reads 0.
qint64 isShownParkingLegend(const UserDefaults& defaults);
void setIsShownParkingLegend(UserDefaults& defaults, qint64 value);
rx::AnyPublisher<qint64, rx::Never> isShownParkingLegendPublisher(UserDefaults& defaults);

// Whether the app has been opened before. Absent reads false.
bool isAppOpenAtLeastOne(const UserDefaults& defaults);
void setIsAppOpenAtLeastOne(UserDefaults& defaults, bool value);
rx::AnyPublisher<bool, rx::Never> isAppOpenAtLeastOnePublisher(UserDefaults& defaults);

} // namespace OrvelUserDefaults
} // namespace orvel
