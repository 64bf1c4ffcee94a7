/*
 * Gives QML the localised text of a key as it stands, capitalised or upper-cased, or as a
 * capitalised field label ending in a colon and a space.
 */
#include "planner/PlannerText.h"

#include "app/common/LocalizedString.h"
#include "platform/foundation/Text.h"

namespace orvel {

QString PlannerText::text(const QString& key) const {
    return LocalizedString::lookup(key);
}
QString PlannerText::capitalized(const QString& key) const {
    return orvel::capitalized(LocalizedString::lookup(key));
}
QString PlannerText::upper(const QString& key) const {
    return LocalizedString::lookup(key).toUpper();
}
QString PlannerText::fieldLabel(const QString& key) const {
    return capitalized(key) + QStringLiteral(": ");
}

} // namespace orvel
