#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvel::identity {

// Where the session's tokens are kept at rest, apart from the settings: the desktop's secret
// store (a Secret Service on the session bus) where one runs, else files only their owner can
// read. Values are small; a read and a write each tell their result once the store knows it.
// Nothing here ever logs a value.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // Tells `done` the value kept under `key`, or nothing (none kept, or the store could not be
    // read): at once where the store answers at once, else when it has answered (on the thread
    // that read). Never waits for the answer inside the call.
    using ReadDone = std::function<void(std::optional<QByteArray> value)>;
    virtual void read(const QString& key, ReadDone done) = 0;
    // Tells `done` whether the value was kept: at once where the store answers at once, else when
    // it has answered (on the thread that wrote). The previous value stays on failure.
    using WriteDone = std::function<void(bool kept)>;
    virtual void write(const QString& key, const QByteArray& value, WriteDone done) = 0;
    virtual void remove(const QString& key) = 0;
    // For messages: "secret service" or "owner-only files".
    virtual QString kind() const = 0;

    // The process's store: the Secret Service where one answers on the session bus, else owner-only
    // files under the user's data folder ("<data>/orvel/secrets"). With ORVEL_TEST_MODE set it is
    // owner-only files in a temporary folder of this run ("orvel-test-secrets-<pid>-XXXXXX"), so
    // tests never touch the user's secrets; the folder goes at exit.
    static SecretStore& shared();
    // Removes the test-run folders under `parent` whose run has ended without removing its own (a
    // killed run's tokens). The shared store does so before it makes its own folder.
    static void removeTestFoldersOfEndedRuns(const QString& parent);
    // Replaces the shared store (nullptr: back to the default); answers the previous replacement.
    static SecretStore* setSharedForTesting(SecretStore* store);
    // Whether a Secret Service is registered on the session bus right now.
    static bool secretServiceAvailable();
};

// One file per key in a folder: the folder is made owner-only (0700), each file is written
// atomically and is owner-only (0600) from its first byte. Keys are turned into safe file names.
class FileSecretStore final : public SecretStore {
public:
    explicit FileSecretStore(QString folder);

    std::optional<QByteArray> read(const QString& key) const;
    void read(const QString& key, ReadDone done) override; // done at once
    void write(const QString& key, const QByteArray& value, WriteDone done) override; // done at once
    void remove(const QString& key) override;
    QString kind() const override { return QStringLiteral("owner-only files"); }

    QString folder() const { return m_folder; }
    QString pathOf(const QString& key) const;

private:
    bool ensureFolder() const;
    QString m_folder;
};

// The desktop's secret store through QtKeychain, under one service name. What it holds is asked
// for once per key and then kept in memory: reads of a key before the service's answer all hear
// that answer, and an answer that has not come within 10 s counts as nothing kept (not
// remembered: the next read asks again). Writes and removals go to the store in the background,
// in order, and a write tells its result when the store has answered.
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(QString service);
    ~KeychainSecretStore() override;

    void read(const QString& key, ReadDone done) override;
    void write(const QString& key, const QByteArray& value, WriteDone done) override;
    void remove(const QString& key) override;
    QString kind() const override { return QStringLiteral("secret service"); }

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

} // namespace orvel::identity
