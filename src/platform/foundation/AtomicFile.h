#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace orvel {

// Replaces the file at `path` with `bytes`, all or nothing: the bytes go to a temporary file beside
// it (given `permissions` before its first byte), which is flushed, synced and renamed over the
// old file only when every step succeeded. On any failure (a full disk, a file-size limit, a
// read-only folder) the temporary file is removed and the old file stays exactly as it was.
// Answers an empty text on success, else why it failed. The folder must exist.
QString replaceFileAtomically(const QString& path, const QByteArray& bytes,
                              QFileDevice::Permissions permissions);

} // namespace orvel
