#include "platform/foundation/AtomicFile.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace orvel {

QString replaceFileAtomically(const QString& path, const QByteArray& bytes,
                              QFileDevice::Permissions permissions) {
    // Unbuffered: an out-of-space error shows at the write that meets it, not only at a flush
    // whose failure a commit could go on to rename over the old file.
    QSaveFile file(path);
    const auto failed = [&file, &path](const char* step, const QString& reason) {
        file.cancelWriting();
        return QStringLiteral("cannot write %1 (%2): %3").arg(path, QLatin1String(step), reason);
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed("creating the temporary file", file.errorString());
    if (!file.setPermissions(permissions))
        return failed("narrowing the temporary file", file.errorString());
    if (file.write(bytes) != bytes.size() || file.error() != QFileDevice::NoError)
        return failed("writing", file.errorString());
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return failed("flushing", file.errorString());
    // A file system that allocates late reports a full disk only when the data reach it.
    if (::fsync(file.handle()) != 0)
        return failed("syncing", QString::fromLocal8Bit(std::strerror(errno)));
    if (!file.commit())
        return QStringLiteral("cannot write %1 (renaming): %2").arg(path, file.errorString());
    return {};
}

} // namespace orvel
