#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

#include <concepts>
#include <optional>
#include <type_traits>

namespace orvel {

// The module-wide debug log: plain lines on standard output, with no levels, time stamps or
// prefixes. Each value is written in our log's textual form ("true", "14.0", "nil",
// "Optional(3)", ["a", "b"]), which the backend's log tools and the older logs share, the texts
// are joined by single blanks and the line ends with "\n". Every line is masked as Qt's messages
// are (redactedMessage below): precise positions rounded, links' free texts hidden.
//
//     print(QStringLiteral("Speed"), 14.0, true);   // Speed 14.0 true
//
// Safe to call from any thread: each line is one write.

// The textual form of one value, as print writes it.
QString textualRepresentation(const QString& text);
QString textualRepresentation(QStringView text);
QString textualRepresentation(const char* text);
QString textualRepresentation(bool value);
QString textualRepresentation(double value);
QString textualRepresentation(float value);
QString textualRepresentation(qint64 value);
QString textualRepresentation(quint64 value);
QString textualRepresentation(const QStringList& texts); // ["a", "b"]
QString textualRepresentation(const QUrl& url);          // the URL's text
QString textualRepresentation(const QDateTime& instant); // "2023-05-01 08:15:00 +0000"

template <class T>
QString textualRepresentation(const T& value) requires(std::is_integral_v<T> && !std::same_as<T, bool>) {
    if constexpr (std::is_signed_v<T>)
        return textualRepresentation(static_cast<qint64>(value));
    else
        return textualRepresentation(static_cast<quint64>(value));
}

// A value with a debug text of its own (a `description()` member).
template <class T>
QString textualRepresentation(const T& value) requires requires {
    { value.description() } -> std::convertible_to<QString>;
}
{ return value.description(); }

template <class T>
QString textualRepresentation(const std::optional<T>& value) {
    if (!value)
        return QStringLiteral("nil");
    return QStringLiteral("Optional(") + textualRepresentation(*value) + QLatin1Char(')');
}

// Joins `texts` with `separator`, appends `terminator` and writes the whole at once.
void printTexts(const QStringList& texts, QStringView separator = u" ", QStringView terminator = u"\n");

template <class... Ts>
void print(const Ts&... values) {
    printTexts(QStringList{textualRepresentation(values)...});
}

// A text as the log may show it: every decimal with more than three places (a position's latitude
// or longitude) rounded to three, about 100 m, so a log never pins the traveller down.
QString redactedPositions(const QString& text);

// A link's text as the log may show it: positions as redactedPositions leaves them, and a place's
// name in parentheses, a search text and a mail's copies, subject and body as "***". A query value
// that is only a position stays.
QString redactedLink(const QString& link);

// A message as the log may show it: positions everywhere as redactedPositions leaves them, and each
// link in it ("geo:", "maps:", web and mail links, up to a quote or the line's end, since a link
// shown decoded may hold blanks) as redactedLink leaves it.
QString redactedMessage(const QString& text);

// Makes every message that goes through Qt's message handler (Qt's own warnings included, such as
// the link a desktop could not open) pass redactedMessage before it is written, by the handler
// that was installed before. Call it first thing at start-up.
void installMessageRedaction();

// Captures what print writes, instead of standard output, for as long as it lives (tests).
class ScopedPrintCapture {
public:
    ScopedPrintCapture();
    ~ScopedPrintCapture();
    ScopedPrintCapture(const ScopedPrintCapture&) = delete;
    ScopedPrintCapture& operator=(const ScopedPrintCapture&) = delete;

    QString text() const;      // everything written so far
    QStringList lines() const; // the same, split at line feeds (without the final empty piece)
};

} // namespace orvel
