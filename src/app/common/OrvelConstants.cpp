#include "app/common/OrvelConstants.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/reactive/AnyPublisher.h"

#include <QPointer>

namespace orvel {

namespace OrvelConstants {
QStringList phoneNumbers() {
    return {};
}
} // namespace OrvelConstants

namespace OrvelUserDefaults {
namespace {

// The stored value read with the store's own typed rules, so a publisher and a plain read agree.
rx::AnyPublisher<qint64, rx::Never> integerPublisher(UserDefaults& defaults, const QString& key) {
    QPointer<UserDefaults> store(&defaults);
    return defaults.publisher(key).map(
        [store, key](const QVariant&) { return store ? store->integer(key) : 0; });
}

} // namespace

qint64 showPulse(const UserDefaults& defaults) {
    return defaults.integer(showPulseKey);
}
void setShowPulse(UserDefaults& defaults, qint64 value) {
    defaults.setValue(showPulseKey, value);
}
rx::AnyPublisher<qint64, rx::Never> showPulsePublisher(UserDefaults& defaults) {
    return integerPublisher(defaults, showPulseKey);
}

qint64 isShownParkingLegend(const UserDefaults& defaults) {
    return defaults.integer(isShownParkingLegendKey);
}
void setIsShownParkingLegend(UserDefaults& defaults, qint64 value) {
    defaults.setValue(isShownParkingLegendKey, value);
}
rx::AnyPublisher<qint64, rx::Never> isShownParkingLegendPublisher(UserDefaults& defaults) {
    return integerPublisher(defaults, isShownParkingLegendKey);
}

bool isAppOpenAtLeastOne(const UserDefaults& defaults) {
    return defaults.boolValue(isAppOpenAtLeastOneKey);
}
void setIsAppOpenAtLeastOne(UserDefaults& defaults, bool value) {
    defaults.setValue(isAppOpenAtLeastOneKey, value);
}
rx::AnyPublisher<bool, rx::Never> isAppOpenAtLeastOnePublisher(UserDefaults& defaults) {
    QPointer<UserDefaults> store(&defaults);
    const QString key = isAppOpenAtLeastOneKey;
    return defaults.publisher(key).map(
        [store, key](const QVariant&) { return store ? store->boolValue(key) : false; });
}

} // namespace OrvelUserDefaults
} // namespace orvel
