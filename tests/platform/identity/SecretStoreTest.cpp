// Secrets at rest: owner-only files where no secret service runs, the desktop's secret service
// where one does, and the identity client's session tokens kept there instead of the settings.
#include "EndedProcess.h"
#include "FakeSecretStore.h"
#include "FullDisk.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/identity/IdentityClient.h"
#include "platform/identity/SecretStore.h"
#include "platform/net/HttpClient.h"
#include "platform/reactive/VirtualScheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace orvel;
using namespace orvel::identity;

namespace {

mode_t modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

// A permissive umask for the scope, so owner-only modes come from the store, not the umask.
struct ScopedUmask {
    explicit ScopedUmask(mode_t mask)
        : previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous); }
    mode_t previous;
};

// A file store answers a write at once.
bool written(SecretStore& store, const QString& key, const QByteArray& value) {
    std::optional<bool> kept;
    store.write(key, value, [&](bool result) { kept = result; });
    EXPECT_TRUE(kept.has_value()) << "a file store answers a write at once";
    return kept.value_or(false);
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(FileSecretStore, KeepsValuesOwnerOnlyUnderAnyUmask) {
    ScopedUmask open(0);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("nested/secrets"));
    FileSecretStore store(folder);
    const QString key = QStringLiteral("Session/of/Kim");
    EXPECT_FALSE(store.read(key));

    ASSERT_TRUE(written(store, key, "first"));
    ASSERT_TRUE(written(store, key, "second"));
    EXPECT_EQ(store.read(key), QByteArray("second"));
    EXPECT_EQ(modeOf(folder), mode_t(0700));
    EXPECT_EQ(modeOf(store.pathOf(key)), mode_t(0600));
    const QStringList names = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(names.size(), 1) << "no temporary file left behind";
    EXPECT_FALSE(names.first().contains(QStringLiteral("Kim"))) << "file names do not show the keys";

    store.remove(key);
    EXPECT_FALSE(store.read(key));
}

TEST(FileSecretStore, AFolderThatExistedOpenIsMadeOwnerOnly) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("secrets"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    FileSecretStore store(folder);
    ASSERT_TRUE(written(store, QStringLiteral("k"), "v"));
    EXPECT_EQ(modeOf(folder), mode_t(0700));
}

TEST(FileSecretStore, AWriteThatFailsKeepsThePreviousValue) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into read-only folders";
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("secrets"));
    FileSecretStore store(folder);
    ASSERT_TRUE(written(store, QStringLiteral("k"), "kept"));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0500), 0);
    EXPECT_FALSE(written(store, QStringLiteral("k"), "lost"));
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    EXPECT_EQ(store.read(QStringLiteral("k")), QByteArray("kept"));
}

// A full disk never takes the session's tokens with it: the old value stays byte for byte and no
// temporary file is left beside it.
class FileSecretStoreOnAFullDisk : public ::testing::TestWithParam<orvel::testing::FullDiskKind> {};

TEST_P(FileSecretStoreOnAFullDisk, AFailedWriteKeepsTheOldToken) {
    orvel::testing::FullDisk disk(GetParam());
    if (!disk.usable())
        GTEST_SKIP() << "no right to mount a small tmpfs here";
    FileSecretStore store(disk.path(QStringLiteral("secrets")));
    const QString key = QStringLiteral("session");
    const QByteArray old = "eyJhbGciOiJSUzI1NiJ9.old-token.signature";
    ASSERT_TRUE(written(store, key, old));

    disk.fill();
    EXPECT_FALSE(written(store, key, QByteArray(8192, 'n')));
    disk.release();

    EXPECT_EQ(fileBytes(store.pathOf(key)), old);
    EXPECT_EQ(QDir(store.folder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(store.pathOf(key)).fileName()});
    EXPECT_TRUE(written(store, key, "new")) << "writes work again once there is space";
    EXPECT_EQ(store.read(key), QByteArray("new"));
}

INSTANTIATE_TEST_SUITE_P(Devices, FileSecretStoreOnAFullDisk,
                         ::testing::Values(orvel::testing::FullDiskKind::smallTmpfs,
                                           orvel::testing::FullDiskKind::fileSizeLimit),
                         [](const auto& info) { return orvel::testing::fullDiskKindName(info.param); });

// The secret service's answer to a write, waited for on the event loop (the service answers later).
std::optional<bool> keychainWrite(KeychainSecretStore& store, const QString& key, const QByteArray& value) {
    std::optional<bool> kept;
    store.write(key, value, [&](bool result) { kept = result; });
    // Bounded only so a service that never answers ends the test instead of hanging it.
    QDeadlineTimer bound(std::chrono::minutes(1));
    while (!kept && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return kept;
}

// The secret service's answer to a read, waited for on the event loop.
std::optional<QByteArray> keychainRead(KeychainSecretStore& store, const QString& key) {
    std::optional<std::optional<QByteArray>> value;
    store.read(key, [&](std::optional<QByteArray> result) { value = std::move(result); });
    QDeadlineTimer bound(std::chrono::minutes(1));
    while (!value && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(value.has_value()) << "the read was never answered";
    return value.value_or(std::nullopt);
}

// The real secret service, only where one answers on the session bus.
TEST(KeychainSecretStore, RoundTripWhereASecretServiceRuns) {
    if (!SecretStore::secretServiceAvailable())
        GTEST_SKIP() << "no Secret Service on the session bus";
    const QString key = QStringLiteral("orvel-test/") + QString::number(QDateTime::currentMSecsSinceEpoch());
    {
        KeychainSecretStore store(QStringLiteral("orvel-tests"));
        EXPECT_EQ(keychainWrite(store, key, "token"), true);
        EXPECT_EQ(keychainRead(store, key), QByteArray("token"));
    }
    KeychainSecretStore fresh(QStringLiteral("orvel-tests")); // reads the service itself
    EXPECT_EQ(keychainRead(fresh, key), QByteArray("token"));
    fresh.remove(key);
    EXPECT_FALSE(keychainRead(fresh, key));
}

// Where no secret service answers, a write is told it failed (not that it was done), and the
// value it tried to keep is not read back as if it had been kept.
TEST(KeychainSecretStore, AWriteNoServiceTakesIsToldItFailed) {
    if (SecretStore::secretServiceAvailable())
        GTEST_SKIP() << "a Secret Service runs here: writes are kept";
    KeychainSecretStore store(QStringLiteral("orvel-tests"));
    EXPECT_EQ(keychainWrite(store, QStringLiteral("orvel-test/unkept"), "token"), false);
    EXPECT_NE(keychainRead(store, QStringLiteral("orvel-test/unkept")), QByteArray("token"));
}

// A first read asks the service and returns at once: nothing else of the event loop runs inside
// it (a zero timer started before the read has not fired when it returns), and a second read of
// the same key meanwhile hears the same answer.
TEST(KeychainSecretStore, AFirstReadNeverWaitsInsideTheCall) {
    KeychainSecretStore store(QStringLiteral("orvel-tests"));
    const QString key = QStringLiteral("orvel-test/never-written");
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    std::vector<std::optional<QByteArray>> answers;
    store.read(key, [&](std::optional<QByteArray> value) { answers.push_back(value); });
    EXPECT_FALSE(timerRan) << "the read ran the event loop";
    store.read(key, [&](std::optional<QByteArray> value) { answers.push_back(value); });
    QDeadlineTimer bound(std::chrono::minutes(1));
    while (answers.size() < 2 && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(answers, (std::vector<std::optional<QByteArray>>{std::nullopt, std::nullopt}));
}

namespace {

struct SessionAtRest : ::testing::Test {
    std::unique_ptr<IdentityClient> makeClient(SecretStore& secrets) {
        return std::make_unique<IdentityClient>(http, QUrl(QStringLiteral("https://127.0.0.1:9/identity/v1")),
                                                IdentityOptions{"key", "p", "/identity/v1"}, defaults, clock,
                                                scheduler, &secrets);
    }
    void storeSession(const QVariantMap& record) {
        defaults.setValue(QLatin1String(IdentityClient::sessionKey), record);
    }
    QString settingsPath() const { return dir.filePath(QStringLiteral("defaults.json")); }

    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    FakeClock clock{QDateTime::currentDateTimeUtc()};
    rx::VirtualScheduler scheduler;
    net::HttpClient http;
    test::FakeSecretStore secrets;
};

const QVariantMap kPlainSession{{QStringLiteral("uid"), QStringLiteral("u1")},
                                {QStringLiteral("phoneNumber"), QStringLiteral("+15550144")},
                                {QStringLiteral("idToken"), QStringLiteral("id-token-XYZ")},
                                {QStringLiteral("refreshToken"), QStringLiteral("refresh-token-XYZ")},
                                {QStringLiteral("expiresAt"), qlonglong(4102444800)}};

} // namespace

// A session an older version kept in plain text is moved: its tokens go to the secret store, and
// the settings file no longer holds them. The next start finds the session in both places.
TEST_F(SessionAtRest, PlainTokensInTheSettingsAreMovedToTheSecretStore) {
    storeSession(kPlainSession);
    {
        auto client = makeClient(secrets);
        ASSERT_TRUE(client->currentUser());
        EXPECT_EQ(client->currentUser()->phoneNumber, QStringLiteral("+15550144"));
    }
    const QByteArray settings = fileBytes(settingsPath());
    EXPECT_FALSE(settings.contains("id-token-XYZ"));
    EXPECT_FALSE(settings.contains("refresh-token-XYZ"));
    EXPECT_TRUE(settings.contains("+15550144")) << "the record itself stays";
    ASSERT_EQ(secrets.values.size(), 1);
    const QByteArray kept = secrets.values.first();
    EXPECT_TRUE(kept.contains("id-token-XYZ") && kept.contains("refresh-token-XYZ"));

    auto restarted = makeClient(secrets);
    ASSERT_TRUE(restarted->currentUser());
    bool done = false;
    std::optional<QString> token;
    restarted->getIdToken(false, [&](std::optional<QString> t, std::optional<ServiceError>) {
        token = t;
        done = true;
    });
    scheduler.runPending();
    ASSERT_TRUE(done);
    EXPECT_EQ(token, QStringLiteral("id-token-XYZ")) << "the kept token, still valid, from the secret store";

    // Signing out takes the tokens out of the secret store too.
    EXPECT_FALSE(restarted->signOut());
    EXPECT_TRUE(secrets.values.isEmpty());
    EXPECT_FALSE(defaults.contains(QLatin1String(IdentityClient::sessionKey)));
}

TEST_F(SessionAtRest, ARecordWhoseTokensAreGoneIsNobodySignedIn) {
    QVariantMap record = kPlainSession;
    record.remove(QStringLiteral("idToken"));
    record.remove(QStringLiteral("refreshToken"));
    storeSession(record);
    auto client = makeClient(secrets);
    EXPECT_FALSE(client->currentUser());
    EXPECT_EQ(secrets.reads, 1);

    // Tokens of another user are not this record's.
    secrets.values.insert(QStringLiteral("IdentityClient_Session/p/someone-else"),
                          QJsonDocument::fromJson(R"({"idToken":"a","refreshToken":"b"})").toJson());
    EXPECT_FALSE(makeClient(secrets)->currentUser());
}

// A secret store that answers reads later (the desktop's, on the session bus): the kept user is
// the current user meanwhile, and a token request and a listener's first call wait for the answer,
// which brings the session's tokens or, with none kept, nobody signed in.
TEST_F(SessionAtRest, TheSessionWaitsForASecretStoreThatAnswersLater) {
    QVariantMap record = kPlainSession;
    record.remove(QStringLiteral("idToken"));
    record.remove(QStringLiteral("refreshToken"));
    const QString key = QStringLiteral("IdentityClient_Session/p/u1");
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "tokens kept" : "no tokens kept");
        secrets.values.clear();
        if (kept)
            secrets.values.insert(key, R"({"idToken":"id-token-XYZ","refreshToken":"refresh-token-XYZ"})");
        secrets.answerReadsLater = true;
        storeSession(record);
        auto client = makeClient(secrets);
        ASSERT_TRUE(client->currentUser());
        EXPECT_EQ(client->currentUser()->uid, QStringLiteral("u1"));
        std::vector<std::optional<UserRecord>> heard;
        auto listener = client->addStateDidChangeListener([&](const auto& user) { heard.push_back(user); });
        std::optional<std::pair<std::optional<QString>, std::optional<ServiceError>>> answer;
        client->getIdToken(false, [&](auto token, auto error) { answer.emplace(token, error); });
        scheduler.runPending();
        EXPECT_TRUE(heard.empty()) << "the listener heard before the store answered";
        EXPECT_FALSE(answer) << "the token came before the store answered";

        ASSERT_EQ(secrets.heldReads.size(), 1u);
        secrets.answerReads();
        scheduler.runPending();
        ASSERT_EQ(heard.size(), 1u);
        ASSERT_TRUE(answer);
        if (kept) {
            EXPECT_EQ(heard.front()->uid, QStringLiteral("u1"));
            EXPECT_EQ(answer->first, QStringLiteral("id-token-XYZ"));
        } else {
            EXPECT_FALSE(heard.front());
            EXPECT_FALSE(client->currentUser());
            EXPECT_FALSE(answer->first);
            ASSERT_TRUE(answer->second);
            EXPECT_EQ(answer->second->code, ServiceError::Code::userNotFound);
        }
    }
}

// Where the secret store refuses the tokens the session still works for this run, the settings
// never fall back to holding them, and the client says the tokens were not kept (for the screen),
// until a later write is accepted.
TEST_F(SessionAtRest, ARefusingSecretStoreNeverPutsTokensInTheSettings) {
    secrets.refuseWrites = true;
    storeSession(kPlainSession);
    auto client = makeClient(secrets);
    EXPECT_TRUE(client->currentUser());
    EXPECT_FALSE(fileBytes(settingsPath()).contains("token-XYZ"));
    std::vector<bool> unsaved;
    auto token = client->tokensUnsavedPublisher().sink([&](bool value) { unsaved.push_back(value); });
    EXPECT_EQ(unsaved, std::vector<bool>{true});

    // The record moved again on the next start, with the store accepting this time.
    secrets.refuseWrites = false;
    storeSession(kPlainSession);
    auto accepted = makeClient(secrets);
    std::vector<bool> told;
    auto acceptedToken = accepted->tokensUnsavedPublisher().sink([&](bool value) { told.push_back(value); });
    EXPECT_EQ(told, std::vector<bool>{false});
}

// The secret service answers a write later: the client says the tokens were not kept only once
// the store has said so, and an answer that comes after the client is gone is harmless.
TEST_F(SessionAtRest, TheTokensAreToldUnkeptWhenTheStoreAnswersLater) {
    secrets.answerLater = true;
    secrets.refuseWrites = true;
    storeSession(kPlainSession);
    auto client = makeClient(secrets);
    std::vector<bool> unsaved;
    auto token = client->tokensUnsavedPublisher().sink([&](bool value) { unsaved.push_back(value); });
    ASSERT_EQ(secrets.held.size(), 1u);
    EXPECT_EQ(unsaved, std::vector<bool>{false}) << "nothing known yet";
    secrets.answerWrites();
    EXPECT_EQ(unsaved, (std::vector<bool>{false, true}));

    storeSession(kPlainSession);
    makeClient(secrets).reset();
    ASSERT_EQ(secrets.held.size(), 1u);
    secrets.answerWrites(); // the client that wrote is gone
}

// In test runs the shared store is owner-only files in a temporary folder, never the user's.
TEST(SecretStoreShared, TestRunsUseATemporaryOwnerOnlyFolder) {
    ASSERT_TRUE(qEnvironmentVariableIsSet("ORVEL_TEST_MODE"));
    auto* files = dynamic_cast<FileSecretStore*>(&SecretStore::shared());
    ASSERT_NE(files, nullptr);
    EXPECT_TRUE(files->folder().startsWith(QDir::tempPath() + QLatin1Char('/')))
        << qPrintable(files->folder());
    ASSERT_TRUE(written(*files, QStringLiteral("k"), "v"));
    EXPECT_EQ(modeOf(files->folder()), mode_t(0700));
}

// A killed test run leaves its folder of tokens behind: the next run removes the folders of runs
// that have ended, and leaves those of runs still going and anything else in the folder alone.
TEST(SecretStoreShared, TheFoldersOfEndedTestRunsAreRemoved) {
    const pid_t endedPid = test::idOfAnEndedProcess();
    ASSERT_GT(endedPid, 0);
    QTemporaryDir parent;
    const QString running = QString::number(QCoreApplication::applicationPid());
    struct Case {
        QString name;
        bool removed;
    };
    const std::vector<Case> cases{
        {QStringLiteral("orvel-test-secrets-%1-aB3dE9").arg(endedPid), true},
        {QStringLiteral("orvel-test-secrets-%1-Zx81Qp").arg(running), false},
        {QStringLiteral("orvel-test-secrets-notapid-Zx81Qp"), false},
        {QStringLiteral("orvel-backend-%1").arg(endedPid), false},
    };
    for (const Case& c : cases) {
        FileSecretStore store(parent.filePath(c.name));
        ASSERT_TRUE(written(store, QStringLiteral("Session"), "tokens"));
    }
    SecretStore::removeTestFoldersOfEndedRuns(parent.path());
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(parent.filePath(c.name)), !c.removed) << qPrintable(c.name);
}

