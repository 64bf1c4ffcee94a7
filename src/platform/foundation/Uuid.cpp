#include "platform/foundation/Uuid.h"

#include <QUuid>

namespace orvel {

QString lowercaseUuidString() {
    // QUuid::createUuid() reads the system's random source: version 4, variant 1.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString uuidString() {
    return lowercaseUuidString().toUpper();
}

} // namespace orvel
