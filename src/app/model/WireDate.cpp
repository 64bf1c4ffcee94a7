#include "app/model/WireDate.h"

#include <string_view>
#include <utility>

namespace orvel {

namespace {

// A text's code units as numbers: UTF-16 units, or UTF-8 bytes read straight from a document.
// Every character these formats accept is ASCII, so both forms read the same.
inline int unitAt(QStringView text, qsizetype i) {
    return text[i].unicode();
}
inline int unitAt(std::string_view text, std::size_t i) {
    return static_cast<unsigned char>(text[i]);
}

template <class View>
class Cursor {
public:
    explicit Cursor(View text)
        : m_text(text) {}
    bool atEnd() const { return m_pos == size(); }
    bool literal(char c) {
        if (m_pos < size() && unitAt(m_text, m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // Exactly `minDigits`..`maxDigits` ASCII digits.
    std::optional<int> digits(int minDigits, int maxDigits) {
        int value = 0;
        int count = 0;
        while (count < maxDigits && m_pos < size() && isDigit(unitAt(m_text, m_pos))) {
            value = value * 10 + (unitAt(m_text, m_pos) - '0');
            ++m_pos;
            ++count;
        }
        if (count < minDigits)
            return std::nullopt;
        return value;
    }
    // "Z", "+hh:mm" or "+hhmm": seconds east of UTC.
    std::optional<int> zone() {
        if (literal('Z'))
            return 0;
        int sign = 0;
        if (literal('+'))
            sign = 1;
        else if (literal('-'))
            sign = -1;
        else
            return std::nullopt;
        auto hours = digits(2, 2);
        if (!hours)
            return std::nullopt;
        literal(':');
        auto minutes = digits(2, 2);
        if (!minutes || *hours > 23 || *minutes > 59)
            return std::nullopt;
        return sign * (*hours * 3600 + *minutes * 60);
    }

private:
    using Index = decltype(std::declval<View>().size());
    static bool isDigit(int unit) { return unit >= '0' && unit <= '9'; }
    Index size() const { return m_text.size(); }
    View m_text;
    Index m_pos = 0;
};

template <class View>
std::optional<QDateTime> parseDateTime(View text, bool fraction) {
    Cursor<View> c(text);
    auto year = c.digits(4, 4);
    if (!year || !c.literal('-'))
        return std::nullopt;
    auto month = c.digits(2, 2);
    if (!month || !c.literal('-'))
        return std::nullopt;
    auto day = c.digits(2, 2);
    if (!day || !c.literal('T'))
        return std::nullopt;
    auto hour = c.digits(2, 2);
    if (!hour || !c.literal(':'))
        return std::nullopt;
    auto minute = c.digits(2, 2);
    if (!minute || !c.literal(':'))
        return std::nullopt;
    auto second = c.digits(2, 2);
    if (!second)
        return std::nullopt;
    int millis = 0;
    if (fraction) {
        if (!c.literal('.'))
            return std::nullopt;
        // Milliseconds from the first three digits; further digits are read and dropped.
        int value = 0;
        int count = 0;
        while (auto d = c.digits(1, 1)) {
            if (count < 3)
                value = value * 10 + *d;
            ++count;
        }
        if (count == 0)
            return std::nullopt;
        for (int i = count; i < 3; ++i)
            value *= 10;
        millis = value;
    }
    auto offset = c.zone();
    if (!offset || !c.atEnd())
        return std::nullopt;
    const QDate date(*year, *month, *day);
    if (!date.isValid() || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    // Offsets beyond 14 hours are no zone's (QTimeZone refuses them too).
    constexpr int kMaxOffset = 14 * 3600;
    if (*offset < -kMaxOffset || *offset > kMaxOffset)
        return std::nullopt;
    // The instant in UTC straight from the fields: building a zone for the offset of every date
    // read costs far more than the arithmetic. 2440588 is the Julian day of 1970-01-01.
    constexpr qint64 kUnixEpochJulianDay = 2440588;
    const qint64 seconds =
        (date.toJulianDay() - kUnixEpochJulianDay) * 86400 + *hour * 3600 + *minute * 60 + *second - *offset;
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + millis, Qt::UTC);
}

} // namespace

std::optional<QDateTime> parseWireDateTime(QStringView text) {
    return parseDateTime(text, false);
}

std::optional<QDateTime> parseWireDateTimeWithFraction(QStringView text) {
    return parseDateTime(text, true);
}

std::optional<QDateTime> parseWireDateTimeWithFraction(std::string_view utf8) {
    return parseDateTime(utf8, true);
}

std::optional<int> parseClockSeconds(QStringView text) {
    Cursor<QStringView> c(text);
    auto hours = c.digits(1, 2);
    if (!hours || !c.literal(':'))
        return std::nullopt;
    auto minutes = c.digits(1, 2);
    if (!minutes || !c.literal(':'))
        return std::nullopt;
    auto seconds = c.digits(1, 2);
    if (!seconds || !c.atEnd() || *hours > 23 || *minutes > 59 || *seconds > 59)
        return std::nullopt;
    return *hours * 3600 + *minutes * 60 + *seconds;
}

} // namespace orvel
