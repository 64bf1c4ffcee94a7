#include "Strings.h"

#include "app/common/LocalizedString.h"
#include "platform/foundation/Text.h"

namespace orvel {

QString Strings::text(const QString& key) const {
    return LocalizedString::lookup(key);
}

QString Strings::capitalized(const QString& key) const {
    return orvel::capitalized(LocalizedString::lookup(key));
}

QString Strings::upper(const QString& key) const {
    return LocalizedString::lookup(key).toUpper();
}

} // namespace orvel

#include "moc_Strings.cpp"
