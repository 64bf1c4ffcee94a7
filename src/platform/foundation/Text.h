#pragma once

#include <QString>
#include <QStringView>

namespace orvel {

// Text rules our code relies on that Qt does not spell the same way.
//
// Trimming "white space and newlines" is QString::trimmed(): both use Unicode separators (Zs, Zl,
// Zp) plus U+0009..U+000D and U+0085. Upper-casing is QString::toUpper() (full mapping, "ß" ->
// "SS", independent of the locale).

// Each word (a run between spaces, tabs and line breaks) with its first character upper-cased and
// the rest lower-cased: "night-bus STOP" -> "Night-bus Stop".
QString capitalized(QStringView text);

// User-perceived characters (extended grapheme clusters): "e\u0301" and a flag emoji count one.
qsizetype graphemeCount(QStringView text);
// The first `count` user-perceived characters (the whole text when it has fewer).
QString graphemePrefix(QStringView text, qsizetype count);

} // namespace orvel
