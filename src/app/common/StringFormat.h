#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>
#include <span>
#include <variant>

namespace orvel {

// One argument of a localised format: a text or an integer.
using FormatArgument = std::variant<QString, qint64>;

// Fills a localised format text, printf style, for the placeholders our string table uses: "%@" (a text),
// "%d", "%i", "%u" with the length modifiers "l", "ll", "q", "z" (an integer), positional forms such as
// "%2$@", and "%%" for a percent sign. A text given where an integer is expected is written as it is, and an
// integer given for "%@" as its decimal text. A placeholder without an argument stays in the text unchanged,
// so a translation can never read past the arguments.
QString formatString(QStringView format, std::span<const FormatArgument> arguments);
inline QString formatString(QStringView format, std::initializer_list<FormatArgument> arguments) {
    return formatString(format, std::span<const FormatArgument>(arguments.begin(), arguments.size()));
}

// A title followed by a count in brackets, "Alerts (3)": the disruption buttons' text.
inline QString titleWithCount(const QString& title, qint64 count) {
    return title + QStringLiteral(" (") + QString::number(count) + u')';
}

} // namespace orvel
