#include "app/model/WireDate.h"

#include <QTimeZone>

namespace orvel {

namespace {

class Cursor {
public:
    explicit Cursor(QStringView text)
        : m_text(text) {}
    bool atEnd() const { return m_pos == m_text.size(); }
    bool literal(char c) {
        if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char(c)) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // Exactly `minDigits`..`maxDigits` ASCII digits.
    std::optional<int> digits(int minDigits, int maxDigits) {
        int value = 0;
        int count = 0;
        while (count < maxDigits && m_pos < m_text.size() && m_text[m_pos] >= QLatin1Char('0') &&
               m_text[m_pos] <= QLatin1Char('9')) {
            value = value * 10 + (m_text[m_pos].unicode() - '0');
            ++m_pos;
            ++count;
        }
        if (count < minDigits)
            return std::nullopt;
        return value;
    }
    qsizetype skipDigits() {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] >= QLatin1Char('0') &&
               m_text[m_pos] <= QLatin1Char('9'))
            ++m_pos;
        return m_pos - start;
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
    QStringView m_text;
    qsizetype m_pos = 0;
};

std::optional<QDateTime> parseDateTime(QStringView text, bool fraction) {
    Cursor c(text);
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
    const QDateTime local(date, QTime(*hour, *minute, *second, millis), QTimeZone(*offset));
    if (!local.isValid())
        return std::nullopt;
    return local.toUTC();
}

} // namespace

std::optional<QDateTime> parseWireDateTime(QStringView text) {
    return parseDateTime(text, false);
}

std::optional<QDateTime> parseWireDateTimeWithFraction(QStringView text) {
    return parseDateTime(text, true);
}

std::optional<int> parseClockSeconds(QStringView text) {
    Cursor c(text);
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
