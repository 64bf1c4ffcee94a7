#pragma once

#include <QString>
#include <QStringView>

#include <bitset>
#include <optional>

namespace orvel {

// A set of ASCII characters left raw by percent-encoding; everything else (all non-ASCII text
// included) is encoded as UTF-8 bytes "%XX" with upper-case hex digits.
class UrlAllowedCharacters {
public:
    // The standard sets (RFC 3986 based, ASCII only):
    static UrlAllowedCharacters urlQueryAllowed();    // unreserved + sub-delims + ":@/?"
    static UrlAllowedCharacters urlPathAllowed();     // unreserved + sub-delims + ":@/" without ";"
    static UrlAllowedCharacters urlHostAllowed();     // unreserved + sub-delims + ":[]"
    static UrlAllowedCharacters urlFragmentAllowed(); // unreserved + sub-delims + ":@/?"
    // ASCII letters and digits.
    static UrlAllowedCharacters asciiAlphanumerics();
    // RFC 3986 unreserved: letters, digits and "-._~". The safe set for one path segment or one
    // query value: no "&", "=", "+", "?", "#", "/" stays raw, so ids and search texts cannot
    // change the meaning of the URL they are put into.
    static UrlAllowedCharacters urlComponentSafe();

    // Builds a set from the listed ASCII characters (others are ignored).
    static UrlAllowedCharacters of(QStringView characters);

    UrlAllowedCharacters removing(QStringView characters) const;
    UrlAllowedCharacters adding(QStringView characters) const;
    bool contains(QChar c) const { return c.unicode() < 128 && m_allowed.test(c.unicode()); }

private:
    std::bitset<128> m_allowed;
};

// Percent-encodes every character not in `allowed`. Fails (no value) when the text is not valid
// UTF-16 (a lone surrogate): such text has no UTF-8 form.
std::optional<QString> percentEncoded(QStringView text, const UrlAllowedCharacters& allowed);

// A path segment or query value, encoded with urlComponentSafe(). Lone surrogates are replaced by
// U+FFFD first, so the result always exists.
QString percentEncodedComponent(QStringView text);

// Decodes "%XX" sequences. Fails when a "%" is not followed by two hex digits or the decoded
// bytes are not UTF-8.
std::optional<QString> percentDecoded(QStringView text);

} // namespace orvel
