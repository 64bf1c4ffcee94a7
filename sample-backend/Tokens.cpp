/*
 * Builds and checks compact tokens made of three base64url parts joined by dots: a header, the
 * claims and an HMAC-SHA256 over the first two. Signing encodes the JSON and appends the MAC;
 * verifying goes the other way, recomputing the MAC over the received text before any JSON is
 * parsed, and only then judging algorithm, expiry, audience and subject. The key is the only state
 * and neither method changes it, so a token verifies only under a signer holding the same key.
 */
#include "Tokens.h"

#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace orvel::backend {

namespace {
// An absent key and a value of another type both read as the empty string, so callers can compare
// the result without a type error being thrown.
std::string stringField(const nlohmann::json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A character's position is its six-bit value. base64UrlDecode spells out the same order as
// ranges, so the two must change together.
const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Returns the raw digest, which may contain zero bytes; that is why the string is built from
// pointer and length.
std::string hmac(const std::string& key, const std::string& data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &len);
    return std::string(reinterpret_cast<const char*>(out), len);
}
} // namespace

std::string base64UrlEncode(const std::string& bytes) {
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    while (i + 2 < bytes.size()) {
        // The casts keep bytes from 0x80 up from being sign-extended over their neighbours. "Man"
        // gives 0x4D616E, which splits into 19, 22, 5, 46 and so "TWFu".
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
        i += 3;
    }
    const size_t rest = bytes.size() - i;
    // One byte left over gives two characters and two bytes give three, with the unused low bits
    // zero and no "=" padding: "M" becomes "TQ".
    if (rest == 1) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
    } else if (rest == 2) {
        const unsigned v =
            (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
    }
    return out;
}

std::optional<std::string> base64UrlDecode(const std::string& text) {
    std::string out;
    unsigned v = 0;
    int bits = 0;
    for (char c : text) {
        int d = -1;
        if (c >= 'A' && c <= 'Z')
            d = c - 'A';
        else if (c >= 'a' && c <= 'z')
            d = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            d = c - '0' + 52;
        else if (c == '-')
            d = 62;
        else if (c == '_')
            d = 63;
        else
            return std::nullopt;
        // v is never cleared: old bits fall off the top of the unsigned value, and at most the
        // lowest 12 are still waiting to be used.
        v = (v << 6) | static_cast<unsigned>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((v >> bits) & 0xff));
        }
    }
    // Complete text leaves 0, 2 or 4 bits over. "TQ" leaves 0000 and gives "M"; "TR" leaves 0001
    // and is refused.
    if (bits >= 6)
        return std::nullopt; // a single dangling character is not valid base64
    // The bits left over after the last whole byte must be zero, as the encoder writes them;
    // otherwise several spellings would decode to the same bytes.
    if ((v & ((1u << bits) - 1)) != 0)
        return std::nullopt;
    return out;
}

TokenSigner::TokenSigner(std::string key)
    : key_(std::move(key)) {}

std::string TokenSigner::sign(const nlohmann::json& claims) const {
    const std::string header = base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
    const std::string payload = base64UrlEncode(claims.dump());
    // The MAC covers the encoded text, so verify can check the characters it received without
    // having to serialise the JSON identically.
    const std::string input = header + "." + payload;
    return input + "." + base64UrlEncode(hmac(key_, input));
}

std::optional<nlohmann::json> TokenSigner::verify(const std::string& token, const std::string& audience,
                                                  Seconds now) const {
    const size_t first = token.find('.');
    const size_t second = first == std::string::npos ? std::string::npos : token.find('.', first + 1);
    if (second == std::string::npos || token.find('.', second + 1) != std::string::npos)
        return std::nullopt;
    const std::string input = token.substr(0, second);
    const std::optional<std::string> signature = base64UrlDecode(token.substr(second + 1));
    const std::string expected = hmac(key_, input);
    // The sizes are compared first because CRYPTO_memcmp reads expected.size() bytes from both
    // sides; its running time does not depend on where they differ.
    if (!signature || signature->size() != expected.size() ||
        CRYPTO_memcmp(signature->data(), expected.data(), expected.size()) != 0)
        return std::nullopt;
    const std::optional<std::string> header = base64UrlDecode(token.substr(0, first));
    const std::optional<std::string> payload = base64UrlDecode(token.substr(first + 1, second - first - 1));
    if (!header || !payload)
        return std::nullopt;
    // With exceptions turned off, malformed JSON yields a discarded value, which the is_object
    // test below turns away.
    const nlohmann::json h = nlohmann::json::parse(*header, nullptr, false);
    if (!h.is_object() || stringField(h, "alg") != "HS256")
        return std::nullopt;
    nlohmann::json claims = nlohmann::json::parse(*payload, nullptr, false);
    // Presence is tested before indexing, since operator[] on a non-const object would insert a
    // null member, and the type before get. A token whose "exp" is 1000 passes at 999 and is
    // refused at 1000. Callers can rely on "sub" being a string.
    if (!claims.is_object() || !claims.contains("exp") || !claims["exp"].is_number_integer() ||
        claims["exp"].get<std::int64_t>() <= now || stringField(claims, "aud") != audience ||
        !claims.contains("sub") || !claims["sub"].is_string())
        return std::nullopt;
    return claims;
}

} // namespace orvel::backend
