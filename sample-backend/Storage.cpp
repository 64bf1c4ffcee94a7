/*
 * Keeps accounts, tokens, phone verifications, favourites, breadcrumbs and feedback in one SQLite
 * database. The constructor works in a fixed order: the file is examined through a copy, made
 * owner-only, opened, given its tables and trimmed to the bounds. After that the methods that
 * serve requests take mutex_ and run Statements on the shared connection, so a lookup and the
 * write that follows it are one step for other threads. exec, bytesOf and forgetOldest take no
 * lock themselves and rely on the constructor or on a caller that holds it. The byte totals of
 * breadcrumbs and feedback live in memory and have to follow each insert and delete. A failed
 * prepare or step is thrown as std::runtime_error.
 */
#include "Storage.h"

#include <openssl/rand.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace orvel::backend {

// Each byte becomes two lowercase digits, so the text is twice as long as `bytes`. Throws when the
// generator fails, so no caller goes on with a buffer that was not filled.
std::string randomHex(size_t bytes) {
    std::vector<unsigned char> buf(bytes);
    if (RAND_bytes(buf.data(), static_cast<int>(buf.size())) != 1)
        throw std::runtime_error("no random bytes available");
    static const char* const digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : buf) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

namespace {

// A prepared statement that finalises itself.
class Statement {
public:
    // SQLite leaves stmt_ null on an error, so nothing leaks although the destructor does not run
    // after a throwing constructor.
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so v may be a temporary. Parameters
    // count from 1, the columns of text and integer from 0.
    Statement& bind(int i, const std::string& v) {
        sqlite3_bind_text(stmt_, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, std::int64_t v) {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    // An absent value is bound as NULL, which the COALESCE in updateProfile turns into keeping the
    // old one.
    Statement& bindOptional(int i, const std::optional<std::string>& v) {
        if (v)
            return bind(i, *v);
        sqlite3_bind_null(stmt_, i);
        return *this;
    }
    // True while a row is ready, false once the statement is done. Inserts and deletes need this
    // call too, since binding runs nothing.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw std::runtime_error(std::string("sqlite: ") + sqlite3_errstr(rc));
    }
    // NULL reads as an empty string. The length is asked for after the text, because SQLite then
    // reports the size of the converted form, and it keeps text with zero bytes inside whole.
    std::string text(int col) {
        const unsigned char* t = sqlite3_column_text(stmt_, col);
        return t ? std::string(reinterpret_cast<const char*>(t),
                               static_cast<size_t>(sqlite3_column_bytes(stmt_, col)))
                 : std::string();
    }
    std::int64_t integer(int col) { return sqlite3_column_int64(stmt_, col); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Removes `path` and everything in it when it goes out of scope.
struct RemovedWithItsContents {
    ~RemovedWithItsContents() {
        // With an error code a failed removal does not throw, which matters while another
        // exception is unwinding. A folder left behind is picked up by the next examine through
        // its prefix.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

// Copies the file `from` to the new owner-only file `to`; empty on success, else why not (a full
// disk shows here, on a write or on the close).
std::string copyFile(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return "cannot read " + from + ": " + std::strerror(errno);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        // The reason is saved first because close may change errno.
        const std::string reason = std::strerror(errno);
        ::close(in);
        return "cannot write " + to + ": " + reason;
    }
    std::string problem;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            problem = "cannot read " + from + ": " + std::strerror(errno);
            break;
        }
        if (n == 0)
            break;
        // write may take fewer bytes than asked, so this goes on from `done` until all n are out;
        // an interrupted call is repeated.
        for (ssize_t done = 0; done < n && problem.empty();) {
            const ssize_t w = ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                problem = "cannot write " + to + ": " + std::strerror(errno);
            else
                done += w;
        }
        if (!problem.empty())
            break;
    }
    ::close(in);
    // The first problem is kept, as a failing close after it would only hide the cause.
    if (::close(out) != 0 && problem.empty())
        problem = "cannot write " + to + ": " + std::strerror(errno);
    return problem;
}

// The first problem SQLite's integrity check finds in the database at `path`, opened as a normal
// open does (its write-ahead log replayed, a hot journal rolled back); empty when there is none.
std::string integrityProblem(const std::string& path) {
    sqlite3* db = nullptr;
    std::string problem;
    // Without SQLITE_OPEN_CREATE a missing file is an error here and not a new, empty database
    // that would pass the check.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle that holds the message and has to be closed
        // below; a null one means there was no memory for it.
        problem = db ? sqlite3_errmsg(db) : "out of memory";
    } else {
        sqlite3_stmt* check = nullptr;
        // Every page of every table and index is read and its structure checked; the first
        // problem found is enough to refuse the file.
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &check, nullptr) != SQLITE_OK) {
            problem = sqlite3_errmsg(db);
        } else {
            const int rc = sqlite3_step(check);
            const unsigned char* text = rc == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
            if (rc != SQLITE_ROW)
                problem = sqlite3_errmsg(db);
            else if (!text || std::strcmp(reinterpret_cast<const char*>(text), "ok") != 0)
                problem = text ? reinterpret_cast<const char*>(text) : "no answer to the check";
        }
        // Has to come before the close, which SQLite refuses while a statement is open.
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return problem;
}

// No value, unlike a size of 0, is read by examine as there being no such file.
std::optional<off_t> sizeOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return info.st_size;
}

// New means no main file, Empty one of zero bytes with nothing in its log, Sound one that passed
// the check. The constructor keeps only whether it was Empty.
enum class Found { New, Empty, Sound };

// What is at `path`, checked as SQLite will read it, its write-ahead log and journal included:
// a backend killed half-way through a checkpoint leaves a main file of old and new pages that its
// log completes, which is sound. The check runs on a copy of the files in a folder beside them,
// so the originals are neither written nor locked, nor is a journal made or replayed beside them.
// Throws when the database cannot be served from as it is, having left it as it was.
Found examine(const std::string& path) {
    const std::filesystem::path database(path);
    const std::filesystem::path folder = database.parent_path().empty() ? "." : database.parent_path();
    // For data.db the folders are named .data.db-check- and six more characters. The database's
    // name in the prefix keeps the clean-up below away from the copies of other databases in the
    // same folder.
    const std::string checkPrefix = "." + database.filename().string() + "-check-";
    // Copies left by a check that was killed half-way (the folder's lock says none is running).
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().filename().string().rfind(checkPrefix, 0) == 0)
            std::filesystem::remove_all(entry.path(), ec);

    const std::optional<off_t> size = sizeOf(path);
    if (!size)
        return Found::New;
    const std::string log = path + "-wal";
    const std::optional<off_t> logSize = sizeOf(log);
    if (*size == 0) {
        // SQLite deletes the log of an empty main file when it opens it.
        if (logSize.value_or(0) > 0)
            throw std::runtime_error("the database " + path + " is empty but its write-ahead log " + log +
                                     " holds " + std::to_string(*logSize) +
                                     " bytes, which opening it would throw away; both were left as they are");
        return Found::Empty;
    }
    const std::string kept = " it was left as it is";
    // mkdtemp replaces the six X in place and makes the folder accessible to its owner only, which
    // suits a copy of accounts and keys.
    std::string copyFolder = (folder / (checkPrefix + "XXXXXX")).string();
    if (!::mkdtemp(copyFolder.data()))
        throw std::runtime_error("cannot check the database " + path + ": cannot make the folder " +
                                 copyFolder + " for a copy of it: " + std::strerror(errno) + ";" + kept);
    // A named object lives to the end of the function, so the copy goes away on the return as well
    // as on the throws below.
    const RemovedWithItsContents copy{copyFolder};
    const std::string copied = (std::filesystem::path(copyFolder) / database.filename()).string();
    // SQLite finds a log or journal by the name of the main file, so the copies keep name and
    // suffix. The main file is copied without a test, so its absence by now is an error; the other
    // two may be missing. The -shm file is left out because SQLite rebuilds it from the log.
    for (const char* suffix : {"", "-wal", "-journal"}) {
        if (*suffix && !sizeOf(path + suffix))
            continue;
        if (const std::string problem = copyFile(path + suffix, copied + suffix); !problem.empty())
            throw std::runtime_error("cannot check the database " + path + ": " + problem + ";" + kept);
    }
    if (const std::string damage = integrityProblem(copied); !damage.empty())
        throw std::runtime_error("the database " + path + " is damaged (" + damage + ");" + kept +
                                 ": move it" + (logSize ? " and " + log : std::string()) +
                                 " away to start with a new one");
    return Found::Sound;
}

} // namespace

Storage::Storage(const std::string& path) {
    // A damaged file is refused before anything is written to it: serving from it would fail
    // some requests with no word of why, and writing to it could lose more.
    startsEmpty_ = examine(path) == Found::Empty;
    // Users, their favourites and breadcrumbs and the token keys: the file is owner-only before
    // anything is written to it, and so are its journals (SQLite gives them the file's mode).
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // The mode given to open counts only for a file it creates; fchmod also narrows one that was
    // there before.
    if (fd < 0 || ::fchmod(fd, 0600) != 0) {
        const std::string reason = std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("cannot open " + path + ": " + reason);
    }
    ::close(fd);
    for (const char* journal : {"-wal", "-shm", "-journal"})
        ::chmod((path + journal).c_str(), 0600); // left by an earlier run, if any
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // The message belongs to the handle, so it is copied before the handle is closed.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open " + path + ": " + message);
    }
    // Waits up to two seconds for a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(db_, 2000);
    // With a write-ahead log and synchronous=NORMAL, commits do not each wait for the disk: a
    // power cut may lose the latest ones but leaves the database consistent. The journal mode
    // stays in the file, while synchronous has to be set on every connection.
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    exec("CREATE TABLE IF NOT EXISTS secrets (name TEXT PRIMARY KEY, value TEXT NOT NULL)");
    exec("CREATE TABLE IF NOT EXISTS users (uid TEXT PRIMARY KEY, phone TEXT UNIQUE NOT NULL, "
         "display_name TEXT, email TEXT)");
    // Both tables share one column list, so the UNION ALL queries and the statements built from a
    // table name fit either.
    const std::string verificationColumns = " (id TEXT PRIMARY KEY, phone TEXT NOT NULL, code TEXT NOT NULL, "
                                            "expires INTEGER NOT NULL, attempts INTEGER NOT NULL DEFAULT 0)";
    exec(("CREATE TABLE IF NOT EXISTS verifications" + verificationColumns).c_str());
    // Verifications kept in memory only, beside the file.
    exec("ATTACH DATABASE ':memory:' AS memory");
    // Needs no IF NOT EXISTS, as the memory database starts empty with every connection.
    exec(("CREATE TABLE memory.verifications" + verificationColumns).c_str());
    exec("CREATE TABLE IF NOT EXISTS refresh_tokens (token TEXT PRIMARY KEY, uid TEXT NOT NULL)");
    exec("CREATE INDEX IF NOT EXISTS refresh_tokens_of_account ON refresh_tokens (uid)");
    // Files written before an account's tokens were bounded may hold more: keep the newest.
    exec(("DELETE FROM refresh_tokens WHERE rowid IN (SELECT rowid FROM (SELECT rowid, ROW_NUMBER() OVER "
          "(PARTITION BY uid ORDER BY rowid DESC) AS newer FROM refresh_tokens) WHERE newer > " +
          std::to_string(kRefreshTokensPerAccount) + ")")
             .c_str());
    exec("CREATE TABLE IF NOT EXISTS favourites (uid TEXT PRIMARY KEY, document TEXT NOT NULL)");
    // id is the rowid, given out as the highest present plus one, so order by id is order of
    // arrival. Trimming and reading both rest on that.
    exec("CREATE TABLE IF NOT EXISTS breadcrumbs (id INTEGER PRIMARY KEY, route_id TEXT NOT NULL, "
         "body TEXT NOT NULL, received INTEGER NOT NULL)");
    // Files written before batches were kept once may hold repeats: keep the first of each.
    exec("DELETE FROM breadcrumbs WHERE id NOT IN (SELECT MIN(id) FROM breadcrumbs GROUP BY route_id, body)");
    // This index makes the INSERT OR IGNORE in addBreadcrumbs drop a repeated batch. It cannot be
    // created while repeats exist, so the delete above has to come first.
    exec("CREATE UNIQUE INDEX IF NOT EXISTS breadcrumb_batches ON breadcrumbs (route_id, body)");
    exec("CREATE INDEX IF NOT EXISTS breadcrumbs_of_route ON breadcrumbs (route_id, id)");
    exec("CREATE TABLE IF NOT EXISTS feedback (id INTEGER PRIMARY KEY, route_id TEXT NOT NULL, "
         "body TEXT NOT NULL, received INTEGER NOT NULL)");
    // Files written before the batches and the feedback were bounded may hold more.
    breadcrumbBytes_ = bytesOf("breadcrumbs");
    // The total is counted from the table once, then only adjusted; it is passed by reference so
    // that trimming lowers the member itself.
    forgetOldest("breadcrumbs", breadcrumbBytes_, kBreadcrumbBytes);
    feedbackBytes_ = bytesOf("feedback");
    forgetOldest("feedback", feedbackBytes_, kFeedbackBytes);
}

// Statements live only inside a method call, so none is open here to hold up the close.
Storage::~Storage() {
    sqlite3_close(db_);
}

// For SQL without parameters or rows to read. SQLite allocates the error text, so it is copied and
// freed before the throw.
void Storage::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("sqlite: " + message);
    }
}

// The first call for a name stores 32 random bytes as 64 hex digits; later calls and later runs
// get the same value. One lock covers lookup and insert, so two threads cannot both find the name
// missing.
std::string Storage::secret(const std::string& name) {
    std::lock_guard lock(mutex_);
    {
        // The inner block finalises the read before the insert starts.
        Statement q(db_, "SELECT value FROM secrets WHERE name = ?");
        q.bind(1, name);
        if (q.step())
            return q.text(0);
    }
    const std::string value = randomHex(32);
    Statement ins(db_, "INSERT INTO secrets (name, value) VALUES (?, ?)");
    ins.bind(1, name).bind(2, value).step();
    return value;
}

// Finds the account of the phone or creates it under the same lock. A new row has NULL for name
// and email, which text reads as empty, so the record returned equals what a later lookup gives.
UserRecord Storage::userForPhone(const std::string& phone) {
    std::lock_guard lock(mutex_);
    {
        Statement q(db_, "SELECT uid, phone, display_name, email FROM users WHERE phone = ?");
        q.bind(1, phone);
        if (q.step())
            return {q.text(0), q.text(1), q.text(2), q.text(3)};
    }
    UserRecord u{randomHex(14), phone, "", ""};
    Statement ins(db_, "INSERT INTO users (uid, phone) VALUES (?, ?)");
    ins.bind(1, u.uid).bind(2, u.phone).step();
    return u;
}

std::optional<UserRecord> Storage::user(const std::string& uid) {
    std::lock_guard lock(mutex_);
    // The columns have to stay in the field order of UserRecord, which is filled by position here
    // and in userForPhone.
    Statement q(db_, "SELECT uid, phone, display_name, email FROM users WHERE uid = ?");
    q.bind(1, uid);
    if (q.step())
        return UserRecord{q.text(0), q.text(1), q.text(2), q.text(3)};
    return std::nullopt;
}

// An absent argument keeps the stored value, while an empty string is a value and replaces it. An
// unknown uid changes nothing and is not reported.
void Storage::updateProfile(const std::string& uid, const std::optional<std::string>& displayName,
                            const std::optional<std::string>& email) {
    std::lock_guard lock(mutex_);
    Statement q(db_, "UPDATE users SET display_name = COALESCE(?, display_name), email = COALESCE(?, email) "
                     "WHERE uid = ?");
    q.bindOptional(1, displayName).bindOptional(2, email).bind(3, uid).step();
}

// Breadcrumbs and feedback are stored by route id without a uid, so they stay.
void Storage::deleteUser(const std::string& uid) {
    std::lock_guard lock(mutex_);
    for (const char* sql : {"DELETE FROM users WHERE uid = ?", "DELETE FROM refresh_tokens WHERE uid = ?",
                            "DELETE FROM favourites WHERE uid = ?"}) {
        Statement q(db_, sql);
        q.bind(1, uid).step();
    }
}

namespace {
// The tables of verifications: the file's, and those kept in memory only. An id is in one at most.
constexpr const char* kVerificationTables[] = {"verifications", "memory.verifications"};
} // namespace

// Each call first clears old rows from both tables. The caller chooses expiredBefore: rows that
// expired later than that remain, so checkVerification can still answer Expired for them and not
// Unknown.
std::string Storage::createVerification(const std::string& phone, const std::string& code, Seconds expires,
                                        Seconds expiredBefore, bool inMemory) {
    std::lock_guard lock(mutex_);
    for (const char* table : kVerificationTables) {
        Statement forget(db_, (std::string("DELETE FROM ") + table + " WHERE expires < ?").c_str());
        forget.bind(1, expiredBefore).step();
    }
    const std::string id = randomHex(16);
    // A table name cannot be a bound parameter, so it is joined in from the fixed list; the values
    // are bound.
    Statement q(db_, (std::string("INSERT INTO ") + kVerificationTables[inMemory ? 1 : 0] +
                      " (id, phone, code, expires) VALUES (?, ?, ?, ?)")
                         .c_str());
    q.bind(1, id).bind(2, phone).bind(3, code).bind(4, expires).step();
    return id;
}

// Only reads: it looks at neither expiry nor attempts and uses nothing up. The numbered ?1 lets
// one bind serve both halves of the query.
std::optional<std::string> Storage::verificationPhone(const std::string& id) {
    std::lock_guard lock(mutex_);
    Statement q(db_, "SELECT phone FROM verifications WHERE id = ?1 "
                     "UNION ALL SELECT phone FROM memory.verifications WHERE id = ?1");
    q.bind(1, id);
    if (q.step())
        return q.text(0);
    return std::nullopt;
}

// Success, expiry and the fifth wrong code each delete the row, so a verification succeeds at most
// once and later calls answer Unknown. phone is set whenever the id is known, also for Expired and
// WrongCode, so callers have to go by the result.
Storage::CodeCheck Storage::checkVerification(const std::string& id, const std::string& code, Seconds now,
                                              std::string& phone) {
    std::lock_guard lock(mutex_);
    std::string storedCode;
    Seconds expires = 0;
    std::int64_t attempts = 0;
    std::string table;
    {
        // The fifth column says which table the row came from, so the delete or update below
        // reaches the right one. It is one of two literals and so can be joined into SQL.
        Statement q(db_,
                    "SELECT phone, code, expires, attempts, 'verifications' FROM verifications WHERE id = ?1 "
                    "UNION ALL SELECT phone, code, expires, attempts, 'memory.verifications' "
                    "FROM memory.verifications WHERE id = ?1");
        q.bind(1, id);
        if (!q.step())
            return CodeCheck::Unknown;
        phone = q.text(0);
        storedCode = q.text(1);
        expires = q.integer(2);
        attempts = q.integer(3);
        table = q.text(4);
    }
    const auto remove = [&] {
        Statement del(db_, ("DELETE FROM " + table + " WHERE id = ?").c_str());
        del.bind(1, id).step();
    };
    // The second of expiry still counts: with expires 100, now 100 passes and 101 does not. This
    // comes before the code is compared, so a late call gets Expired whether its code is right or
    // wrong.
    if (now > expires) {
        remove();
        return CodeCheck::Expired;
    }
    if (code != storedCode) {
        // attempts holds the earlier wrong codes: with 4 stored, this is the fifth, 4 + 1 >= 5,
        // and the row goes. This call still answers WrongCode.
        if (attempts + 1 >= 5) {
            remove();
        } else {
            Statement up(db_, ("UPDATE " + table + " SET attempts = attempts + 1 WHERE id = ?").c_str());
            up.bind(1, id).step();
        }
        return CodeCheck::WrongCode;
    }
    remove();
    return CodeCheck::Ok;
}

std::string Storage::createRefreshToken(const std::string& uid) {
    std::lock_guard lock(mutex_);
    const std::string token = randomHex(32);
    Statement q(db_, "INSERT INTO refresh_tokens (token, uid) VALUES (?, ?)");
    q.bind(1, token).bind(2, uid).step();
    // The subquery finds the newest row that is one too many. With a limit of 3 and rowids 4, 7,
    // 9, 12, offset 3 from the top is 4, so rows up to 4 go. With no more rows than the limit it
    // yields NULL, the comparison is not true and nothing is deleted.
    Statement older(db_, "DELETE FROM refresh_tokens WHERE uid = ?1 AND rowid <= (SELECT rowid FROM "
                         "refresh_tokens WHERE uid = ?1 ORDER BY rowid DESC LIMIT 1 OFFSET ?2)");
    older.bind(1, uid).bind(2, std::int64_t{kRefreshTokensPerAccount}).step();
    return token;
}

// Looking a token up does not use it up: it works until it is revoked, its account is deleted or
// newer tokens push it out.
std::optional<std::string> Storage::uidForRefreshToken(const std::string& token) {
    std::lock_guard lock(mutex_);
    Statement q(db_, "SELECT uid FROM refresh_tokens WHERE token = ?");
    q.bind(1, token);
    if (q.step())
        return q.text(0);
    return std::nullopt;
}

void Storage::revokeRefreshTokens(const std::string& uid) {
    std::lock_guard lock(mutex_);
    Statement q(db_, "DELETE FROM refresh_tokens WHERE uid = ?");
    q.bind(1, uid).step();
}

// No value means nothing is stored for the account, which differs from a stored empty document.
std::optional<std::string> Storage::favourites(const std::string& uid) {
    std::lock_guard lock(mutex_);
    Statement q(db_, "SELECT document FROM favourites WHERE uid = ?");
    q.bind(1, uid);
    if (q.step())
        return q.text(0);
    return std::nullopt;
}

// Replaces the whole document; nothing is merged with the old one.
void Storage::setFavourites(const std::string& uid, const std::string& document) {
    std::lock_guard lock(mutex_);
    Statement q(db_, "INSERT INTO favourites (uid, document) VALUES (?, ?) "
                     "ON CONFLICT(uid) DO UPDATE SET document = excluded.document");
    q.bind(1, uid).bind(2, document).step();
}

namespace {
// What a row of breadcrumbs or feedback counts towards its table's bound: its route id and body.
constexpr const char* kRowBytes = "LENGTH(CAST(route_id AS BLOB)) + LENGTH(CAST(body AS BLOB))";
} // namespace

// The table name becomes part of the SQL, so only fixed names may be passed. The sum over an empty
// table is NULL, hence COALESCE, and an aggregate gives exactly one row, so the result of step is
// not needed.
std::int64_t Storage::bytesOf(const char* table) {
    Statement q(db_, (std::string("SELECT COALESCE(SUM(") + kRowBytes + "), 0) FROM " + table).c_str());
    q.step();
    return q.integer(0);
}

void Storage::addBreadcrumbs(const std::string& routeId, const std::string& body, Seconds at) {
    std::lock_guard lock(mutex_);
    // The batch's key is its whole body: a batch sent again after a lost answer is the same text.
    Statement q(db_, "INSERT OR IGNORE INTO breadcrumbs (route_id, body, received) VALUES (?, ?, ?)");
    q.bind(1, routeId).bind(2, body).bind(3, at).step();
    // No change means the batch was there already; returning keeps it from being counted twice.
    // This has to be read before another statement changes rows.
    if (sqlite3_changes(db_) == 0)
        return;
    // size() counts bytes, as kRowBytes does through its cast to BLOB. LENGTH of plain text counts
    // characters, so a two-byte letter would count as 1 and the total would drift.
    breadcrumbBytes_ += static_cast<std::int64_t>(routeId.size() + body.size());
    // The offset works as in createRefreshToken, here per route. RETURNING gives one row per
    // deleted batch, so the loop runs the delete to its end and takes each size off the total.
    Statement older(db_, (std::string("DELETE FROM breadcrumbs WHERE route_id = ?1 AND id <= (SELECT id FROM "
                                      "breadcrumbs WHERE route_id = ?1 ORDER BY id DESC LIMIT 1 OFFSET ?2) "
                                      "RETURNING ") +
                          kRowBytes)
                             .c_str());
    older.bind(1, routeId).bind(2, std::int64_t{kBreadcrumbBatchesPerRoute});
    while (older.step())
        breadcrumbBytes_ -= older.integer(0);
    // The bound on the whole table comes last and may remove batches of other routes.
    forgetOldest("breadcrumbs", breadcrumbBytes_, kBreadcrumbBytes);
}

// Deletes one row at a time, lowest id first, until the total fits. With a bound of 100 and rows
// of 60, 30 and 40, the total is 130; the first row goes and 70 remain.
void Storage::forgetOldest(const char* table, std::int64_t& bytes, std::int64_t bound) {
    const std::string sql = std::string("DELETE FROM ") + table + " WHERE id = (SELECT MIN(id) FROM " +
                            table + ") RETURNING " + kRowBytes;
    while (bytes > bound) {
        Statement oldest(db_, sql.c_str());
        bool removed = false;
        while (oldest.step()) {
            bytes -= oldest.integer(0);
            removed = true;
        }
        // Nothing left to delete while the total is still over the bound means that the two
        // disagree; the reset to 0 also ends the loop.
        if (!removed)
            bytes = 0;
    }
}

// Gives the batches in order of arrival, and an empty list for an unknown route.
std::vector<std::string> Storage::breadcrumbs(const std::string& routeId) {
    std::lock_guard lock(mutex_);
    Statement q(db_, "SELECT body FROM breadcrumbs WHERE route_id = ? ORDER BY id");
    q.bind(1, routeId);
    std::vector<std::string> out;
    while (q.step())
        out.push_back(q.text(0));
    return out;
}

// Repeats are kept as rows of their own here, so each call adds its size. There is no limit per
// route, only the bound on the table.
void Storage::addFeedback(const std::string& routeId, const std::string& body, Seconds at) {
    std::lock_guard lock(mutex_);
    Statement q(db_, "INSERT INTO feedback (route_id, body, received) VALUES (?, ?, ?)");
    q.bind(1, routeId).bind(2, body).bind(3, at).step();
    feedbackBytes_ += static_cast<std::int64_t>(routeId.size() + body.size());
    forgetOldest("feedback", feedbackBytes_, kFeedbackBytes);
}

std::vector<std::pair<std::string, std::string>> Storage::feedback(const std::string& routeId) {
    std::lock_guard lock(mutex_);
    // An empty routeId asks for the feedback of every route. That query keeps one placeholder as
    // well, so the same bind serves both forms.
    Statement q(db_, routeId.empty() ? "SELECT route_id, body FROM feedback WHERE ? = '' ORDER BY id"
                                     : "SELECT route_id, body FROM feedback WHERE route_id = ? ORDER BY id");
    q.bind(1, routeId);
    std::vector<std::pair<std::string, std::string>> out;
    while (q.step())
        out.push_back({q.text(0), q.text(1)});
    return out;
}

} // namespace orvel::backend
