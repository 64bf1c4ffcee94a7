// The identity service end to end, the token exchange and the favourites of each user.
#include "BackendTestSupport.h"

#include <gtest/gtest.h>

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
