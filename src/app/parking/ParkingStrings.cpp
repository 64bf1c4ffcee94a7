/*
 * Hands QML a localised text by its key, as looked up or passed through capitalized() for titles.
 */
#include "ParkingStrings.h"

#include "app/common/LocalizedString.h"
#include "platform/foundation/Text.h"

namespace orvel {

QString ParkingStrings::text(const QString& key) const {
    return LocalizedString::lookup(key);
}

QString ParkingStrings::titleText(const QString& key) const {
    return capitalized(LocalizedString::lookup(key));
}

} // namespace orvel
