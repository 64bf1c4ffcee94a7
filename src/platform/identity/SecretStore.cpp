/*
 * Picks the process's secret store and implements the kind that keeps files. The default is chosen
 * once, on the first shared() call that finds no replacement: a test folder, else the Secret
 * Service, else files in the user's data folder. A later change of the environment or the bus does
 * not alter that choice. The file store does its work inside each call, so its callbacks have run
 * by the time read() or write() returns.
 */
#include "platform/identity/SecretStore.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/EndedRunFolders.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/stat.h>

namespace orvel::identity {

namespace {

constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Used both to name a test run's folder and to find those of ended runs, so the two must keep
// sharing it.
const QString kTestFolderPrefix = QStringLiteral("orvel-test-secrets-");

// One slot behind a reference: shared() reads it and setSharedForTesting() swaps it. The pointer
// is not owned, so whoever sets a store must keep it alive until it is replaced.
SecretStore*& replacement() {
    static SecretStore* store = nullptr;
    return store;
}

// A key as a file name: its SHA-256 in hex, so any key is safe and keys never show on disk.
QString fileNameOf(const QString& key) {
    // 64 hex digits and ".secret" make 71 characters whatever the key's length, and a "/" in a key
    // cannot lead out of the folder.
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex()) +
           QStringLiteral(".secret");
}

} // namespace

SecretStore& SecretStore::shared() {
    // Looked at on every call, ahead of the statics, so a replacement also takes effect after the
    // default store has been built.
    if (replacement())
        return *replacement();
    // Declared before the store because the store's initializer reads it; statics die in reverse
    // order, so the folder is removed after the store is gone.
    static const std::unique_ptr<QTemporaryDir> testFolder = []() -> std::unique_ptr<QTemporaryDir> {
        if (!qEnvironmentVariableIsSet("ORVEL_TEST_MODE"))
            return nullptr;
        removeTestFoldersOfEndedRuns(QDir::tempPath());
        return std::make_unique<QTemporaryDir>(
            QDir::tempPath() + QLatin1Char('/') +
            QString::fromStdString(runFolderPrefix(kTestFolderPrefix.toStdString())) +
            QStringLiteral("XXXXXX"));
    }();
    static const std::unique_ptr<SecretStore> store = []() -> std::unique_ptr<SecretStore> {
        if (testFolder)
            return std::make_unique<FileSecretStore>(testFolder->filePath(QStringLiteral("secrets")));
        if (secretServiceAvailable())
            return std::make_unique<KeychainSecretStore>(QStringLiteral("orvel"));
        return std::make_unique<FileSecretStore>(
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/orvel/secrets"));
    }();
    return *store;
}

void SecretStore::removeTestFoldersOfEndedRuns(const QString& parent) {
    removeFoldersOfEndedRuns(QFile::encodeName(parent).toStdString(), kTestFolderPrefix.toStdString());
}

SecretStore* SecretStore::setSharedForTesting(SecretStore* store) {
    return std::exchange(replacement(), store);
}

bool SecretStore::secretServiceAvailable() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // A service that the bus could start on demand but that is not running yet counts as absent.
    return bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
}

// ---- owner-only files ----------------------------------------------------------------------------

FileSecretStore::FileSecretStore(QString folder)
    : m_folder(std::move(folder)) {}

QString FileSecretStore::pathOf(const QString& key) const {
    return m_folder + QLatin1Char('/') + fileNameOf(key);
}

bool FileSecretStore::ensureFolder() const {
    // mkpath also succeeds for a folder that already exists, so the permissions are set again on
    // every write.
    if (!QDir().mkpath(m_folder))
        return false;
    // Owner-only whatever the umask or an older folder said.
    return ::chmod(QFile::encodeName(m_folder).constData(), 0700) == 0;
}

std::optional<QByteArray> FileSecretStore::read(const QString& key) const {
    QFile file(pathOf(key));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A kept empty value comes back as an empty array, which differs from the nullopt of a key
    // without a file.
    return file.readAll();
}

void FileSecretStore::read(const QString& key, ReadDone done) {
    done(read(key));
}

void FileSecretStore::write(const QString& key, const QByteArray& value, WriteDone done) {
    if (!ensureFolder()) {
        std::fprintf(stderr, "orvel: cannot make the owner-only folder for secrets\n");
        done(false);
        return;
    }
    // Owner-only from its first byte; on any failure the previous value stays as it was.
    const QString error = replaceFileAtomically(pathOf(key), value, kOwnerOnlyFile);
    if (!error.isEmpty()) {
        // The reason names the file (a hash of the key), never the value.
        std::fprintf(stderr, "orvel: cannot write a secret file: %s\n", qPrintable(error));
        done(false);
        return;
    }
    done(true);
}

void FileSecretStore::remove(const QString& key) {
    QFile::remove(pathOf(key));
}

} // namespace orvel::identity
