/*
 * Deletes leftover per-run folders whose names carry the id of a process that is gone.
 * runFolderPrefix writes the id in the form that removeFoldersOfEndedRuns parses, so the two must
 * change together. File system errors are swallowed, so cleaning is best effort and never throws
 * for them.
 */
#include "platform/foundation/EndedRunFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <filesystem>
#include <system_error>

namespace orvel {

namespace {

bool processRuns(pid_t pid) {
    // Signal 0 delivers nothing and only tests for existence; EPERM means the process exists but
    // this user may not signal it.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

void removeFoldersOfEndedRuns(const std::string& parent, const std::string& prefix) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // An unreadable parent sets ec and skips the loop.
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size();
        long long pid = 0;
        const auto [after, error] = std::from_chars(first, last, pid);
        // Only "<prefix><pid>-...", a folder (not a link to one) of this user, of a run that ended.
        if (error != std::errc() || after == first || after == last || *after != '-' || pid <= 0)
            continue;
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
            processRuns(static_cast<pid_t>(pid)))
            continue;
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

std::string runFolderPrefix(const std::string& prefix) {
    return prefix + std::to_string(::getpid()) + "-";
}

} // namespace orvel
