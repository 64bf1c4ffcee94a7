/*
 * Escapes text for use in URLs and resolves such escapes again. The allowed sets are ASCII bit
 * sets put together from two base strings; encode copies the characters in the set and writes the
 * others as UTF-8 escapes. It relies on its callers to deal with lone surrogates first:
 * percentEncoded refuses them, while percentEncodedComponent replaces them. Decoding works on
 * bytes and checks only at the end that they form valid UTF-8.
 */
#include "platform/foundation/PercentEncoding.h"

#include <QStringDecoder>

namespace orvel {
namespace {

// The order matters: asciiAlphanumerics takes the first 62 characters, so letters and digits must
// stay ahead of the punctuation.
const QString unreserved =
    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~");
const QString subDelims = QStringLiteral("!$&'()*+,;=");

bool hasLoneSurrogate(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return true;
            // Steps over the low half of a valid pair, which the next turn would otherwise report
            // as lone.
            ++i;
        } else if (c.isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

QString encode(QStringView text, const UrlAllowedCharacters& allowed) {
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        // "%" is in none of the predefined sets, so with those an existing escape is escaped
        // again: "%41" becomes "%2541".
        if (allowed.contains(text[i])) {
            out += text[i];
            ++i;
            continue;
        }
        // One code point (a surrogate pair when valid) as UTF-8 bytes.
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        // U+00E9 becomes the bytes C3 A9 and so "%C3%A9". A surrogate pair has to be converted as
        // a whole, since neither half has a UTF-8 form.
        const QByteArray bytes = text.mid(i, length).toUtf8();
        for (const char byte : bytes) {
            // Plain char may be signed, and a negative byte would give a negative index into hex.
            const auto b = static_cast<unsigned char>(byte);
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0xF]);
        }
        i += length;
    }
    return out;
}

// Gives -1 for anything else, including the non-ASCII bytes that percentDecoded passes in as
// Latin-1 characters.
int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

UrlAllowedCharacters UrlAllowedCharacters::of(QStringView characters) {
    UrlAllowedCharacters set;
    // The bit set has 128 places and set() throws beyond them, hence the check.
    for (const QChar c : characters)
        if (c.unicode() < 128)
            set.m_allowed.set(c.unicode());
    return set;
}

UrlAllowedCharacters UrlAllowedCharacters::removing(QStringView characters) const {
    UrlAllowedCharacters set = *this;
    for (const QChar c : characters)
        if (c.unicode() < 128)
            set.m_allowed.reset(c.unicode());
    return set;
}

UrlAllowedCharacters UrlAllowedCharacters::adding(QStringView characters) const {
    UrlAllowedCharacters set = *this;
    set.m_allowed |= of(characters).m_allowed;
    return set;
}

UrlAllowedCharacters UrlAllowedCharacters::urlQueryAllowed() {
    return of(unreserved + subDelims + QStringLiteral(":@/?"));
}

UrlAllowedCharacters UrlAllowedCharacters::urlPathAllowed() {
    return of(unreserved + subDelims + QStringLiteral(":@/")).removing(u";");
}

UrlAllowedCharacters UrlAllowedCharacters::urlHostAllowed() {
    return of(unreserved + subDelims + QStringLiteral(":[]"));
}

UrlAllowedCharacters UrlAllowedCharacters::urlFragmentAllowed() {
    return of(unreserved + subDelims + QStringLiteral(":@/?"));
}

UrlAllowedCharacters UrlAllowedCharacters::asciiAlphanumerics() {
    return of(QStringView(unreserved).first(62));
}

UrlAllowedCharacters UrlAllowedCharacters::urlComponentSafe() {
    return of(unreserved);
}

std::optional<QString> percentEncoded(QStringView text, const UrlAllowedCharacters& allowed) {
    if (hasLoneSurrogate(text))
        return std::nullopt;
    return encode(text, allowed);
}

QString percentEncodedComponent(QStringView text) {
    if (!hasLoneSurrogate(text))
        return encode(text, UrlAllowedCharacters::urlComponentSafe());
    // Valid pairs are copied whole and each lone half becomes U+FFFD, which is then encoded as
    // "%EF%BF%BD".
    QString repaired;
    repaired.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            repaired += text[i];
            repaired += text[++i];
        } else if (text[i].isSurrogate()) {
            repaired += QChar(QChar::ReplacementCharacter);
        } else {
            repaired += text[i];
        }
    }
    return encode(repaired, UrlAllowedCharacters::urlComponentSafe());
}

std::optional<QString> percentDecoded(QStringView text) {
    // "%" and hex digits are ASCII, so the escapes can be resolved on the UTF-8 bytes.
    const QByteArray source = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(source.size());
    for (qsizetype i = 0; i < source.size(); ++i) {
        // Everything but "%" is taken literally, so a "+" stays a plus and does not become a
        // space.
        if (source[i] != '%') {
            bytes += source[i];
            continue;
        }
        // Both digits must lie inside the text: "%41" passes with i = 0 and size 3, "%4" fails.
        if (i + 2 >= source.size())
            return std::nullopt;
        const int high = hexDigit(QLatin1Char(source[i + 1]));
        const int low = hexDigit(QLatin1Char(source[i + 2]));
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a further
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The result must be a QString here: decode() returns a lazy object, and hasError() knows of
    // errors only once the conversion has run.
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

} // namespace orvel
