#pragma once
// What the backend keeps: users of the identity service, pending verifications, refresh tokens,
// favourites per user, breadcrumb batches and trip feedback, in one SQLite file (the verifications
// of fixed codes in memory beside it). Every call is serialised on one connection; the server's
// worker threads share the instance.
#include "WireTime.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace orvel::backend {

struct UserRecord {
    std::string uid, phone, displayName, email;
};

class Storage {
public:
    // Opens (or creates) the database; throws std::runtime_error when it cannot, or when the file
    // is damaged (then before writing anything to it).
    explicit Storage(const std::string& path);
    // Whether the file was there and empty (0 bytes): it starts with no users and new secrets.
    bool startsEmpty() const { return startsEmpty_; }
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // A random secret kept across restarts under `name`.
    std::string secret(const std::string& name);

    UserRecord userForPhone(const std::string& phone); // creates the user on first sign-in
    std::optional<UserRecord> user(const std::string& uid);
    void updateProfile(const std::string& uid, const std::optional<std::string>& displayName,
                       const std::optional<std::string>& email);
    void deleteUser(const std::string& uid);

    // A new verification; those that expired before `expiredBefore` are removed then. One `inMemory`
    // is kept in memory only, never written to the file (the fixed code of a reserved test number,
    // which the caller bounds).
    std::string createVerification(const std::string& phone, const std::string& code, Seconds expires,
                                   Seconds expiredBefore, bool inMemory = false);
    // The number a pending verification was sent to; none for an unknown id.
    std::optional<std::string> verificationPhone(const std::string& id);
    enum class CodeCheck { Ok, Unknown, Expired, WrongCode };
    // On Ok the verification is consumed and `phone` holds its number. Five wrong codes end it.
    CodeCheck checkVerification(const std::string& id, const std::string& code, Seconds now,
                                std::string& phone);

    // An account keeps its newest kRefreshTokensPerAccount refresh tokens; an older one is removed
    // when a new one is made.
    static constexpr int kRefreshTokensPerAccount = 10;
    std::string createRefreshToken(const std::string& uid);
    std::optional<std::string> uidForRefreshToken(const std::string& token);
    void revokeRefreshTokens(const std::string& uid);

    std::optional<std::string> favourites(const std::string& uid);
    void setFavourites(const std::string& uid, const std::string& document);

    // Breadcrumb batches kept: the newest kBreadcrumbBatchesPerRoute of a route, and the newest of
    // all routes together up to kBreadcrumbBytes, each batch counted with its route id; a new batch
    // removes the oldest past either bound.
    static constexpr int kBreadcrumbBatchesPerRoute = 1000;
    static constexpr std::int64_t kBreadcrumbBytes = 32 * 1024 * 1024;
    void addBreadcrumbs(const std::string& routeId, const std::string& body, Seconds at);
    std::vector<std::string> breadcrumbs(const std::string& routeId);
    // Feedback kept: the newest up to kFeedbackBytes, each counted with its route id; a new one
    // removes the oldest past the bound.
    static constexpr std::int64_t kFeedbackBytes = 4 * 1024 * 1024;
    void addFeedback(const std::string& routeId, const std::string& body, Seconds at);
    std::vector<std::pair<std::string, std::string>> feedback(const std::string& routeId); // (routeId, body)

private:
    void exec(const char* sql);
    // The route ids and bodies of `table` together, in bytes.
    std::int64_t bytesOf(const char* table);
    // Removes the oldest rows of `table` (breadcrumbs or feedback) while its rows together, counted
    // in `bytes`, are past `bound`.
    void forgetOldest(const char* table, std::int64_t& bytes, std::int64_t bound);
    sqlite3* db_ = nullptr;
    bool startsEmpty_ = false;
    std::int64_t breadcrumbBytes_ = 0; // the batches kept with their route ids, all routes together
    std::int64_t feedbackBytes_ = 0;   // the feedback kept with its route ids
    std::mutex mutex_;
};

std::string randomHex(size_t bytes);

} // namespace orvel::backend
