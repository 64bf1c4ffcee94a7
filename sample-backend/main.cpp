// orvel-sample-backend: serves the app's backend on loopback for one flavour's generated region.
#include "Backend.h"

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

int main(int argc, char** argv) {
    orvel::backend::BackendOptions options;
    std::string error;
    if (!orvel::backend::parseBackendArguments(argc, argv, options, error)) {
        std::fprintf(stderr, "orvel-sample-backend: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(orvel::backend::backendUsage().c_str(), stdout);
        return 0;
    }
    // The log (stderr) holds the sign-in codes sent: written to a file, only its owner may read it.
    struct stat log {};
    if (::fstat(STDERR_FILENO, &log) == 0 && S_ISREG(log.st_mode) && (log.st_mode & 077) != 0 &&
        ::fchmod(STDERR_FILENO, log.st_mode & 07700) != 0)
        std::fprintf(stderr,
                     "orvel-sample-backend: cannot make the log owner-only (%s); it holds sign-in codes\n",
                     std::strerror(errno));
    // The worker threads inherit the blocked signals; the main thread waits for them below.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    orvel::backend::Backend backend(options);
    if (!backend.start(error)) {
        std::fprintf(stderr, "orvel-sample-backend: %s\n", error.c_str());
        return 1;
    }
    std::printf("orvel-sample-backend (%s) listening on https://127.0.0.1:%d\n", options.flavour.c_str(),
                backend.httpsPort());
    if (backend.httpPort() > 0)
        std::printf("plain HTTP for tools on http://127.0.0.1:%d\n", backend.httpPort());
    if (options.keepData)
        std::printf("keeping its users, favourites and keys in %s\n", backend.dataFolder().c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    backend.stop();
    backend.wait();
    return 0;
}
