// orvel-window-timer SECONDS PROGRAM [ARGUMENTS...]
//
// Runs PROGRAM on the X display named by DISPLAY (a display of its own, such as a fresh Xvfb, with
// no window manager) and prints, in milliseconds from just before the program was started:
//   mapped-ms: N        the first time a top-level window was mapped on that display
// then, SECONDS after the start, the program's resident memory (its own process, from /proc):
//   rss-MB: R  peak-rss-MB: P
// and ends the program (SIGTERM, then SIGKILL after two seconds). Exits 0 when a window was mapped
// and the program was still running at the end, 1 otherwise, 2 for a bad command line.
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

long long millisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// VmRSS and VmHWM of a running process in MB; negative when it cannot be read.
std::pair<double, double> residentMemory(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    double rss = -1, peak = -1;
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            rss = std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        else if (line.rfind("VmHWM:", 0) == 0)
            peak = std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return {rss, peak};
}

bool running(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

void stop(pid_t pid) {
    if (!running(pid))
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200 && running(pid); ++i)
        usleep(10000);
    if (running(pid)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: orvel-window-timer SECONDS PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    char* end = nullptr;
    const double seconds = std::strtod(argv[1], &end);
    if (end == argv[1] || *end != '\0' || seconds < 0 || seconds > 3600) {
        std::fprintf(stderr, "orvel-window-timer: SECONDS must be a number from 0 to 3600\n");
        return 2;
    }

    int screenNumber = 0;
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> x(xcb_connect(nullptr, &screenNumber),
                                                                   &xcb_disconnect);
    if (xcb_connection_has_error(x.get())) {
        std::fprintf(stderr, "orvel-window-timer: cannot open the display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x.get()));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    // Top-level windows are children of the root: their mapping arrives as a substructure event.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.get(), root, XCB_CW_EVENT_MASK, &mask);
    free(xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("orvel-window-timer: fork");
        return 1;
    }
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        std::fprintf(stderr, "orvel-window-timer: cannot run %s: %s\n", argv[2], std::strerror(errno));
        _exit(127);
    }

    const auto deadline =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    long long mapped = -1;
    const int fd = xcb_get_file_descriptor(x.get());
    while (Clock::now() < deadline && running(pid)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, int(std::max<long long>(1, std::min<long long>(left, 100))));
        while (xcb_generic_event_t* event = xcb_poll_for_event(x.get())) {
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && map->event == root && mapped < 0) {
                mapped = millisecondsSince(start);
                std::printf("mapped-ms: %lld\n", mapped);
                std::fflush(stdout);
            }
            free(event);
        }
        if (xcb_connection_has_error(x.get()))
            break;
    }
    const bool stillRunning = running(pid);
    if (stillRunning) {
        const auto [rss, peak] = residentMemory(pid);
        std::printf("rss-MB: %.1f  peak-rss-MB: %.1f\n", rss, peak);
        std::fflush(stdout);
    } else {
        std::fprintf(stderr, "orvel-window-timer: %s ended before %g s\n", argv[2], seconds);
    }
    stop(pid);
    if (mapped < 0)
        std::fprintf(stderr, "orvel-window-timer: %s mapped no window\n", argv[2]);
    return mapped >= 0 && stillRunning ? 0 : 1;
}
