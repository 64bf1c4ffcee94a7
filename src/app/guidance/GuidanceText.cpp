#include "guidance/GuidanceText.h"

#include "app/common/LocalizedString.h"

namespace orvel {

QString GuidanceText::text(const QString& key) const {
    return LocalizedString::lookup(key);
}

} // namespace orvel
