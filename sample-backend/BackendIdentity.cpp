#include "BackendImpl.h"

#include <openssl/rand.h>

#include <regex>

namespace orvel::backend {

namespace {

// Numbers +1 555 0100 to +1 555 0199, and the Australian mobiles set aside for fiction
// (+61 491 570 000 to +61 491 579 999), are reserved for tests and always get the code 123456.
bool isTestNumber(const std::string& phone) {
    static const std::regex reserved(R"(^\+155501[0-9]{2}$|^\+6149157[0-9]{4}$)");
    return std::regex_match(phone, reserved);
}

// How long a verification is kept after its code expired, to be answered "expired" rather than
// unknown; after that it is removed.
constexpr Seconds kExpiredKept = 600;

// A wait in whole minutes, for a message.
std::string minutes(Seconds wait) {
    const Seconds m = (wait + 59) / 60;
    return std::to_string(m) + (m == 1 ? " minute" : " minutes");
}

} // namespace

// Token lifetimes and code expiry follow the server's own clock, never the test clock a
// request may pin: a client must not decide whether its token has expired.
std::string Backend::Impl::bearerOf(const Request& req) {
    // A value added to an existing Authorization header arrives comma-joined; take the bearer part.
    const std::string header = req.get_header_value("Authorization");
    for (std::string part : splitList(header)) {
        while (!part.empty() && part.front() == ' ')
            part.erase(0, 1);
        if (part.rfind("Bearer ", 0) == 0)
            return part.substr(7);
    }
    return {};
}

json Backend::Impl::userJson(const UserRecord& u) const {
    return {{"uid", u.uid},
            {"phoneNumber", u.phone},
            {"displayName", u.displayName.empty() ? json(nullptr) : json(u.displayName)},
            {"email", u.email.empty() ? json(nullptr) : json(u.email)}};
}

std::string Backend::Impl::idTokenFor(const UserRecord& u, Seconds now) const {
    json claims = {
        {"iss", "orvel-sample-identity"}, {"aud", "orvel"}, {"sub", u.uid},      {"user_id", u.uid},
        {"phone_number", u.phone},        {"iat", now},     {"exp", now + 3600}, {"nonce", randomHex(6)}};
    if (!u.displayName.empty())
        claims["name"] = u.displayName;
    if (!u.email.empty())
        claims["email"] = u.email;
    return idTokens->sign(claims);
}

// The user of a valid ID token in the Authorization header, or 401.
UserRecord Backend::Impl::userOfIdToken(const Request& req) {
    const std::string token = bearerOf(req);
    const auto claims = idTokens->verify(token, "orvel", serverNow());
    if (!claims)
        unauthorized("A valid ID token is required.");
    const auto user = storage->user((*claims)["sub"].get<std::string>());
    if (!user)
        unauthorized("The account of this token no longer exists.");
    return *user;
}

void Backend::Impl::sendCode(const Request& req, Response& res) {
    const json body = parseBody(req);
    const std::string phone = requiredString(body, "phoneNumber");
    static const std::regex e164(R"(^\+[1-9][0-9]{6,14}$)");
    if (!std::regex_match(phone, e164))
        badRequest("The phone number must be in international form, such as +61412345678.");
    // A reserved Australian number ending in 999 gets a code that has already expired, so a
    // client can show that path.
    static const std::regex expiredAtOnce(R"(^\+6149157[0-9]999$)");
    std::string code = "123456";
    Seconds lifetime = 600;
    if (std::regex_match(phone, expiredAtOnce))
        lifetime = -1;
    const bool testNumber = isTestNumber(phone);
    std::lock_guard lock(identityMutex);
    // Any other number is sent a few codes a window: its code cannot be guessed by asking for
    // code after code. A test number's code is known to all, so there is nothing to guess, and it
    // is sent no message: it spends none of the other numbers' bounds, so no client holds the codes
    // of all numbers back by asking for a test number's. The test numbers together have a bound of
    // their own, far above what tests ask for, and their verifications are kept in memory only.
    if (testNumber) {
        if (const Seconds wait = numberLimits.giveTestCode(serverNow()); wait > 0) {
            logRefusal("identity: " + phone + " was refused a code: too many codes were given to the " +
                       "reserved test numbers lately; they are given again in " + std::to_string(wait) +
                       " s");
            throw ApiError{429, "Too many requests",
                           "Too many codes were given to test numbers lately; ask for one in " +
                               minutes(wait) + ".",
                           wait};
        }
    } else if (const NumberLimits::Wait wait = numberLimits.sendCode(phone, serverNow()); wait.seconds > 0) {
        if (wait.allNumbers) {
            logRefusal("identity: " + phone +
                       " was refused a code: too many codes were sent to all numbers " +
                       "lately; codes are sent again in " + std::to_string(wait.seconds) + " s");
            throw ApiError{429, "Too many requests",
                           "Too many codes were sent lately; ask for one in " + minutes(wait.seconds) + ".",
                           wait.seconds};
        }
        logRefusal("identity: " + phone + " was refused a code: too many codes or wrong codes lately; " +
                   "it may ask again in " + std::to_string(wait.seconds) + " s");
        throw ApiError{429, "Too many requests",
                       "Too many codes were sent to this number or tried for it; ask for a new one in " +
                           minutes(wait.seconds) + ".",
                       wait.seconds};
    }
    if (!testNumber) {
        unsigned char bytes[4];
        if (RAND_bytes(bytes, sizeof bytes) != 1)
            throw std::runtime_error("no random bytes available");
        const unsigned v = (static_cast<unsigned>(bytes[0]) << 24 | static_cast<unsigned>(bytes[1]) << 16 |
                            static_cast<unsigned>(bytes[2]) << 8 | bytes[3]) %
                           1000000u;
        char buf[8];
        std::snprintf(buf, sizeof buf, "%06u", v);
        code = buf;
    }
    const std::string id = storage->createVerification(phone, code, serverNow() + lifetime,
                                                       serverNow() - kExpiredKept, testNumber);
    log("identity: verification code for " + phone + " is " + code);
    sendJson(res, {{"verificationId", id}});
}

void Backend::Impl::logRefusal(const std::string& line) {
    const Seconds now = serverNow();
    if (refusalLoggedAt && now - *refusalLoggedAt < 60) {
        ++refusalsUnlogged;
        return;
    }
    if (refusalsUnlogged > 0)
        log("identity: " + std::to_string(refusalsUnlogged) +
            " more refusals followed in the minute after the last one logged");
    log(line);
    refusalLoggedAt = now;
    refusalsUnlogged = 0;
}

json Backend::Impl::session(const UserRecord& u, Seconds now, bool withRefresh) {
    json out = {{"idToken", idTokenFor(u, now)}, {"expiresIn", 3600}, {"user", userJson(u)}};
    if (withRefresh)
        out["refreshToken"] = storage->createRefreshToken(u.uid);
    return out;
}

void Backend::Impl::signIn(const Request& req, Response& res) {
    const json body = parseBody(req);
    const std::string id = requiredString(body, "verificationId");
    const std::string code = requiredString(body, "code");
    std::string phone;
    std::unique_lock lock(identityMutex);
    // The wrong codes tried for a number are bounded across all of its codes, as it is sent few.
    const std::optional<std::string> of = storage->verificationPhone(id);
    const bool limited = of && !isTestNumber(*of);
    if (const Seconds wait = limited ? numberLimits.tryCode(*of, serverNow()) : 0; wait > 0) {
        logRefusal("identity: a code for " + *of + " was refused untried: too many wrong codes lately; " +
                   "it may try again in " + std::to_string(wait) + " s");
        throw ApiError{429, "Too many requests",
                       "Too many wrong codes were tried for this number; try again in " + minutes(wait) + ".",
                       wait};
    }
    const Storage::CodeCheck check = storage->checkVerification(id, code, serverNow(), phone);
    if (check == Storage::CodeCheck::WrongCode && limited)
        numberLimits.wrongCode(phone, serverNow());
    lock.unlock();
    switch (check) {
    case Storage::CodeCheck::Unknown:
        badRequest("The verification id is unknown or already used.");
    case Storage::CodeCheck::Expired:
        throw ApiError{400, "Code expired", "The verification code has expired; ask for a new one."};
    case Storage::CodeCheck::WrongCode:
        throw ApiError{400, "Invalid code", "The verification code is not correct."};
    case Storage::CodeCheck::Ok:
        break;
    }
    sendJson(res, session(storage->userForPhone(phone), serverNow(), true));
}

void Backend::Impl::refresh(const Request& req, Response& res) {
    const json body = parseBody(req);
    const auto uid = storage->uidForRefreshToken(requiredString(body, "refreshToken"));
    const auto user = uid ? storage->user(*uid) : std::nullopt;
    if (!user)
        unauthorized("The refresh token is not valid.");
    sendJson(res, session(*user, serverNow(), false));
}

void Backend::Impl::getUser(const Request& req, Response& res) {
    sendJson(res, {{"user", userJson(userOfIdToken(req))}});
}

void Backend::Impl::updateUser(const Request& req, Response& res) {
    const UserRecord u = userOfIdToken(req);
    const json body = parseBody(req);
    std::optional<std::string> name, email;
    if (const json* n = member(body, "displayName")) {
        if (!n->is_string() || n->get<std::string>().size() > 100)
            badRequest("The member 'displayName' must be a string of at most 100 characters.");
        name = n->get<std::string>();
    }
    if (const json* e = member(body, "email")) {
        static const std::regex shape(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)");
        if (!e->is_string() || e->get<std::string>().size() > 254 ||
            !std::regex_match(e->get<std::string>(), shape))
            badRequest("The member 'email' must be an e-mail address.");
        email = e->get<std::string>();
    }
    storage->updateProfile(u.uid, name, email);
    sendJson(res, {{"user", userJson(*storage->user(u.uid))}});
}

void Backend::Impl::deleteUser(const Request& req, Response& res) {
    const UserRecord u = userOfIdToken(req);
    storage->deleteUser(u.uid);
    sendJson(res, {{"deleted", true}});
}

void Backend::Impl::signOut(const Request& req, Response& res) {
    const UserRecord u = userOfIdToken(req);
    storage->revokeRefreshTokens(u.uid);
    sendJson(res, {{"signedOut", true}});
}

void Backend::Impl::authenticate(const Request& req, Response& res) {
    const json body = parseBody(req);
    if (requiredString(body, "method") != "maas-firebase")
        badRequest("The member 'method' must be maas-firebase.");
    const auto claims = idTokens->verify(requiredString(body, "jwtToken"), "orvel", serverNow());
    if (!claims)
        unauthorized("The ID token is not valid or has expired.");
    const std::string uid = (*claims)["sub"].get<std::string>();
    if (!storage->user(uid))
        unauthorized("The account of this token no longer exists.");
    const Seconds t = serverNow();
    const std::string bearer = bearerTokens->sign({{"iss", "orvel-sample-backend"},
                                                   {"aud", "orvel-api"},
                                                   {"sub", uid},
                                                   {"iat", t},
                                                   {"exp", t + 3600},
                                                   {"nonce", randomHex(6)}});
    sendJson(res, {{"jwtToken", bearer}});
}

} // namespace orvel::backend
