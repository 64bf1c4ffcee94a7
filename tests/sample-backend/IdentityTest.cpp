// The identity service end to end, the token exchange and the favourites of each user.
#include "BackendTestSupport.h"
#include "NumberLimits.h"
#include "Storage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace orvel::backend;
using namespace orvel::backend::test;

namespace {
struct Session {
    std::string idToken, refreshToken, uid;
};

Session signIn(const std::string& phone) {
    const Answer sent =
        sharedBackend().request("POST", "/identity/v1/verifications", json{{"phoneNumber", phone}}.dump());
    EXPECT_EQ(sent.status, 200);
    const std::string id = sent.document.value("verificationId", "");
    const Answer in = sharedBackend().request("POST", "/identity/v1/sign-in",
                                              json{{"verificationId", id}, {"code", "123456"}}.dump());
    EXPECT_EQ(in.status, 200) << in.body;
    return {in.document.value("idToken", ""), in.document.value("refreshToken", ""),
            in.document["user"].value("uid", "")};
}

std::string exchange(const std::string& idToken) {
    const Answer a = sharedBackend().request(
        "POST", "/api/authenticate", json{{"method", "maas-firebase"}, {"jwtToken", idToken}}.dump(2));
    EXPECT_EQ(a.status, 200) << a.body;
    return a.document.value("jwtToken", "");
}
} // namespace

TEST(Identity, PhoneSignInProfileRefreshAndSignOut) {
    const Answer sent =
        sharedBackend().request("POST", "/identity/v1/verifications", R"({"phoneNumber":"+15550142"})");
    ASSERT_EQ(sent.status, 200);
    const std::string verificationId = sent.document["verificationId"];
    const Answer wrong = sharedBackend().request(
        "POST", "/identity/v1/sign-in", json{{"verificationId", verificationId}, {"code", "000000"}}.dump());
    EXPECT_EQ(wrong.status, 400);
    EXPECT_TRUE(isErrorBody(wrong.document));
    const Answer in = sharedBackend().request(
        "POST", "/identity/v1/sign-in", json{{"verificationId", verificationId}, {"code", "123456"}}.dump());
    ASSERT_EQ(in.status, 200);
    const json& user = in.document["user"];
    EXPECT_EQ(user["phoneNumber"], "+15550142");
    EXPECT_TRUE(user["displayName"].is_null() && user["email"].is_null());
    const std::string idToken = in.document["idToken"];
    // A used verification cannot sign in twice.
    EXPECT_EQ(sharedBackend()
                  .request("POST", "/identity/v1/sign-in",
                           json{{"verificationId", verificationId}, {"code", "123456"}}.dump())
                  .status,
              400);

    const Answer updated = sharedBackend().request(
        "PATCH", "/identity/v1/user", R"({"displayName":"Ada","email":"ada@example.org"})", bearer(idToken));
    ASSERT_EQ(updated.status, 200);
    EXPECT_EQ(updated.document["user"]["displayName"], "Ada");
    EXPECT_EQ(sharedBackend()
                  .request("PATCH", "/identity/v1/user", R"({"email":"not an address"})", bearer(idToken))
                  .status,
              400);

    // A forced refresh gives a token that carries the new profile.
    const Answer refreshed = sharedBackend().request(
        "POST", "/identity/v1/token", json{{"refreshToken", in.document["refreshToken"]}}.dump());
    ASSERT_EQ(refreshed.status, 200);
    const std::string token = refreshed.document["idToken"];
    EXPECT_NE(token, idToken);
    const Answer me = sharedBackend().get("/identity/v1/user", bearer(token));
    ASSERT_EQ(me.status, 200);
    EXPECT_EQ(me.document["user"]["email"], "ada@example.org");
    EXPECT_EQ(me.document["user"]["uid"], user["uid"]);

    ASSERT_EQ(sharedBackend().request("POST", "/identity/v1/sign-out", "", bearer(token)).status, 200);
    EXPECT_EQ(
        sharedBackend()
            .request("POST", "/identity/v1/token", json{{"refreshToken", in.document["refreshToken"]}}.dump())
            .status,
        401);
    // Signing in again with the same number finds the same account.
    EXPECT_EQ(signIn("+15550142").uid, user["uid"]);
}

TEST(Identity, FavouritesBelongToTheirUserOnly) {
    const Session ann = signIn("+15550101"), ben = signIn("+15550102");
    const std::string annBearer = exchange(ann.idToken), benBearer = exchange(ben.idToken);
    const json favourites = json::array({{{"label", "Home"},
                                          {"type", "home"},
                                          {"address", "1 Abbott Street"},
                                          {"coordinate", {{"latitude", -37.81}, {"longitude", 144.95}}},
                                          {"order", 1}},
                                         {{"stopId", "S0004"},
                                          {"label", "Central"},
                                          {"type", "public-transport"},
                                          {"routes", {{{"id", "T1"}}}},
                                          {"order", 1}}});
    ASSERT_EQ(
        sharedBackend().request("PUT", "/api/user/favourites", favourites.dump(2), bearer(annBearer)).status,
        200);
    const Answer annList = sharedBackend().get("/api/user/favourites", bearer(annBearer));
    ASSERT_EQ(annList.status, 200);
    EXPECT_EQ(annList.document["favourites"], favourites);
    const Answer benList = sharedBackend().get("/api/user/favourites", bearer(benBearer));
    ASSERT_EQ(benList.status, 200);
    EXPECT_EQ(benList.document["favourites"], json::array());

    // A malformed document is refused and the stored one kept.
    const json bad = json::array({{{"label", "No coordinate"}, {"address", "x"}, {"order", 1}}});
    EXPECT_EQ(sharedBackend().request("PUT", "/api/user/favourites", bad.dump(), bearer(annBearer)).status,
              400);
    EXPECT_EQ(sharedBackend().get("/api/user/favourites", bearer(annBearer)).document["favourites"],
              favourites);

    std::string tampered = annBearer;
    // Change a character inside the signature: the last base64url character also holds padding
    // bits, so changing it can leave the decoded signature as it was.
    char& inSignature = tampered[tampered.size() - 5];
    inSignature = inSignature == 'A' ? 'B' : 'A';
    const httplib::Headers refused[] = {{},
                                        bearer(""),
                                        bearer("garbage"),
                                        bearer(tampered),
                                        bearer(ann.idToken),
                                        {{"Authorization", "Basic " + annBearer}}};
    for (const auto& headers : refused) {
        const Answer a = sharedBackend().get("/api/user/favourites", headers);
        EXPECT_EQ(a.status, 401);
        EXPECT_TRUE(isErrorBody(a.document));
        EXPECT_EQ(sharedBackend().request("PUT", "/api/user/favourites", "[]", headers).status, 401);
    }
    // A value joined onto an existing Authorization header still authorises.
    EXPECT_EQ(sharedBackend()
                  .get("/api/user/favourites", {{"Authorization", "Token abc, Bearer " + annBearer}})
                  .status,
              200);
}

TEST(Identity, TokenExchangeNeedsAValidIdTokenOfALivingAccount) {
    const Session s = signIn("+15550103");
    for (const std::string& bad : {std::string("x.y.z"), s.idToken + "x", std::string()}) {
        const Answer a = sharedBackend().request("POST", "/api/authenticate",
                                                 json{{"method", "maas-firebase"}, {"jwtToken", bad}}.dump());
        EXPECT_EQ(a.status, 401) << bad;
        EXPECT_TRUE(isErrorBody(a.document));
    }
    const std::string token = exchange(s.idToken);
    ASSERT_EQ(sharedBackend().request("DELETE", "/identity/v1/user", "", bearer(s.idToken)).status, 200);
    EXPECT_EQ(sharedBackend().get("/api/user/favourites", bearer(token)).status, 401);
    EXPECT_EQ(sharedBackend()
                  .request("POST", "/api/authenticate",
                           json{{"method", "maas-firebase"}, {"jwtToken", s.idToken}}.dump())
                  .status,
              401);
}

namespace {

// A backend on a clock the test moves, and the codes it sends, read from its log.
class BackendOnAClock {
public:
    // `dataDir`: where it keeps its database; empty: a temporary folder of its own.
    explicit BackendOnAClock(const std::string& dataDir = {})
        : backend_([this, &dataDir] {
            BackendOptions options;
            options.clock = [this] { return now.load(); };
            options.dataDir = dataDir;
            return options;
        }()) {}

    struct Sent {
        int status = 0;
        std::string verificationId, code, retryAfter;
    };
    Sent sendCode(const std::string& phone) {
        testing::internal::CaptureStderr();
        const httplib::Result r = client().Post("/identity/v1/verifications",
                                                json{{"phoneNumber", phone}}.dump(), "application/json");
        const std::string log = testing::internal::GetCapturedStderr();
        log_ += log;
        Sent sent;
        if (!r)
            return sent;
        sent.status = r->status;
        sent.retryAfter = r->get_header_value("Retry-After");
        sent.verificationId = json::parse(r->body, nullptr, false).value("verificationId", "");
        const std::string line = "verification code for " + phone + " is ";
        if (const std::size_t at = log.rfind(line); at != std::string::npos)
            sent.code = log.substr(at + line.size(), 6);
        return sent;
    }
    httplib::Result signIn(const std::string& verificationId, const std::string& code) {
        return client().Post("/identity/v1/sign-in",
                             json{{"verificationId", verificationId}, {"code", code}}.dump(),
                             "application/json");
    }
    httplib::Client client() const { return httplib::Client("127.0.0.1", backend_.httpPort()); }
    const std::string& log() const { return log_; }

    std::atomic<std::int64_t> now{1'900'000'000};

private:
    RunningBackend backend_;
    std::string log_;
};

// The i-th of the numbers reserved for tests (+1 555 0100 to 0199, then +61 491 570 000 on).
std::string reservedNumber(int i) {
    return i < 100 ? "+155501" + std::to_string(100 + i).substr(1)
                   : "+6149157" + std::to_string(10000 + i - 100).substr(1);
}

std::string uidOf(const httplib::Result& r) {
    return r ? json::parse(r->body, nullptr, false).value("user", json::object()).value("uid", "") : "";
}

} // namespace

// A client that asks for code after code for a signed-up number, trying five wrong codes with
// each, is refused (429, with the wait) long before it could come upon the number's code; the
// owner's session is untouched, and once the wait has passed the owner is sent a code and signs in.
TEST(Identity, GuessingANumbersCodeIsRefusedLongBeforeItCouldSucceed) {
    BackendOnAClock b;
    const std::string victim = "+61412345678";
    const BackendOnAClock::Sent first = b.sendCode(victim);
    ASSERT_EQ(first.status, 200);
    const httplib::Result signedUp = b.signIn(first.verificationId, first.code);
    ASSERT_TRUE(signedUp && signedUp->status == 200);
    const std::string uid = uidOf(signedUp);
    const std::string refreshToken = json::parse(signedUp->body).value("refreshToken", "");

    int guesses = 0, next = 0;
    std::string retryAfter;
    for (int verification = 0; verification < 200 && retryAfter.empty(); ++verification) {
        const BackendOnAClock::Sent sent = b.sendCode(victim);
        if (sent.status == 429) {
            retryAfter = sent.retryAfter;
            break;
        }
        ASSERT_EQ(sent.status, 200);
        for (int i = 0; i < 5; ++i) {
            // The worst case: every guess is a new code, and never the one sent.
            std::string guess = std::to_string(1000000 + next++).substr(1);
            if (guess == sent.code)
                guess = std::to_string(1000000 + next++).substr(1);
            const httplib::Result tried = b.signIn(sent.verificationId, guess);
            ASSERT_TRUE(tried);
            ++guesses;
            if (tried->status == 429) {
                retryAfter = tried->get_header_value("Retry-After");
                break;
            }
            ASSERT_EQ(tried->status, 400) << tried->body;
        }
    }
    ASSERT_FALSE(retryAfter.empty()) << "never refused after " << guesses << " guesses";
    EXPECT_LT(guesses, 100) << "one code in ten thousand";
    EXPECT_NE(b.log().find("identity: " + victim + " was refused a code"), std::string::npos) << b.log();

    const httplib::Result refreshed = b.client().Post(
        "/identity/v1/token", json{{"refreshToken", refreshToken}}.dump(), "application/json");
    ASSERT_TRUE(refreshed);
    EXPECT_EQ(refreshed->status, 200);
    EXPECT_EQ(uidOf(refreshed), uid);

    const long long wait = std::stoll(retryAfter);
    EXPECT_GT(wait, 0);
    EXPECT_LE(wait, 3600);
    b.now += wait;
    const BackendOnAClock::Sent again = b.sendCode(victim);
    ASSERT_EQ(again.status, 200);
    const httplib::Result in = b.signIn(again.verificationId, again.code);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->status, 200) << in->body;
    EXPECT_EQ(uidOf(in), uid);
}

// A number is sent a few codes a window, then told to wait; when the wait has passed it is sent its
// next code. The numbers reserved for tests, whose code is known to all, are never held back.
TEST(Identity, ANumberIsSentAFewCodesAWindow) {
    BackendOnAClock b;
    const std::string number = "+61412345679";
    int sent = 0;
    BackendOnAClock::Sent last;
    for (; sent < 50; ++sent) {
        last = b.sendCode(number);
        if (last.status != 200)
            break;
    }
    EXPECT_EQ(last.status, 429);
    EXPECT_GE(sent, 3);
    EXPECT_LE(sent, 10);
    ASSERT_FALSE(last.retryAfter.empty());
    b.now += std::stoll(last.retryAfter) - 1;
    EXPECT_EQ(b.sendCode(number).status, 429) << "a second before the wait is over";
    b.now += 1;
    const BackendOnAClock::Sent next = b.sendCode(number);
    ASSERT_EQ(next.status, 200);
    const httplib::Result in = b.signIn(next.verificationId, next.code);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->status, 200) << in->body;

    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(b.sendCode("+15550160").status, 200) << "code " << i;
}

// Codes asked for number after number: the backend sends a bounded number of codes in a while, to
// all numbers together, and refuses the rest (429 with the wait), counting the refusals in its log
// rather than writing a line each. The numbers reserved for tests are sent no message: their codes
// spend none of that bound, they get codes while it holds the others back, and their verifications
// are not written to the file. Verifications go once they have expired a while, and once the wait
// has passed codes are sent again.
TEST(Identity, CodesForNumberAfterNumberAreBounded) {
    char folder[] = "/tmp/orvel-identity-test-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const auto verificationsKept = [&] {
        return numberIn(std::string(folder) + "/backend.sqlite", "SELECT COUNT(*) FROM verifications");
    };
    {
        BackendOnAClock b(folder);
        httplib::Client client = b.client();
        const auto ask = [&](const std::string& phone) {
            return client.Post("/identity/v1/verifications", json{{"phoneNumber", phone}}.dump(),
                               "application/json");
        };
        const auto numberOf = [](int i) { return "+61412" + std::to_string(1000000 + i).substr(1); };
        testing::internal::CaptureStderr();
        constexpr int testCodes = 200;
        int testCodesSent = 0;
        for (int i = 0; i < testCodes; ++i) {
            const httplib::Result r = ask(reservedNumber(i));
            testCodesSent += r && r->status == 200;
        }
        int sent = 0;
        std::string retryAfter;
        for (; sent < 5000; ++sent) {
            const httplib::Result r = ask(numberOf(sent));
            if (!r || r->status != 200) {
                retryAfter = r ? r->get_header_value("Retry-After") : "no answer";
                break;
            }
        }
        int refused = 0;
        for (int i = 1; i <= 300; ++i) {
            const httplib::Result r = ask(numberOf(sent + i));
            refused += r && r->status == 429 && !r->get_header_value("Retry-After").empty();
        }
        const httplib::Result testNumber = ask("+15550160");
        const std::string log = testing::internal::GetCapturedStderr();

        ASSERT_FALSE(retryAfter.empty()) << "never refused after " << sent << " numbers";
        EXPECT_EQ(testCodesSent, testCodes);
        EXPECT_EQ(sent, NumberLimits::kAllCodes) << "the test numbers' codes spent the bound of all numbers";
        EXPECT_EQ(refused, 300);
        ASSERT_TRUE(testNumber);
        EXPECT_EQ(testNumber->status, 200) << "a test number was held back with the others";
        std::size_t lines = 0, codeLines = 0;
        for (std::size_t at = 0; (at = log.find('\n', at)) != std::string::npos; ++at)
            ++lines;
        for (std::size_t at = 0; (at = log.find("verification code for", at)) != std::string::npos; ++at)
            ++codeLines;
        EXPECT_EQ(codeLines, static_cast<std::size_t>(sent + testCodes + 1));
        EXPECT_LT(lines - codeLines, 10u) << "a line for each refusal";
        EXPECT_EQ(verificationsKept(), sent) << "the test numbers' verifications are in the file";

        // Once the wait has passed, codes are sent again; long after, the expired verifications
        // are gone.
        b.now += std::stoll(retryAfter);
        const httplib::Result again = ask(numberOf(sent + 1000));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->status, 200);
        EXPECT_GE(verificationsKept(), 1);
        b.now += 3600;
        testing::internal::CaptureStderr();
        const httplib::Result later = ask(numberOf(sent + 2000));
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(later);
        EXPECT_EQ(later->status, 200);
        EXPECT_EQ(verificationsKept(), 1) << "expired verifications are kept";
    }
    std::filesystem::remove_all(folder);
}

// Codes asked for the reserved test numbers without end: they are given up to a bound of their own,
// far above what tests ask for, then refused (429 with the wait) until it has passed, and no
// verification of theirs is written to the file, while the other numbers are sent codes as before.
// A verification given before the bound held still signs in.
TEST(Identity, TheReservedNumbersHaveABoundOfTheirOwnAndLeaveNoVerificationInTheFile) {
    char folder[] = "/tmp/orvel-identity-test-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    {
        BackendOnAClock b(folder);
        httplib::Client client = b.client();
        const auto ask = [&](const std::string& phone) {
            return client.Post("/identity/v1/verifications", json{{"phoneNumber", phone}}.dump(),
                               "application/json");
        };
        testing::internal::CaptureStderr();
        int given = 0;
        std::string firstId, retryAfter;
        for (; given < 3 * NumberLimits::kTestCodes; ++given) {
            // Round the 10,100 reserved numbers, so that each one is asked for a code or two.
            const httplib::Result r = ask(reservedNumber(given % 10100));
            if (!r || r->status != 200) {
                retryAfter = r ? r->get_header_value("Retry-After") : "no answer";
                break;
            }
            if (given == 0)
                firstId = json::parse(r->body, nullptr, false).value("verificationId", "");
        }
        const httplib::Result another = ask("+61412000001");
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(given, NumberLimits::kTestCodes);
        ASSERT_FALSE(retryAfter.empty()) << "never refused after " << given << " codes";
        EXPECT_EQ(numberIn(std::string(folder) + "/backend.sqlite", "SELECT COUNT(*) FROM verifications"), 1)
            << "the test numbers' verifications are in the file";
        ASSERT_TRUE(another);
        EXPECT_EQ(another->status, 200) << "another number was held back with the test numbers";
        const httplib::Result in = b.signIn(firstId, "123456");
        ASSERT_TRUE(in);
        EXPECT_EQ(in->status, 200) << in->body;

        b.now += std::stoll(retryAfter);
        testing::internal::CaptureStderr();
        const httplib::Result again = ask(reservedNumber(0));
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(again);
        EXPECT_EQ(again->status, 200) << "after the wait";
    }
    std::filesystem::remove_all(folder);
}

// Each sign-in makes a refresh token: an account keeps its newest few, and an older one is refused.
TEST(Identity, AnAccountKeepsItsNewestRefreshTokens) {
    std::vector<std::string> refreshTokens;
    for (int i = 0; i < Storage::kRefreshTokensPerAccount + 2; ++i)
        refreshTokens.push_back(signIn("+15550189").refreshToken);
    for (std::size_t i = 0; i < refreshTokens.size(); ++i) {
        const Answer refreshed = sharedBackend().request("POST", "/identity/v1/token",
                                                         json{{"refreshToken", refreshTokens[i]}}.dump());
        EXPECT_EQ(refreshed.status, i < 2 ? 401 : 200) << "the refresh token of sign-in " << i;
    }
}
