/*
 * Looks the key up in LocalizedString on every call, keeping no text itself, and reshapes the
 * result for the view.
 */
#include "Strings.h"

#include "app/common/LocalizedString.h"
#include "app/common/StringFormat.h"
#include "platform/foundation/Text.h"

#include <vector>

namespace orvel {

QString Strings::text(const QString& key) const {
    return LocalizedString::lookup(key);
}

QString Strings::capitalized(const QString& key) const {
    // Without the qualifier the name would resolve to this method, which would call itself without
    // end.
    return orvel::capitalized(LocalizedString::lookup(key));
}

QString Strings::upper(const QString& key) const {
    return LocalizedString::lookup(key).toUpper();
}

QString Strings::format(const QString& key, const QStringList& arguments) const {
    std::vector<FormatArgument> values(arguments.begin(), arguments.end());
    return formatString(LocalizedString::lookup(key), values);
}

} // namespace orvel

#include "moc_Strings.cpp"
