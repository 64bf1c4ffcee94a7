/*
 * Checks how NmeaLog::parse turns NMEA text into a list of timed epochs, each with an optional
 * position and heading, and how it counts the lines it rejects. Two tests read recorded files; the
 * others build their input with sentence(), whose matching checksum lets a bad field be tested
 * apart from bad framing. Two kinds of missing data are kept apart: an empty optional means the
 * epoch has no position or heading, while a negative number inside one means that single reading
 * is unknown.
 */
#include "platform/location/NmeaLog.h"

#include <gtest/gtest.h>

#include <QFile>

namespace orvel {
namespace {

using std::chrono::milliseconds;

// A nautical mile is 1852 m and an hour 3600 s, so the walk's 2.9 knots become about 1.492 m/s.
constexpr double metresPerSecondPerKnot = 1852.0 / 3600.0;

// EXPECT is used because ASSERT can't return from a function with a result. If the open fails, the
// test is marked as failed with the file's name and goes on with an empty array.
QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(ORVEL_SOURCE_DIR "/tests/fixtures/location/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// `body` framed as a sentence with its checksum.
QByteArray sentence(const QByteArray& body) {
    // The checksum is the XOR of the characters between "$" and "*", both left out.
    unsigned char sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    // Padding keeps two digits for small sums: 7 is written as "07".
    return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper();
}

TEST(NmeaLog, ReadsTheWalkAndSkipsItsBadLines) {
    const NmeaLog log = NmeaLog::parse(fixture("melbourne-walk.nmea"));

    // A truncated line, a checksum mismatch, a line of junk and a latitude of 99 degrees; the
    // GSA sentence is of another type and is not counted.
    EXPECT_EQ(log.skippedLines, 4);
    // Must stop the test on a mismatch, since the checks below index up to epochs[12].
    ASSERT_EQ(log.epochs.size(), 13u);

    const NmeaEpoch& first = log.epochs.front();
    // Times count from midnight: 08:30:00 is 30,600 s, or 30,600,000 ms.
    EXPECT_EQ(first.time, milliseconds((8 * 3600 + 30 * 60) * 1000));
    ASSERT_TRUE(first.location);
    // NMEA packs degrees and minutes together: 3748.7471 S is 37 degrees and 48.7471 minutes, and
    // south makes it negative, about -37.81245.
    EXPECT_DOUBLE_EQ(first.location->latitude, -(37 + 48.7471 / 60));
    EXPECT_DOUBLE_EQ(first.location->longitude, 144 + 57.5707 / 60);
    EXPECT_DOUBLE_EQ(first.location->horizontalAccuracy, 0.9 * NmeaLog::metresPerDilution);
    EXPECT_DOUBLE_EQ(first.location->altitude, 31.0);
    EXPECT_GE(first.location->verticalAccuracy, 0);
    EXPECT_DOUBLE_EQ(first.location->speed, 2.9 * metresPerSecondPerKnot);
    EXPECT_DOUBLE_EQ(first.location->course, 90.0);
    ASSERT_TRUE(first.heading);
    EXPECT_DOUBLE_EQ(first.heading->trueHeading, 88.5);
    EXPECT_GE(first.heading->headingAccuracy, 0);

    // The bad RMC line of 08:30:04 did not overwrite the good fix of that second.
    EXPECT_DOUBLE_EQ(log.epochs[4].location->longitude, 144 + 57.5748 / 60);
    // The walker waited five seconds at a crossing, then turned north.
    EXPECT_EQ(log.epochs[6].time - log.epochs[5].time, milliseconds(6000));
    EXPECT_DOUBLE_EQ(log.epochs[6].location->course, 0.0);
    // A heading belongs to its own epoch; the one seen in epochs[0] is not carried forward.
    EXPECT_FALSE(log.epochs[6].heading);

    // The receiver lost its fix (an epoch without a position), then gave a fix that has no
    // speed, course or dilution: those read as -1: unknown values are negative.
    EXPECT_FALSE(log.epochs[11].location);
    const Location& last = *log.epochs[12].location;
    EXPECT_DOUBLE_EQ(last.speed, -1);
    EXPECT_DOUBLE_EQ(last.course, -1);
    EXPECT_DOUBLE_EQ(last.horizontalAccuracy, -1);
    EXPECT_DOUBLE_EQ(last.verticalAccuracy, -1);
}

TEST(NmeaLog, EachBadLineIsSkippedAndTheRestKept) {
    const QByteArray good = sentence("GPGGA,120000.00,3748.7471,S,14457.5707,E,1,09,0.9,31.0,M,-3.9,M,,");
    const QByteArray lowerHex = good.left(good.size() - 2) + good.right(2).toLower();
    // Swaps in "00" unless that is the true checksum, in which case "01" is used, so the result is
    // wrong whatever the sentence adds up to.
    const QByteArray wrongSum = good.left(good.size() - 2) + (good.endsWith("00") ? "01" : "00");
    // `bad` expects one skipped line. The last two rows are neither bad nor a position: a report
    // of no fix and an unused sentence type are valid input, not errors.
    const struct {
        const char* what;
        QByteArray line;
        bool bad;
        bool hasPosition;
    } cases[] = {
        {"a good fix", good, false, true},
        {"lower-case checksum digits", lowerHex, false, true},
        {"wrong checksum", wrongSum, true, false},
        {"no checksum", good.left(good.size() - 3), true, false},
        {"truncated", good.left(30), true, false},
        {"checksum not hex", good.left(good.size() - 2) + "G1", true, false},
        {"no dollar", good.mid(1), true, false},
        {"junk", "\x01\x02\xff\xfe", true, false},
        {"overlong", "$" + QByteArray(4000, 'A') + "*00", true, false},
        {"control character inside",
         sentence("GPGGA,120000.00,3748.7471,S,14457.5707,E,1,09,0.9\t,31.0,M,,M,,"), true, false},
        {"minutes of 60", sentence("GPGGA,120000.00,3760.0000,S,14457.5707,E,1,09,0.9,31.0,M,,M,,"), true,
         false},
        {"latitude beyond 90", sentence("GPGGA,120000.00,9100.0000,S,14457.5707,E,1,09,0.9,31.0,M,,M,,"),
         true, false},
        {"unknown hemisphere", sentence("GPGGA,120000.00,3748.7471,X,14457.5707,E,1,09,0.9,31.0,M,,M,,"),
         true, false},
        {"negative coordinate", sentence("GPGGA,120000.00,-3748.7471,S,14457.5707,E,1,09,0.9,,M,,M,,"), true,
         false},
        {"hour 24", sentence("GPGGA,240000.00,3748.7471,S,14457.5707,E,1,09,0.9,31.0,M,,M,,"), true, false},
        {"exponent in a number", sentence("GPGGA,120000.00,3748.7471,S,14457.5707,E,1,09,9e1,31.0,M,,M,,"),
         true, false},
        {"too few fields", sentence("GPGGA,120000.00,3748.7471,S"), true, false},
        {"negative speed", sentence("GPRMC,120000.00,A,3748.7471,S,14457.5707,E,-2.0,90.0,140324,,,A"), true,
         false},
        {"course beyond 360", sentence("GPRMC,120000.00,A,3748.7471,S,14457.5707,E,2.0,361.0,140324,,,A"),
         true, false},
        {"unknown RMC status", sentence("GPRMC,120000.00,Q,3748.7471,S,14457.5707,E,2.0,90.0,140324,,,A"),
         true, false},
        {"no fix, empty fields", sentence("GPGGA,120000.00,,,,,0,00,,,M,,M,,"), false, false},
        {"another sentence type", sentence("GPVTG,90.0,T,,M,2.9,N,5.4,K,A"), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const NmeaLog log = NmeaLog::parse(c.line + "\r\n");
        EXPECT_EQ(log.skippedLines, c.bad ? 1 : 0);
        // A rejected line may leave no epochs at all, so emptiness is tested before front().
        const bool hasPosition = !log.epochs.empty() && log.epochs.front().location.has_value();
        EXPECT_EQ(hasPosition, c.hasPosition);
    }
}

// Separates three outcomes: a usable heading, a heading that is present but has negative accuracy
// because its number is empty, and a malformed line that is skipped and leaves no heading.
TEST(NmeaLog, AHeadingWithAnEmptyFieldIsNotValid) {
    const QByteArray fix = sentence("GPGGA,120000.00,3748.7471,S,14457.5707,E,1,09,0.9,31.0,M,-3.9,M,,");
    const struct {
        const char* body;
        bool bad;
        bool valid;
    } cases[] = {
        {"HCHDT,88.5,T", false, true}, {"HCHDT,,T", false, false}, // the compass has no heading to give
        {"HCHDT,,", false, false},     {"HCHDT,88.5,", true, false},
        {"HCHDT,,M", true, false},     {"HCHDT,east,T", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // The heading sentence carries no time of its own, so the fix before it supplies the epoch
        // it joins, and the log still has one epoch.
        const NmeaLog log = NmeaLog::parse(fix + "\n" + sentence(c.body) + "\n");
        EXPECT_EQ(log.skippedLines, c.bad ? 1 : 0);
        ASSERT_EQ(log.epochs.size(), 1u);
        EXPECT_EQ(log.epochs[0].heading.has_value(), !c.bad);
        if (log.epochs[0].heading) {
            EXPECT_EQ(log.epochs[0].heading->headingAccuracy >= 0, c.valid);
        }
    }
}

TEST(NmeaLog, TheDemoLoopReadsCleanly) {
    QFile file(QStringLiteral(ORVEL_SOURCE_DIR "/resources/location/melbourne-loop.nmea"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const NmeaLog log = NmeaLog::parse(file.readAll());
    EXPECT_EQ(log.skippedLines, 0);
    // Without a minimum size the loop below would pass on an empty log.
    ASSERT_GT(log.epochs.size(), 500u);
    for (const NmeaEpoch& epoch : log.epochs) {
        ASSERT_TRUE(epoch.location);
        ASSERT_TRUE(epoch.heading);
    }
}

// The clock drops from 86,399,500 ms to 500 ms here. Times must keep rising, so the second epoch
// counts as 86,400,500 ms, 1000 ms after the first.
TEST(NmeaLog, TimeRunsOnPastMidnight) {
    const NmeaLog log =
        NmeaLog::parse(sentence("GNRMC,235959.50,A,3748.7471,S,14457.5707,E,0.0,,,,,A") + "\n" +
                       sentence("GNRMC,000000.50,A,3748.7471,S,14457.5707,E,0.0,,,,,A") + "\n");
    ASSERT_EQ(log.epochs.size(), 2u);
    EXPECT_EQ(log.epochs[1].time - log.epochs[0].time, milliseconds(1000));
    // A reported speed of zero stays 0 and is not confused with the -1 of an unknown speed.
    EXPECT_DOUBLE_EQ(log.epochs[0].location->speed, 0.0);
}

} // namespace
} // namespace orvel
