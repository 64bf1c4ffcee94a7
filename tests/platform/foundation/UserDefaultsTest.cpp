/*
 * Tests a settings store that keeps its values in memory and saves changes to a JSON file. Many
 * tests write through one instance and open another on the same path, because only the second
 * shows what reached the disk. A file that cannot be read or parsed is reported through loadError
 * and kept under a time-stamped ".corrupt-" name; a failed save is reported through writeError and
 * leaves the value in memory. Observers and publishers hear of changes by key. The last suite
 * repeats the failure cases on storage that has run out of room.
 */
#include "platform/reactive/AnyPublisher.h" // before Qt headers (it names a local "emit")

#include "FullDisk.h"
#include "QtPrinters.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvel {
namespace {

// Gives each test its own temporary folder, which is removed with the fixture. The settings path
// lies in a subfolder that does not exist at first, so a first save has to create it.
class UserDefaultsTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("sub/orvel.defaults.json")); }
    // Puts raw bytes in place of the settings file without going through the store. A failed
    // ASSERT in here leaves this helper but not the test that called it.
    void writeFile(const QByteArray& bytes) {
        QDir().mkpath(m_dir.filePath(QStringLiteral("sub")));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A missing file and an empty one both read as empty bytes, so comparing with non-empty
    // content also proves that the file exists.
    QByteArray readFile(const QString& p) const {
        QFile file(p);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

// For bool, integer and double a missing key looks the same as a stored false or zero; the other
// reads return something that can be tested for absence. A settings file that does not exist yet
// is not a load error.
TEST_F(UserDefaultsTest, MissingKeysReadAsTheTypesDefaults) {
    UserDefaults defaults(path());
    EXPECT_FALSE(defaults.object(QStringLiteral("k")).isValid());
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("k")));
    EXPECT_EQ(defaults.integer(QStringLiteral("k")), 0);
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("k")), 0.0);
    EXPECT_FALSE(defaults.string(QStringLiteral("k")));
    EXPECT_FALSE(defaults.stringArray(QStringLiteral("k")));
    EXPECT_FALSE(defaults.array(QStringLiteral("k")));
    EXPECT_FALSE(defaults.dictionary(QStringLiteral("k")));
    EXPECT_FALSE(defaults.data(QStringLiteral("k")));
    EXPECT_TRUE(defaults.loadError().isEmpty());
}

TEST_F(UserDefaultsTest, ValuesSurviveARestartWithTheirTypes) {
    const QVariantMap batch{
        {QStringLiteral("mainRouteId"), QStringLiteral("r-1")},
        {QStringLiteral("reRouteIndex"), 2},
        {QStringLiteral("locations"), QVariantList{QVariantMap{{QStringLiteral("lat"), -37.8},
                                                               {QStringLiteral("long"), 145.0},
                                                               {QStringLiteral("speed"), -1.0}}}}};
    // Each row is a key and a value. Whole doubles such as 3.0 must not come back as integers, and
    // infinity has no JSON number form, so plain JSON numbers are not enough. The last row has the
    // shape of the marker used for bytes: read raw from a file, such a map would be dropped as a
    // bad marker, so saving has to keep the two apart.
    const QVariantList cases[] = {
        {QStringLiteral("bool"), true},
        {QStringLiteral("int"), 2},
        {QStringLiteral("wholeDouble"), 3.0},
        {QStringLiteral("tinyDouble"), 1e-05},
        {QStringLiteral("infinity"), std::numeric_limits<double>::infinity()},
        {QStringLiteral("text"), QStringLiteral("4.1 (87) \"quoted\"\n\u00e9\u4e2d\U0001F600")},
        {QStringLiteral("list"), QVariantList{QStringLiteral("a"), 1, 2.5, false}},
        {QStringLiteral("batches"), QVariantList{batch, batch}},
        {QStringLiteral("data"), QByteArray("\x00\x01\xff", 3)},
        {QStringLiteral("$data"), QVariantMap{{QStringLiteral("$data"), 5}}}, // looks like a tag, is not
    };
    {
        // The block ends this instance before the next one opens, so the values read below come
        // from the file.
        UserDefaults defaults(path());
        for (const auto& c : cases)
            ASSERT_TRUE(defaults.setValue(c[0].toString(), c[1])) << c[0].toString().toStdString();
    }
    UserDefaults reopened(path());
    ASSERT_TRUE(reopened.loadError().isEmpty()) << reopened.loadError().toStdString();
    for (const auto& c : cases) {
        const QVariant read = reopened.object(c[0].toString());
        SCOPED_TRACE(c[0].toString().toStdString());
        // Integers come back as 64-bit whatever their type was when stored, so the type check
        // differs for them while the number has to match.
        if (c[1].typeId() == QMetaType::Int) {
            EXPECT_EQ(read.typeId(), QMetaType::LongLong);
            EXPECT_EQ(read.toLongLong(), c[1].toLongLong());
        } else {
            EXPECT_EQ(read.typeId(), c[1].typeId());
            // QVariant compares integers of different widths by value, so the lists match although
            // their numbers are now 64-bit. The types inside containers are checked separately
            // below.
            EXPECT_EQ(read, c[1]);
        }
    }
    const auto batches = reopened.array(QStringLiteral("batches"));
    ASSERT_TRUE(batches);
    EXPECT_EQ(batches->at(0).toMap().value(QStringLiteral("reRouteIndex")).typeId(), QMetaType::LongLong);
    const QVariant wholeLat = batches->at(0)
                                  .toMap()
                                  .value(QStringLiteral("locations"))
                                  .toList()
                                  .at(0)
                                  .toMap()
                                  .value(QStringLiteral("long"));
    // 145.0 sits three levels deep, which shows that whole doubles keep their type inside nested
    // containers too.
    EXPECT_EQ(wholeLat.typeId(), QMetaType::Double);
}

// Doubles are cut toward zero, so 2.9 reads as 2 and -2.9 as -2. NaN and 1e300 have no 64-bit
// integer value and read as 0, yet count as true. Text gives the number at its start after leading
// spaces, so " 12abc" is 12 and "1,5" is 1. A list does not convert and reads as the defaults.
TEST_F(UserDefaultsTest, TypedReadsConvertLeniently) {
    UserDefaults defaults(path());
    const struct {
        QVariant value;
        bool asBool;
        qint64 asInteger;
        double asDouble;
        std::optional<QString> asString;
    } cases[] = {
        {true, true, 1, 1.0, QStringLiteral("1")},
        {0, false, 0, 0.0, QStringLiteral("0")},
        {2, true, 2, 2.0, QStringLiteral("2")},
        {2.9, true, 2, 2.9, QStringLiteral("2.9")},
        {-2.9, true, -2, -2.9, QStringLiteral("-2.9")},
        {std::numeric_limits<double>::quiet_NaN(), true, 0, std::nan(""), QStringLiteral("nan")},
        {1e300, true, 0, 1e300, QStringLiteral("1e+300")},
        {QStringLiteral("YES"), true, 0, 0.0, QStringLiteral("YES")},
        {QStringLiteral("true"), true, 0, 0.0, QStringLiteral("true")},
        {QStringLiteral(" 12abc"), true, 12, 12.0, QStringLiteral(" 12abc")},
        {QStringLiteral("1,5"), true, 1, 1.0, QStringLiteral("1,5")},
        {QStringLiteral("no"), false, 0, 0.0, QStringLiteral("no")},
        {QVariantList{1}, false, 0, 0.0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        // The rows reuse one key, so each also checks that a value of another type fully replaces
        // the one before.
        ASSERT_TRUE(defaults.setValue(QStringLiteral("k"), c.value));
        EXPECT_EQ(defaults.boolValue(QStringLiteral("k")), c.asBool);
        EXPECT_EQ(defaults.integer(QStringLiteral("k")), c.asInteger);
        const double d = defaults.doubleValue(QStringLiteral("k"));
        // NaN is unequal to itself, so that row needs its own check.
        if (std::isnan(c.asDouble)) {
            EXPECT_TRUE(std::isnan(d));
        } else {
            EXPECT_EQ(d, c.asDouble);
        }
        EXPECT_EQ(defaults.string(QStringLiteral("k")), c.asString);
    }
    ASSERT_TRUE(
        defaults.setValue(QStringLiteral("texts"), QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(defaults.stringArray(QStringLiteral("texts")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    ASSERT_TRUE(defaults.setValue(QStringLiteral("mixed"), QVariantList{QStringLiteral("a"), 1}));
    // One element that is not a string makes the whole read fail; it is neither dropped nor
    // converted.
    EXPECT_FALSE(defaults.stringArray(QStringLiteral("mixed")));
}

TEST_F(UserDefaultsTest, NonPropertyListValuesAreRefusedAndNothingChanges) {
    UserDefaults defaults(path());
    ASSERT_TRUE(defaults.setValue(QStringLiteral("k"), 1));
    EXPECT_FALSE(defaults.setValue(QStringLiteral("k"), QDateTime::currentDateTimeUtc()));
    // The check has to look inside containers: the 1 is acceptable, but the object pointer after
    // it makes the whole list refused.
    EXPECT_FALSE(defaults.setValue(QStringLiteral("k"),
                                   QVariantList{1, QVariant::fromValue(static_cast<QObject*>(nullptr))}));
    EXPECT_EQ(defaults.integer(QStringLiteral("k")), 1);
    // A new instance reads the disk, which shows that the refused values did not reach the file
    // either.
    EXPECT_EQ(UserDefaults(path()).integer(QStringLiteral("k")), 1);
}

TEST_F(UserDefaultsTest, SettingsFileAndFolderAreOwnerOnly) {
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The owner needs the execute bit on a folder to reach the files in it.
    const auto ownerFolder = owner | QFileDevice::ExeOwner;
    const auto groupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                              QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QString folder = QFileInfo(path()).absolutePath();

    // A new folder and file.
    UserDefaults created(path());
    ASSERT_TRUE(created.setValue(QStringLiteral("k"), 1));
    // The mask leaves out the permission bits that Qt reports for the current user, which would
    // otherwise make the comparison fail.
    EXPECT_EQ(QFile::permissions(path()) & (owner | groupOrOther), owner);
    EXPECT_EQ(QFile::permissions(folder) & (ownerFolder | groupOrOther), ownerFolder);

    // A folder and file left wider by an earlier version are tightened by the next write.
    ASSERT_TRUE(QFile::setPermissions(folder, ownerFolder | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther));
    // The file is widened after the folder, and both have to be narrow again after one save, so
    // the save cannot rely on the permissions it gave when it created them.
    ASSERT_TRUE(QFile::setPermissions(path(), owner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    UserDefaults existing(path());
    ASSERT_TRUE(existing.setValue(QStringLiteral("k"), 2));
    EXPECT_EQ(QFile::permissions(path()) & (owner | groupOrOther), owner);
    EXPECT_EQ(QFile::permissions(folder) & (ownerFolder | groupOrOther), ownerFolder);
    EXPECT_EQ(UserDefaults(path()).integer(QStringLiteral("k")), 2);
}

TEST_F(UserDefaultsTest, EachCorruptFileIsKeptTimeStampedUpToThree) {
    FakeClock clock(QDateTime(QDate(2026, 12, 12), QTime(15, 30, 0), Qt::UTC));
    const QString folder = QFileInfo(path()).absolutePath();
    const QString name = QFileInfo(path()).fileName();
    // Sorting by name also sorts by age, because the time stamp has a fixed width and starts with
    // the year.
    const auto corruptCopies = [&] {
        return QDir(folder).entryList({name + QStringLiteral(".corrupt*")}, QDir::Files, QDir::Name);
    };
    // The clock moves on one minute after each load, so the five copies are stamped 15:30 to
    // 15:34. With three kept, those of 15:32, 15:33 and 15:34 remain, holding "broken 2" to
    // "broken 4".
    for (int i = 0; i < 5; ++i) {
        writeFile("broken " + QByteArray::number(i));
        // Opening the store is enough to make the copy; nothing is saved in this loop.
        UserDefaults defaults(path(), clock);
        EXPECT_FALSE(defaults.loadError().isEmpty());
        clock.advance(std::chrono::minutes(1));
    }
    // The three newest, oldest first, each with what was in the file then; owner-only like the file.
    const QStringList expected{name + QStringLiteral(".corrupt-20261212T153200Z"),
                               name + QStringLiteral(".corrupt-20261212T153300Z"),
                               name + QStringLiteral(".corrupt-20261212T153400Z")};
    ASSERT_EQ(corruptCopies(), expected);
    for (int i = 0; i < 3; ++i) {
        const QString copy = QDir(folder).filePath(expected[i]);
        EXPECT_EQ(readFile(copy), "broken " + QByteArray::number(i + 2));
        EXPECT_EQ(QFile::permissions(copy) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                  QFileDevice::Permissions());
    }

    // Two corruptions within the same second both stay.
    writeFile("same second a");
    // The clock now stands at 15:35 and does not move between the two loads, so both copies want
    // the same stamp. They need different names that still sort in the order they were made, and
    // the limit of three leaves the 15:34 copy in front of them.
    UserDefaults first(path(), clock);
    writeFile("same second b");
    UserDefaults second(path(), clock);
    const QStringList after = corruptCopies();
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(readFile(QDir(folder).filePath(after[1])), "same second a");
    EXPECT_EQ(readFile(QDir(folder).filePath(after[2])), "same second b");
}

TEST_F(UserDefaultsTest, CorruptFileIsReportedKeptAsideAndReadAsEmpty) {
    const QByteArray corruptions[] = {
        QByteArray("{\"IS_OPENED_AT_LEAST_ONE_TIME\": tru"), // cut off mid-write by an old writer
        QByteArray("[1, 2]"),                               // not an object
        QByteArray("\xff\xfe{}"),                           // not UTF-8
        QByteArray(),                                       // empty
    };
    // The rounds share one folder and use the real clock, so several copies may fall within one
    // second. newestCopy therefore also relies on such copies sorting in the order they were made.
    for (const QByteArray& bytes : corruptions) {
        SCOPED_TRACE(bytes.toStdString());
        writeFile(bytes);
        UserDefaults defaults(path());
        EXPECT_FALSE(defaults.loadError().isEmpty());
        EXPECT_TRUE(defaults.keys().isEmpty());
        const auto newestCopy = [this] {
            const QStringList copies =
                QDir(QFileInfo(path()).absolutePath())
                    .entryList({QFileInfo(path()).fileName() + QStringLiteral(".corrupt-*")}, QDir::Files,
                               QDir::Name);
            return copies.isEmpty() ? QByteArray()
                                    : readFile(QFileInfo(path()).absoluteDir().filePath(copies.last()));
        };
        // For the empty file this still proves that a new copy was made: without one, the last
        // copy would be the non-empty one of the round before.
        EXPECT_EQ(newestCopy(), bytes);
        EXPECT_EQ(readFile(path()), bytes) << "the file is only replaced by the next write";
        ASSERT_TRUE(defaults.setValue(QStringLiteral("k"), true));
        // The save replaces the damaged file with a good one, and the check after it shows that
        // the copy set aside is left alone.
        EXPECT_TRUE(UserDefaults(path()).boolValue(QStringLiteral("k")));
        EXPECT_EQ(newestCopy(), bytes);
    }
}

// After one run of the app as another user (under sudo, say): the file is that user's and we may
// not read it, but the folder is ours, so a write could replace it. It is moved aside instead.
TEST_F(UserDefaultsTest, AFileWeMayNotReadIsMovedAsideNotReplaced) {
    // Giving a file to another user takes root rights, so the situation cannot be set up without
    // them.
    if (::geteuid() != 0)
        GTEST_SKIP() << "leaving a file of another user behind needs root";
    const QByteArray theirs = R"({"session": "signed-in", "walkthroughShown": true})";
    writeFile(theirs);
    const uid_t someoneElse = 65534; // nobody
    ASSERT_EQ(::chown(QFile::encodeName(path()).constData(), someoneElse, someoneElse), 0);
    // With mode 0600 the new owner alone may read the file, so another user gets in only by means
    // of a capability.
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0600), 0);

    // The launch, in a process of its own that keeps its user (the folder's owner) but gives up
    // the right to read and write other users' files.
    const pid_t child = ::fork();
    if (child == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        // Version 3 of this interface spreads the capability bits over two 32-bit words, hence the
        // array of two. Both bits cleared below lie in the first word.
        __user_cap_data_struct caps[2]{};
        // The current set is read first so that clearing two bits leaves the other capabilities as
        // they were.
        if (::syscall(SYS_capget, &header, caps) != 0)
            std::_Exit(3);
        // Either of these capabilities lets a process read files regardless of their mode, so both
        // have to go.
        caps[0].effective &= ~((1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH));
        if (::syscall(SYS_capset, &header, caps) != 0)
            std::_Exit(3);
        UserDefaults defaults(path());
        const bool reported = !defaults.loadError().isEmpty();
        const bool written =
            defaults.setValue(QStringLiteral("launches"), 1) && defaults.writeError().isEmpty();
        // _Exit runs no destructors, so the child does not remove the temporary folder that the
        // parent still needs, nor does it go on into the rest of the test run. It also means that
        // the save must be complete when setValue returns.
        std::_Exit(reported ? (written ? 0 : 2) : 1);
    }
    // fork returns -1 when it fails, and waitpid would then wait for any child instead of this
    // one.
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so this is checked before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not reported, 2: not written, 3: rights not given up";

    const QString folder = QFileInfo(path()).absolutePath();
    const QStringList aside =
        QDir(folder).entryList({QFileInfo(path()).fileName() + QStringLiteral(".corrupt-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    // The child could not read these bytes, so finding them whole shows that the file was moved
    // and not copied. The parent still has the rights to read it.
    EXPECT_EQ(readFile(QDir(folder).filePath(aside.first())), theirs);
    EXPECT_EQ(UserDefaults(path()).integer(QStringLiteral("launches")), 1);
}

TEST_F(UserDefaultsTest, BadElementsInAGoodFileAreSkipped) {
    // Covers a null, markers whose content does not fit them, the same inside a list, and an
    // integer above the 64-bit signed range. Whatever is bad is dropped by itself while the rest
    // of the file loads.
    writeFile(R"({"good": 1, "null": null, "badData": {"$data": "***"}, "badDouble": {"$double": 3},
                 "list": [1, null, {"$data": 7}, "x"], "huge": 18446744073709551615})");
    UserDefaults defaults(path());
    EXPECT_TRUE(defaults.loadError().isEmpty());
    EXPECT_EQ(defaults.integer(QStringLiteral("good")), 1);
    EXPECT_FALSE(defaults.contains(QStringLiteral("null")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("badData")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("badDouble")));
    // Bad list elements leave no gap, so "x" moves from the fourth place to the second.
    EXPECT_EQ(defaults.object(QStringLiteral("list")), (QVariantList{1LL, QStringLiteral("x")}));
    // 2^64 - 1 does not fit a signed 64-bit integer and is kept as the nearest double.
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("huge")), 18446744073709551615.0);
    EXPECT_EQ(defaults.integer(QStringLiteral("huge")), 0); // out of range: no undefined conversion
}

TEST_F(UserDefaultsTest, UnwritableFolderKeepsTheValueInMemoryAndReportsIt) {
    // This makes path() a regular file, so no folder can be created there. Unlike removed
    // permissions, that stops root as well.
    writeFile("{}");
    // A file where the folder should be makes every write fail.
    UserDefaults defaults(path() + QStringLiteral("/inside.json"));
    // The result tells whether the value was accepted, not whether it was saved; writeError tells
    // the latter.
    EXPECT_TRUE(defaults.setValue(QStringLiteral("k"), 5));
    EXPECT_EQ(defaults.integer(QStringLiteral("k")), 5);
    EXPECT_FALSE(defaults.writeError().isEmpty());
}

// The message handler is a plain function pointer, so its lambda cannot capture anything and has
// to collect the texts here.
QStringList g_warnings;

TEST_F(UserDefaultsTest, AFileThatCannotBeWrittenIsWarnedAboutOncePerRun) {
    writeFile("{}");
    g_warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg)
                g_warnings << text;
        });
    // Both paths lie in this test's own temporary folder, so warnings given for files of earlier
    // tests do not count against them.
    const QString unwritable = path() + QStringLiteral("/inside.json");
    const QString otherUnwritable = path() + QStringLiteral("/other.json");
    {
        UserDefaults defaults(unwritable);
        // Each round fails to save, yet the three together may add one warning.
        for (int i = 0; i < 3; ++i)
            defaults.setValue(QStringLiteral("k"), i);
        EXPECT_FALSE(defaults.writeError().isEmpty()) << "every failed write is still reported to the caller";
    }
    // The warning is remembered per file and not per instance, so this new instance stays silent
    // about the same path.
    UserDefaults(unwritable).setValue(QStringLiteral("k"), 9); // a second instance on the same file
    UserDefaults(otherUnwritable).setValue(QStringLiteral("k"), 1);
    // The handler applies to the whole process, so it is put back before the checks and the tests
    // after them.
    qInstallMessageHandler(previous);
    // Five failed saves give two warnings, one for each of the two files.
    EXPECT_EQ(g_warnings.filter(QStringLiteral("cannot write")).size(), 2)
        << g_warnings.join(u'\n').toStdString();
    EXPECT_EQ(g_warnings.filter(unwritable).size(), 1);
    EXPECT_EQ(g_warnings.filter(otherUnwritable).size(), 1);
}

TEST_F(UserDefaultsTest, ObserversSeeChangesInOrderAndStopWhenCancelled) {
    UserDefaults defaults(path());
    std::vector<QString> seen;
    // Observers of one key run in the order they registered. The expected list reads: "a1" and
    // "b1" from the first change, "o" from the save made inside the second observer, "b2" after
    // the first was cancelled, and a bare "b" for the removal, which passes an invalid value with
    // empty text.
    auto first = defaults.observe(QStringLiteral("HAS_SHOWN_PARKING_LEGEND_ONCE"), [&](const QVariant& v) {
        seen.push_back(QStringLiteral("a") + v.toString());
    });
    auto second = defaults.observe(QStringLiteral("HAS_SHOWN_PARKING_LEGEND_ONCE"), [&](const QVariant& v) {
        seen.push_back(QStringLiteral("b") + v.toString());
        if (v.toInt() == 1)
            defaults.setValue(QStringLiteral("other"), 1); // writes from inside an observer are fine
    });
    auto other = defaults.observe(QStringLiteral("other"),
                                  [&](const QVariant&) { seen.push_back(QStringLiteral("o")); });

    defaults.setValue(QStringLiteral("HAS_SHOWN_PARKING_LEGEND_ONCE"), 1);
    defaults.setValue(QStringLiteral("HAS_SHOWN_PARKING_LEGEND_ONCE"), 1); // no change, no call
    first.cancel();
    defaults.setValue(QStringLiteral("HAS_SHOWN_PARKING_LEGEND_ONCE"), 2);
    defaults.removeObject(QStringLiteral("HAS_SHOWN_PARKING_LEGEND_ONCE"));
    defaults.removeObject(QStringLiteral("HAS_SHOWN_PARKING_LEGEND_ONCE")); // already gone
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("a1"), QStringLiteral("b1"), QStringLiteral("o"),
                                          QStringLiteral("b2"), QStringLiteral("b")}));
}

TEST_F(UserDefaultsTest, ObserverCancelledByAnEarlierOneIsNotCalled) {
    UserDefaults defaults(path());
    int laterCalls = 0;
    rx::AnyCancellable later;
    // The earlier observer runs first and cancels the other while the same change is being
    // delivered, so a callback must be checked again when its turn comes.
    auto earlier = defaults.observe(QStringLiteral("k"), [&](const QVariant&) { later.cancel(); });
    later = defaults.observe(QStringLiteral("k"), [&](const QVariant&) { ++laterCalls; });
    defaults.setValue(QStringLiteral("k"), 1);
    EXPECT_EQ(laterCalls, 0);
}

TEST_F(UserDefaultsTest, PublisherGivesTheInitialValueThenNewOnes) {
    UserDefaults defaults(path());
    defaults.setValue(QStringLiteral("HAS_OPEN_PARKING_LENGEND_ONCE"), 1);
    std::vector<QVariant> seen;
    // Subscribing delivers the current value at once, so 1 arrives before any further change. Then
    // come 2 and an invalid value for the removal; the 3 is written after the cancel and is not
    // seen.
    auto token =
        defaults.publisher(QStringLiteral("HAS_OPEN_PARKING_LENGEND_ONCE")).sink([&](const QVariant& v) {
            seen.push_back(v);
        });
    defaults.setValue(QStringLiteral("HAS_OPEN_PARKING_LENGEND_ONCE"), 2);
    defaults.removeObject(QStringLiteral("HAS_OPEN_PARKING_LENGEND_ONCE"));
    token.cancel();
    defaults.setValue(QStringLiteral("HAS_OPEN_PARKING_LENGEND_ONCE"), 3);
    EXPECT_EQ(seen, (std::vector<QVariant>{1LL, 2LL, QVariant()}));

    // A key never written starts with "no value".
    std::vector<QVariant> fresh;
    auto other =
        defaults.publisher(QStringLiteral("never")).sink([&](const QVariant& v) { fresh.push_back(v); });
    // The list holds one invalid value and is not empty: a subscriber gets a first call even when
    // the key has no value.
    EXPECT_EQ(fresh, std::vector<QVariant>{QVariant()});
}

TEST_F(UserDefaultsTest, SharedInstanceCanBeReplaced) {
    UserDefaults mine(path());
    UserDefaults* previous = UserDefaults::setSharedInstanceForTesting(&mine);
    EXPECT_EQ(&UserDefaults::sharedInstance(), &mine);
    // The replacement is a local object, so the earlier pointer has to go back before the test
    // ends, or the shared instance would point at a destroyed store.
    UserDefaults::setSharedInstanceForTesting(previous);
    EXPECT_NE(&UserDefaults::sharedInstance(), &mine);
    // Under ORVEL_TEST_MODE the lazily created instance never touches the real configuration.
    if (qEnvironmentVariableIsSet("ORVEL_TEST_MODE")) {
        EXPECT_FALSE(UserDefaults::sharedInstance().filePath().startsWith(QDir::homePath() +
                                                                          QStringLiteral("/.config")));
    }
}

// A full disk at launch (which saves) or later: the settings file keeps its old bytes, no
// temporary file is left, the new values stay in memory, the caller hears of it once, and the
// next write after space came back stores everything.
class UserDefaultsOnAFullDisk : public ::testing::TestWithParam<testing::FullDiskKind> {
protected:
    static QByteArray readFile(const QString& p) {
        QFile file(p);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_P(UserDefaultsOnAFullDisk, KeepsTheOldFileByteForByteAndReportsOnce) {
    testing::FullDisk disk(GetParam());
    // Some ways of limiting the space need rights that the machine running the tests may not give,
    // so the test is skipped there and does not fail.
    if (!disk.usable())
        GTEST_SKIP() << "no right to mount a small tmpfs here";
    const QString file = disk.path(QStringLiteral("orvel/orvel.defaults.json"));
    {
        // The good file is saved while there is still room, and this instance is gone before the
        // disk fills up.
        UserDefaults before(file);
        ASSERT_TRUE(before.setValue(QStringLiteral("session"), QStringLiteral("signed-in")));
        ASSERT_TRUE(before.setValue(QStringLiteral("walkthroughShown"), true));
    }
    const QByteArray old = readFile(file);
    // readFile gives empty bytes on failure, so without this the later comparison could match
    // nothing with nothing.
    ASSERT_FALSE(old.isEmpty());

    disk.fill();
    UserDefaults defaults(file);
    QSignalSpy failures(&defaults, &UserDefaults::writeFailed);
    QVariantList recents;
    // The 200 names add up to more than 8000 characters, so the new file needs far more room than
    // the old one, which held two short entries.
    for (int i = 0; i < 200; ++i)
        recents.append(QStringLiteral("a recent place with a long enough name %1").arg(i));
    defaults.setValue(QStringLiteral("recents"), recents);
    // A second save that fails while the first failure still stands must not send the signal
    // again, which is why one signal is expected below.
    defaults.setValue(QStringLiteral("launches"), 2);
    disk.release();

    // There is room again by now, but nothing has been saved since, so the file must still hold
    // its old bytes.
    EXPECT_EQ(readFile(file), old);
    // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(file).fileName()})
        << "no temporary file is left behind";
    EXPECT_FALSE(defaults.writeError().isEmpty());
    EXPECT_EQ(failures.size(), 1) << "two failed writes in a row are one failure to tell about";
    EXPECT_EQ(defaults.integer(QStringLiteral("launches")), 2) << "the value stays in memory";

    // This sets one key, yet the save writes everything held in memory, including the list whose
    // own save failed. Success also clears the earlier error.
    defaults.setValue(QStringLiteral("launches"), 3);
    EXPECT_TRUE(defaults.writeError().isEmpty());
    UserDefaults after(file);
    EXPECT_EQ(after.string(QStringLiteral("session")), QStringLiteral("signed-in"));
    EXPECT_EQ(after.array(QStringLiteral("recents")), recents);
    EXPECT_EQ(after.integer(QStringLiteral("launches")), 3);
}

// A corrupt file found while the disk is full: no copy fits, so the file itself moves aside, and
// the first write once there is room does not take the last of it.
TEST_P(UserDefaultsOnAFullDisk, ACorruptFileWithNoRoomForACopyIsMovedAside) {
    testing::FullDisk disk(GetParam());
    if (!disk.usable())
        GTEST_SKIP() << "no right to mount a small tmpfs here";
    const QString file = disk.path(QStringLiteral("orvel/orvel.defaults.json"));
    // The text stops in the middle of a string, as a save that was cut short would leave it.
    const QByteArray cut = R"({"session": "signed-in", "recents": ["Flinders Street", "Sou)";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(cut), cut.size());
    }

    // The disk is filled before the store opens, because the store sets a corrupt file aside while
    // loading.
    disk.fill();
    UserDefaults defaults(file);
    EXPECT_FALSE(defaults.loadError().isEmpty());
    disk.release();
    // The first save after the move creates a new settings file, since the old one now has another
    // name.
    ASSERT_TRUE(defaults.setValue(QStringLiteral("launches"), 1));
    EXPECT_TRUE(defaults.writeError().isEmpty());

    const QDir folder(QFileInfo(file).absolutePath());
    const QStringList aside =
        folder.entryList({QFileInfo(file).fileName() + QStringLiteral(".corrupt-*")}, QDir::Files);
    // Exactly one: a copy attempt that ran out of room must not leave a partial file beside the
    // one that was moved.
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(folder.filePath(aside.first())), cut);
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden).size(), 2)
        << "the file and its copy, nothing else";
}

// Runs both tests above once for each way of running out of room. The last argument supplies the
// suffix of the test names, for which GoogleTest accepts letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Devices, UserDefaultsOnAFullDisk,
                         ::testing::Values(testing::FullDiskKind::smallTmpfs,
                                           testing::FullDiskKind::fileSizeLimit),
                         [](const auto& info) { return testing::fullDiskKindName(info.param); });

} // namespace
} // namespace orvel
