/*
 * Hands a line unchanged to orvel::print.
 */
#include "DebugLine.h"

#include "app/common/DebugLog.h"

namespace orvel::kit {

void DebugLine::print(const QString& line) const {
    // Unqualified, print would find this member and call itself.
    orvel::print(line);
}

} // namespace orvel::kit

#include "moc_DebugLine.cpp"
