/*
 * Formats a service error as one line; the message goes in last, so a "%1" inside it stays
 * untouched.
 */
#include "platform/identity/IdentityServiceError.h"

namespace orvel::identity {

QString ServiceError::description() const {
    return QStringLiteral("%1 %2: %3").arg(QLatin1String(domain)).arg(numericCode()).arg(message);
}

} // namespace orvel::identity
