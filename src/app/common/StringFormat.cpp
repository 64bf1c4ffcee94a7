/*
 * Fills printf-style placeholders from a list of typed arguments in one pass from left to right.
 * Ordinary characters are copied, "%%" gives one percent sign, and a recognised placeholder is
 * replaced by its argument's text. One that cannot be filled is copied instead, so the argument
 * list is not indexed beyond its end.
 */
#include "app/common/StringFormat.h"

#include <optional>

namespace orvel {
namespace {

QString argumentText(const FormatArgument& argument) {
    if (const auto* text = std::get_if<QString>(&argument))
        return *text;
    return QString::number(std::get<qint64>(argument));
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

QString formatString(QStringView format, std::span<const FormatArgument> args) {
    QString out;
    out.reserve(format.size() + 16);
    qsizetype next = 0; // the argument the next non-positional placeholder takes
    qsizetype i = 0;
    const qsizetype n = format.size();
    while (i < n) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            i += 2;
            continue;
        }
        // %[n$][length]conversion
        qsizetype j = i + 1;
        std::optional<qsizetype> position;
        qsizetype digitsEnd = j;
        // At most three digits are read as a position, which keeps toInt below from overflowing.
        // In "%1234$d" the "$" is not reached, so the placeholder stays as text.
        while (digitsEnd < n && isDigit(format[digitsEnd]) && digitsEnd - j < 3)
            ++digitsEnd;
        if (digitsEnd > j && digitsEnd < n && format[digitsEnd] == QLatin1Char('$')) {
            const int index = format.mid(j, digitsEnd - j).toInt();
            // Positions count from 1: "%2$@" gives index 1 and leaves next where it was.
            if (index >= 1)
                position = index - 1;
            j = digitsEnd + 1;
        }
        while (j < n && (format[j] == QLatin1Char('l') || format[j] == QLatin1Char('q') ||
                         format[j] == QLatin1Char('z') || format[j] == QLatin1Char('h')))
            ++j;
        const bool known = j < n && (format[j] == QLatin1Char('@') || format[j] == QLatin1Char('d') ||
                                     format[j] == QLatin1Char('i') || format[j] == QLatin1Char('u'));
        const qsizetype index = position ? *position : next;
        // For "%5.1f" j still stands on the 5, so only the percent sign is copied here and the
        // rest follows as ordinary text.
        if (!known || index >= static_cast<qsizetype>(args.size())) {
            // Not ours to fill: keep the placeholder text as it stands.
            const qsizetype end = known ? j + 1 : j;
            out += format.mid(i, qMax<qsizetype>(end - i, 1));
            i += qMax<qsizetype>(end - i, 1);
            if (known && !position)
                ++next;
            continue;
        }
        out += argumentText(args[static_cast<std::size_t>(index)]);
        if (!position)
            ++next;
        i = j + 1;
    }
    return out;
}

} // namespace orvel
