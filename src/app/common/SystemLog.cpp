/*
 * Formats the message first, then logs it through "%s", so percent signs in it are not expanded
 * again.
 */
#include "app/common/SystemLog.h"

#include <QString>
#include <QtGlobal>

#include <cstdarg>

namespace orvel {

void NSLog(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const QString message = QString::vasprintf(format, arguments);
    va_end(arguments);
    QMessageLogger().info("%s", qUtf8Printable(message));
}

} // namespace orvel
