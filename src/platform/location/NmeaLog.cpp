/*
 * Reads log text in one pass: the parser cuts it into lines, each line is checked against its
 * checksum and split into fields, and a reader chosen by the sentence type turns the fields into
 * one small value. The parser then groups neighbouring values with the same time of day into an
 * epoch and merges their positions. Fields are views into the caller's text and are copied out as
 * numbers before parsing returns, so the result doesn't depend on that text. Bad input never stops
 * the pass; it only raises a count.
 */
#include "platform/location/NmeaLog.h"

#include <QList>

#include <charconv>
#include <cmath>

namespace orvel {

namespace {

using std::chrono::milliseconds;

constexpr qsizetype maxLineLength = 256; // a sentence is at most 82 characters; allow slack
constexpr double metresPerSecondPerKnot = 1852.0 / 3600.0;
constexpr milliseconds day{24 * 3600 * 1000};

// A plain decimal number (no exponent, no blanks), finite.
std::optional<double> number(QByteArrayView field) {
    if (field.isEmpty())
        return std::nullopt;
    // from_chars would also accept words such as "inf" and "nan", so the characters are checked
    // first.
    for (char c : field) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+'))
            return std::nullopt;
    }
    const char* begin = field.data();
    const char* end = begin + field.size();
    // from_chars takes a leading minus but not a leading plus.
    if (*begin == '+')
        ++begin;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::fixed);
    // Stopping before the end means trailing characters, as in "1.2.3", and rejects the whole
    // field.
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> twoDigits(QByteArrayView text) {
    if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9')
        return std::nullopt;
    return (text[0] - '0') * 10 + (text[1] - '0');
}

// "hhmmss" with an optional fraction of a second, as milliseconds since midnight.
std::optional<milliseconds> timeOfDay(QByteArrayView field) {
    // The slices below need at least six characters.
    if (field.size() < 6)
        return std::nullopt;
    const auto hours = twoDigits(field.sliced(0, 2));
    const auto minutes = twoDigits(field.sliced(2, 2));
    const auto seconds = twoDigits(field.sliced(4, 2));
    // Second 60 is let through for a leap second, so 23:59:60 gives exactly one full day.
    if (!hours || !minutes || !seconds || *hours > 23 || *minutes > 59 || *seconds > 60)
        return std::nullopt;
    int fraction = 0;
    if (field.size() > 6) {
        if (field[6] != '.')
            return std::nullopt;
        // The first digit is worth 100 ms, the next 10, then 1: ".25" gives 200 + 50 = 250. A bare
        // "." gives 0.
        int scale = 100;
        for (char c : field.sliced(7)) {
            if (c < '0' || c > '9')
                return std::nullopt;
            fraction += (c - '0') * scale; // digits beyond the millisecond add 0
            scale /= 10;
        }
    }
    // "123519.5" is 12 h 35 min 19 s, or 45319 s, and gives 45319500 ms.
    return milliseconds(((*hours * 60 + *minutes) * 60 + *seconds) * 1000 + fraction);
}

// "ddmm.mmmm" / "dddmm.mmmm" with its hemisphere letter, as signed degrees.
std::optional<double> angle(QByteArrayView value, QByteArrayView hemisphere, double limit, char positive,
                            char negative) {
    const auto raw = number(value);
    // The sign comes from the hemisphere letter alone, so a negative value is refused. The size
    // check also makes reading hemisphere[0] valid.
    if (!raw || *raw < 0 || hemisphere.size() != 1)
        return std::nullopt;
    // Degrees and minutes share one number: 4807.038 splits into 48 and 7.038, and 7.038 / 60
    // makes it 48.1173 degrees.
    const double degrees = std::floor(*raw / 100.0);
    const double minutes = *raw - degrees * 100.0;
    if (minutes >= 60.0)
        return std::nullopt;
    const double result = degrees + minutes / 60.0;
    // Checked after the minutes are added, so "9000.0" passes as a latitude and "9000.1" does not.
    if (result > limit)
        return std::nullopt;
    if (hemisphere[0] == positive)
        return result;
    if (hemisphere[0] == negative)
        return -result;
    return std::nullopt;
}

std::optional<int> hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return std::nullopt;
}

// The fields between "$" and "*", when the line is a sentence with a matching checksum.
std::optional<QList<QByteArrayView>> sentenceFields(QByteArrayView line) {
    // The shortest accepted form is "$*hh", four characters. The length is tested first because
    // the indexes after it rely on it.
    if (line.size() < 4 || line.size() > maxLineLength || line[0] != '$' || line[line.size() - 3] != '*')
        return std::nullopt;
    const auto high = hexDigit(line[line.size() - 2]);
    const auto low = hexDigit(line[line.size() - 1]);
    if (!high || !low)
        return std::nullopt;
    const QByteArrayView body = line.sliced(1, line.size() - 4);
    unsigned char sum = 0;
    for (char c : body) {
        // The casts matter where char is signed: bytes above 0x7f would otherwise compare as
        // negative numbers.
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e || c == '$' ||
            c == '*')
            return std::nullopt;
        // The checksum is the XOR of the characters between "$" and "*", without those two.
        sum ^= static_cast<unsigned char>(c);
    }
    if (sum != *high * 16 + *low)
        return std::nullopt;
    QList<QByteArrayView> fields;
    qsizetype start = 0;
    // Runs one step past the last character to close the final field. Empty fields are kept, so
    // "GPGGA,,A" gives three and the readers can rely on fixed positions.
    for (qsizetype i = 0; i <= body.size(); ++i) {
        if (i == body.size() || body[i] == ',') {
            fields.append(body.sliced(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

// What one sentence says about its epoch.
struct Sentence {
    // Bad raises the skipped count; Ignored leaves no trace.
    enum class Kind { Ignored, Bad, Fix, Heading } kind = Kind::Ignored;
    // Time of day only; the parser adds the days. Headings leave it at zero, as they join the
    // current epoch whatever its time.
    milliseconds time{0};
    std::optional<Location> location; // absent: a sentence reporting no fix
    // Tells merge() which values this sentence can contribute to a position already there.
    bool fromGga = false;
    Heading heading;
};

Sentence bad() {
    return Sentence{Sentence::Kind::Bad};
}

// Covers indexes up to 9 with the size check; the altitude unit at index 10 is tested for
// separately. An empty dilution or altitude is no error and leaves the Location defaults.
Sentence readGga(const QList<QByteArrayView>& f) {
    if (f.size() < 10)
        return bad();
    const auto time = timeOfDay(f[1]);
    const auto quality = number(f[6]);
    if (!time || !quality || *quality < 0 || *quality != std::floor(*quality))
        return bad();
    Sentence s{Sentence::Kind::Fix, *time};
    s.fromGga = true;
    // Returned before the coordinates are read, since a receiver without a fix may leave them
    // empty. The time still opens an epoch.
    if (*quality == 0)
        return s;
    const auto latitude = angle(f[2], f[3], 90, 'N', 'S');
    const auto longitude = angle(f[4], f[5], 180, 'E', 'W');
    if (!latitude || !longitude)
        return bad();
    Location location;
    location.latitude = *latitude;
    location.longitude = *longitude;
    if (!f[8].isEmpty()) {
        const auto dilution = number(f[8]);
        if (!dilution || *dilution < 0)
            return bad();
        // A dilution of 0.9 gives 4.5 m.
        location.horizontalAccuracy = *dilution * NmeaLog::metresPerDilution;
    }
    if (!f[9].isEmpty()) {
        const auto altitude = number(f[9]);
        if (!altitude || (f.size() > 10 && !f[10].isEmpty() && f[10] != "M"))
            return bad();
        location.altitude = *altitude;
        // GGA has no vertical dilution: the horizontal estimate stands for both.
        location.verticalAccuracy = location.horizontalAccuracy;
    }
    s.location = location;
    return s;
}

Sentence readRmc(const QList<QByteArrayView>& f) {
    if (f.size() < 10)
        return bad();
    const auto time = timeOfDay(f[1]);
    if (!time || (f[2] != "A" && f[2] != "V"))
        return bad();
    Sentence s{Sentence::Kind::Fix, *time};
    // As with GGA quality 0, this comes before the coordinates are read, so empty ones don't make
    // the line bad.
    if (f[2] == "V")
        return s;
    const auto latitude = angle(f[3], f[4], 90, 'N', 'S');
    const auto longitude = angle(f[5], f[6], 180, 'E', 'W');
    if (!latitude || !longitude)
        return bad();
    Location location;
    location.latitude = *latitude;
    location.longitude = *longitude;
    if (!f[7].isEmpty()) {
        const auto knots = number(f[7]);
        if (!knots || *knots < 0)
            return bad();
        // 10 knots become about 5.14 m/s.
        location.speed = *knots * metresPerSecondPerKnot;
    }
    if (!f[8].isEmpty()) {
        const auto course = number(f[8]);
        if (!course || *course < 0 || *course > 360)
            return bad();
        // 360 and 0 are the same direction; folding them keeps the course below 360.
        location.course = *course == 360 ? 0 : *course;
    }
    s.location = location;
    return s;
}

Sentence readHdt(const QList<QByteArrayView>& f) {
    if (f.size() < 3)
        return bad();
    if (f[1].isEmpty() && (f[2].isEmpty() || f[2] == "T")) {
        // A compass with no heading to give (not calibrated, or disturbed) sends the field
        // empty: a heading that is not valid.
        return Sentence{Sentence::Kind::Heading, milliseconds{0}, std::nullopt, false, Heading{}};
    }
    if (f[2] != "T")
        return bad();
    const auto value = number(f[1]);
    if (!value || *value < 0 || *value > 360)
        return bad();
    Sentence s{Sentence::Kind::Heading};
    const double heading = *value == 360 ? 0 : *value;
    // No declination is known here, so the magnetic heading repeats the true one; the sentence
    // carries no error estimate, and 0 marks the heading valid.
    s.heading = Heading{heading, heading, 0};
    return s;
}

// The checksum is tested before the type, so a damaged line counts as bad even if its type would
// have been ignored.
Sentence readSentence(QByteArrayView line) {
    const auto fields = sentenceFields(line);
    if (!fields || fields->isEmpty())
        return bad();
    const QByteArrayView address = fields->front();
    if (address.size() != 5 || address.startsWith('P'))
        return Sentence{}; // proprietary or unknown addressing: not ours to read
    // The first two characters name the talker and are dropped, so "GPGGA" and "GNGGA" are read
    // alike.
    const QByteArrayView type = address.sliced(2);
    if (type == "GGA")
        return readGga(*fields);
    if (type == "RMC")
        return readRmc(*fields);
    if (type == "HDT")
        return readHdt(*fields);
    return Sentence{};
}

// The first position of an epoch keeps its latitude and longitude. A later sentence only
// overwrites the values its type carries, so GGA and RMC can come in either order. One without a
// fix changes nothing.
void merge(NmeaEpoch& epoch, const Sentence& s) {
    if (!s.location)
        return;
    if (!epoch.location) {
        epoch.location = s.location;
        return;
    }
    Location& l = *epoch.location;
    if (s.fromGga) {
        l.altitude = s.location->altitude;
        l.verticalAccuracy = s.location->verticalAccuracy;
        l.horizontalAccuracy = s.location->horizontalAccuracy;
    } else {
        l.speed = s.location->speed;
        l.course = s.location->course;
    }
}

} // namespace

NmeaLog NmeaLog::parse(QByteArrayView text) {
    NmeaLog log;
    std::optional<NmeaEpoch> current;
    // The raw time of the current epoch, kept apart because the epoch's own time includes
    // dayOffset and can't be compared with a sentence's.
    std::optional<milliseconds> currentTimeOfDay;
    milliseconds dayOffset{0};

    auto finish = [&] {
        if (current)
            log.epochs.push_back(std::move(*current));
        current.reset();
    };

    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != '\n')
            ++end;
        // Trimming also drops the "\r" of CRLF logs; the checksum is located from the end of the
        // line.
        const QByteArrayView line = text.sliced(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty())
            continue;

        const Sentence s = readSentence(line);
        switch (s.kind) {
        case Sentence::Kind::Ignored:
            break;
        case Sentence::Kind::Bad:
            ++log.skippedLines;
            break;
        case Sentence::Kind::Heading:
            // A heading before the first GGA or RMC has no epoch to join and is dropped without
            // being counted.
            if (current)
                current->heading = s.heading;
            break;
        case Sentence::Kind::Fix:
            if (!current || s.time != *currentTimeOfDay) {
                // From 23:59:59 (86399000 ms) to 00:00:01 (1000 ms), 1000 + 43200000 is still
                // smaller, so a day is added and the new epoch gets 86401000. A step back of a few
                // seconds adds none, so epoch times may decrease.
                if (currentTimeOfDay && s.time + day / 2 < *currentTimeOfDay)
                    dayOffset += day;
                finish();
                current = NmeaEpoch{s.time + dayOffset, std::nullopt, std::nullopt};
                currentTimeOfDay = s.time;
            }
            merge(*current, s);
            break;
        }
    }
    // No later sentence closes the last epoch, so it is stored here.
    finish();
    return log;
}

} // namespace orvel
