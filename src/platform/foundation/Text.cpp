/*
 * Changes the case of words, and counts or cuts text by the characters a reader sees.
 * capitalized() walks alternating runs of blanks and words, keeping blanks as they are. The
 * grapheme functions step a boundary finder from position 0; each step ends one cluster, so empty
 * text counts zero.
 */
#include "platform/foundation/Text.h"

#include <QTextBoundaryFinder>

namespace orvel {
namespace {

bool isWordSeparator(QChar c) {
    return c.isSpace();
}

} // namespace

QString capitalized(QStringView text) {
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (isWordSeparator(text[i])) {
            out += text[i++];
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && !isWordSeparator(text[end]))
            ++end;
        const QStringView word = text.sliced(i, end - i);
        // A character beyond U+FFFF takes two UTF-16 units, which must reach toUpper() together:
        // U+10428 becomes U+10400, while half a pair has no upper case.
        const qsizetype first =
            word[0].isHighSurrogate() && word.size() > 1 && word[1].isLowSurrogate() ? 2 : 1;
        out += word.first(first).toString().toUpper();
        out += word.sliced(first).toString().toLower();
        i = end;
    }
    return out;
}

qsizetype graphemeCount(QStringView text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString graphemePrefix(QStringView text, qsizetype count) {
    if (count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype end = 0;
    for (qsizetype n = 0; n < count; ++n) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            break;
        end = next;
    }
    return text.first(end).toString();
}

} // namespace orvel
