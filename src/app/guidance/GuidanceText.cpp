/*
 * Looks up view texts by key and gives the shared retry wording with its capitalisation applied.
 */
#include "guidance/GuidanceText.h"

#include "app/common/LocalizedString.h"
#include "platform/foundation/Text.h"

namespace orvel {

QString GuidanceText::text(const QString& key) const {
    return LocalizedString::lookup(key);
}

QString GuidanceText::retryTitle() const {
    return capitalized(LocalizedString::Shared::retry());
}

} // namespace orvel
