/*
 * Turns values into log text, masks positions and link contents, and writes the lines out. print()
 * leads to printTexts, and Qt's messages arrive through redactingMessageHandler; both pass
 * redactedMessage, which sends links to redactedLink and the text around them to
 * redactedPositions. A capture diverts only what print writes, through one buffer shared under
 * g_captureMutex.
 */
#include "app/common/DebugLog.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NumberText.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QtGlobal>

#include <cmath>
#include <cstdio>

namespace orvel {
namespace {

QMutex g_captureMutex;
QString* g_capture = nullptr; // the active capture's buffer, guarded by g_captureMutex

// A string as the log writes it inside a collection: quoted, with quotes, backslashes and
// control characters escaped.
QString quoted(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case 0:
            out += QLatin1String("\\0");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u{%1}").arg(c.unicode(), 0, 16);
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

} // namespace

QString redactedPositions(const QString& text) {
    // Four or more decimals are needed for a match, so 14.25 and 1.234 stay as they are. The
    // exponent belongs to the match because rounding the digits alone would turn 1.23456e-5 into
    // 1.235e-5 instead of 0.000.
    static const QRegularExpression precise(QStringLiteral(R"re(-?\d+\.\d{4,}(?:[eE][+-]?\d+)?)re"));
    QString out;
    qsizetype last = 0;
    for (auto it = precise.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const double value = m.captured().toDouble();
        out += text.mid(last, m.capturedStart() - last);
        // -37.81361 is scaled to -37813.61, rounded to -37814 and written as -37.814. A number too
        // large for a double reads as infinity and keeps its original text.
        out += std::isfinite(value) ? QString::number(std::round(value * 1000.0) / 1000.0, 'f', 3)
                                    : m.captured();
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

QString redactedLink(const QString& link) {
    QString text = redactedPositions(link);
    // "geo:" and "maps:" links label a position with a place's name: "-37.8,144.9(Home)".
    static const QRegularExpression label(QStringLiteral(R"re(\([^()]*\))re"));
    // Labels must be hidden before the query values are checked, since the position pattern below
    // accepts a label only in its "(***)" form.
    text.replace(label, QStringLiteral("(***)"));
    // Free texts in the query: a place searched for, a mail's parts. A value that is only a
    // position (with its label hidden) stays.
    static const QRegularExpression freeText(
        QStringLiteral(R"re(([?&](?:q|query|address|saddr|daddr|to|cc|bcc|subject|body)=)([^&#]*))re"));
    static const QRegularExpression position(QStringLiteral(R"re(^-?[\d.]+,-?[\d.]+(\(\*\*\*\))?$)re"));
    QString out;
    qsizetype last = 0;
    for (auto it = freeText.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The first group holds the separator, the parameter's name and the equals sign, so only
        // the value after them can be replaced.
        out += text.mid(last, m.capturedStart() - last) + m.captured(1);
        // "?q=-37.8136,144.9631(Home)" has become "?q=-37.814,144.963(***)" by now and is kept,
        // while "?q=cafe" becomes "?q=***".
        out += position.match(m.captured(2)).hasMatch() ? m.captured(2) : QStringLiteral("***");
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

QString redactedMessage(const QString& text) {
    // The match runs on over blanks, so words that follow a link on the same line are masked by
    // the link rules too.
    static const QRegularExpression link(QStringLiteral(R"re(\b(?:geo|maps|https?|mailto):[^'"\n]*)re"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    for (auto it = link.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Text between links has only its positions rounded; words there stay readable.
        out += redactedPositions(text.mid(last, m.capturedStart() - last)) + redactedLink(m.captured());
        last = m.capturedEnd();
    }
    return out + redactedPositions(text.mid(last));
}

namespace {

QtMessageHandler g_nextHandler = nullptr;

void redactingMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QString shown = redactedMessage(message);
    // With no earlier handler stored, the message is formatted and written to standard error here,
    // so it is not lost. A message that arrives while installMessageRedaction() is still storing
    // the earlier handler takes this path too.
    if (g_nextHandler) {
        g_nextHandler(type, context, shown);
        return;
    }
    const QByteArray bytes = (qFormatLogMessage(type, context, shown) + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

void installMessageRedaction() {
    const QtMessageHandler previous = qInstallMessageHandler(redactingMessageHandler);
    // Installing twice must not make the handler call itself.
    if (previous != redactingMessageHandler)
        g_nextHandler = previous;
}

QString textualRepresentation(const QString& text) {
    return text;
}

QString textualRepresentation(QStringView text) {
    return text.toString();
}

QString textualRepresentation(const char* text) {
    // A null pointer gives an empty text, which still gets its separator in the joined line.
    return text ? QString::fromUtf8(text) : QString();
}

QString textualRepresentation(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString textualRepresentation(double value) {
    return shortestDecimalText(value);
}

QString textualRepresentation(float value) {
    return shortestDecimalText(value);
}

QString textualRepresentation(qint64 value) {
    return QString::number(value);
}

QString textualRepresentation(quint64 value) {
    return QString::number(value);
}

QString textualRepresentation(const QStringList& texts) {
    QStringList items;
    items.reserve(texts.size());
    // Quoting keeps the list unambiguous: one item holding "a, b" looks different from the two
    // items "a" and "b".
    for (const QString& text : texts)
        items.append(quoted(text));
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString textualRepresentation(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded);
}

QString textualRepresentation(const QDateTime& instant) {
    return dateDescription(instant);
}

// The texts are joined before masking, so a link built from several arguments is seen whole: "?q="
// and "cafe" passed separately after a link's start are still hidden. The terminator is added
// afterwards and is not masked.
void printTexts(const QStringList& texts, QStringView separator, QStringView terminator) {
    // Masked as Qt's messages are, so no line of the log pins the traveller down.
    const QString line = redactedMessage(texts.join(separator)) + terminator.toString();
    {
        // Held while appending, so that a capture ending on another thread cannot delete the
        // buffer midway. Standard output is written after the lock is released.
        QMutexLocker lock(&g_captureMutex);
        if (g_capture) {
            *g_capture += line;
            return;
        }
    }
    const QByteArray bytes = line.toUtf8();
    // One call writes the whole line, which keeps lines from different threads from mixing. The
    // flush sends it out at once even when output goes to a file or pipe.
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

ScopedPrintCapture::ScopedPrintCapture() {
    QMutexLocker lock(&g_captureMutex);
    // There is one buffer for the whole process: a second capture discards the first one's text,
    // and the end of either stops capturing. Captures must therefore not overlap.
    delete g_capture;
    g_capture = new QString;
}

ScopedPrintCapture::~ScopedPrintCapture() {
    QMutexLocker lock(&g_captureMutex);
    delete g_capture;
    g_capture = nullptr;
}

QString ScopedPrintCapture::text() const {
    QMutexLocker lock(&g_captureMutex);
    // Empty when another capture's end has already removed the shared buffer.
    return g_capture ? *g_capture : QString();
}

QStringList ScopedPrintCapture::lines() const {
    // "a\nb\n" splits into "a", "b" and an empty piece, which is dropped. With nothing captured,
    // the single empty piece goes too and the list is empty.
    QStringList lines = text().split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace orvel
