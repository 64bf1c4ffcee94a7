#include "app/common/OrvelConstants.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/PassthroughSubject.h"

#include <QObject>
#include <QPointer>

namespace orvel {

namespace OrvelConstants {
QStringList phoneNumbers() {
    return {};
}
} // namespace OrvelConstants

namespace OrvelUserDefaults {
namespace {

// The store tells its observers of changes only; the flags' observers hear of every write made
// through their setters. A write that keeps the stored value is told through this subject, which
// lives as a child of the store it belongs to (the key travels with it).
class SameValueWrites : public QObject {
public:
    explicit SameValueWrites(QObject* parent) : QObject(parent) { setObjectName(objectNameOfWrites()); }
    static QString objectNameOfWrites() { return QStringLiteral("orvelSameValueFlagWrites"); }
    static SameValueWrites& of(UserDefaults& defaults) {
        auto* writes = defaults.findChild<SameValueWrites*>(objectNameOfWrites(), Qt::FindDirectChildrenOnly);
        return writes ? *writes : *new SameValueWrites(&defaults);
    }
    rx::PassthroughSubject<QString> keys;
};

void write(UserDefaults& defaults, const QString& key, const QVariant& value) {
    if (defaults.object(key) == value) {
        SameValueWrites::of(defaults).keys.send(key);
        return;
    }
    defaults.setValue(key, value);
}

// The value at subscription, each change, and each write of the same value through a setter.
rx::AnyPublisher<QVariant, rx::Never> writes(UserDefaults& defaults, const QString& key) {
    return defaults.publisher(key).merge(
        SameValueWrites::of(defaults)
            .keys.filter([key](const QString& written) { return written == key; })
            .map([](const QString&) { return QVariant(); }));
}

// The stored value read with the store's own typed rules, so a publisher and a plain read agree.
rx::AnyPublisher<qint64, rx::Never> integerPublisher(UserDefaults& defaults, const QString& key) {
    QPointer<UserDefaults> store(&defaults);
    return writes(defaults, key).map([store, key](const QVariant&) {
        return store ? store->integer(key) : 0;
    });
}

} // namespace

qint64 showPulse(const UserDefaults& defaults) {
    return defaults.integer(showPulseKey);
}
void setShowPulse(UserDefaults& defaults, qint64 value) {
    write(defaults, showPulseKey, qlonglong(value));
}
rx::AnyPublisher<qint64, rx::Never> showPulsePublisher(UserDefaults& defaults) {
    return integerPublisher(defaults, showPulseKey);
}

qint64 isShownParkingLegend(const UserDefaults& defaults) {
    return defaults.integer(isShownParkingLegendKey);
}
void setIsShownParkingLegend(UserDefaults& defaults, qint64 value) {
    write(defaults, isShownParkingLegendKey, qlonglong(value));
}
rx::AnyPublisher<qint64, rx::Never> isShownParkingLegendPublisher(UserDefaults& defaults) {
    return integerPublisher(defaults, isShownParkingLegendKey);
}

bool isAppOpenAtLeastOne(const UserDefaults& defaults) {
    return defaults.boolValue(isAppOpenAtLeastOneKey);
}
void setIsAppOpenAtLeastOne(UserDefaults& defaults, bool value) {
    write(defaults, isAppOpenAtLeastOneKey, value);
}
rx::AnyPublisher<bool, rx::Never> isAppOpenAtLeastOnePublisher(UserDefaults& defaults) {
    QPointer<UserDefaults> store(&defaults);
    const QString key = isAppOpenAtLeastOneKey;
    return writes(defaults, key).map([store, key](const QVariant&) {
        return store ? store->boolValue(key) : false;
    });
}

} // namespace OrvelUserDefaults
} // namespace orvel
