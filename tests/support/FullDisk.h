#pragma once

// A folder that runs out of space on demand, for tests of what a write does on a full disk.
//
// Two ways, one table: a 64 KiB tmpfs mounted over the folder and filled up (needs the right to
// mount, so root; otherwise the test skips that row), and the process's file-size limit brought
// down to one byte (works for any user: every write past the first byte of a file fails with
// EFBIG, as a full disk fails with ENOSPC). Either way the folder is writable until fill().

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace orvel::testing {

enum class FullDiskKind { smallTmpfs, fileSizeLimit };

inline std::string fullDiskKindName(FullDiskKind kind) {
    return kind == FullDiskKind::smallTmpfs ? "smallTmpfs" : "fileSizeLimit";
}

class FullDisk {
public:
    explicit FullDisk(FullDiskKind kind)
        : m_kind(kind) {
        if (kind == FullDiskKind::smallTmpfs) {
            const QByteArray folder = QFile::encodeName(m_dir.path());
            m_mounted = ::mount("tmpfs", folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                                "size=64k,mode=0700") == 0;
        }
    }
    ~FullDisk() {
        release();
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // Whether this kind can run here (a tmpfs needs the right to mount).
    bool usable() const { return m_dir.isValid() && (m_kind != FullDiskKind::smallTmpfs || m_mounted); }
    QString path(const QString& name = {}) const {
        return name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
    }

    // From now on writes fail for want of space.
    void fill() {
        if (m_kind == FullDiskKind::smallTmpfs) {
            QFile filler(path(QStringLiteral(".filler")));
            if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                return;
            const QByteArray block(512, 'x');
            while (filler.write(block) == block.size()) {
            }
            // The last bytes of a block too.
            while (filler.write("x", 1) == 1) {
            }
            return;
        }
        ::getrlimit(RLIMIT_FSIZE, &m_previousLimit);
        m_previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previousLimit;
        limit.rlim_cur = 1;
        m_limited = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }

    // Space again (the tmpfs filler removed, the limit back).
    void release() {
        if (m_limited) {
            ::setrlimit(RLIMIT_FSIZE, &m_previousLimit);
            std::signal(SIGXFSZ, m_previousSignal);
            m_limited = false;
        }
        QFile::remove(path(QStringLiteral(".filler")));
    }

private:
    FullDiskKind m_kind;
    QTemporaryDir m_dir;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_previousLimit{};
    void (*m_previousSignal)(int) = SIG_DFL;
};

} // namespace orvel::testing
