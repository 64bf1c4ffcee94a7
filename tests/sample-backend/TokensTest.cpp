// Token encoding and the command line's test-mode switch.
#include "Tokens.h"
#include "Backend.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

using namespace orvel::backend;

TEST(Base64Url, EachByteStringHasOneSpelling) {
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"QQ", true},   {"QR", false},  {"QT", false},  {"QW", false}, // "A": the last 4 bits are padding
        {"QUI", true},  {"QUJ", false}, {"QUL", false},                // "AB": the last 2 bits are padding
        {"QUJD", true}, {"", true},     {"Q", false},   {"QU=", false}, {"Q+8", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base64UrlDecode(c.text).has_value(), c.accepted) << c.text;
    for (const std::string bytes : {"", "A", "AB", "ABC", "\xff\xfe\xfd\xfc"})
        EXPECT_EQ(base64UrlDecode(base64UrlEncode(bytes)), bytes);
}

TEST(Tokens, OnlyTheIssuedSpellingOfASignatureVerifies) {
    const TokenSigner signer("key");
    const std::string token = signer.sign({{"sub", "u1"}, {"aud", "orvel"}, {"exp", 2000}});
    ASSERT_TRUE(signer.verify(token, "orvel", 1000));
    // A 32-byte signature is 43 characters whose last one carries 2 unused bits: flipping them
    // keeps the decoded bytes but must not keep the token valid.
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    const size_t last = alphabet.find(token.back());
    int accepted = 0;
    for (size_t low = 0; low < 4; ++low) {
        std::string variant = token;
        variant.back() = alphabet[(last & ~size_t{3}) | low];
        accepted += signer.verify(variant, "orvel", 1000).has_value() ? 1 : 0;
    }
    EXPECT_EQ(accepted, 1);
    EXPECT_FALSE(signer.verify(token, "orvel", 2000)) << "expired";
}

TEST(Arguments, TestModeComesOnlyFromTheFlag) {
    ::setenv("ORVEL_TEST_MODE", "1", 1);
    const auto parse = [](std::vector<std::string> args) {
        args.insert(args.begin(), "orvel-sample-backend");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        BackendOptions options;
        std::string error;
        EXPECT_TRUE(parseBackendArguments(static_cast<int>(argv.size()), argv.data(), options, error))
            << error;
        return options;
    };
    EXPECT_FALSE(parse({"--flavour", "zelvi"}).testMode);
    EXPECT_TRUE(parse({"--flavour", "zelvi", "--test-mode"}).testMode);
}
