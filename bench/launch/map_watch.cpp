// Starts a program RUNS times and reports, for each run, the milliseconds from its start until a top-level window
// whose name is NAME is mapped on the display, then ends the program.
//   map_watch RUNS NAME PROGRAM [ARGS...]
// Prints one number per run.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool hasName(Display* display, Window window, const char* name)
{
    // The program names its window just before mapping it; the client window may also sit below a frame.
    char* got = nullptr;
    if (XFetchName(display, window, &got) && got) {
        const bool same = std::strcmp(got, name) == 0;
        XFree(got);
        return same;
    }
    return false;
}

double runOnce(Display* display, const char* name, char** argv)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[0], argv);
        _exit(127);
    }
    double result = -1;
    const int fd = ConnectionNumber(display);
    while (result < 0) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && hasName(display, event.xmap.window, name)) {
                const auto now = std::chrono::steady_clock::now();
                result = std::chrono::duration<double, std::milli>(now - start).count();
                break;
            }
        }
        if (result >= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 50);
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "the program ended before mapping its window\n");
            return -1;
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) {
            std::fprintf(stderr, "no window named %s within 30 s\n", name);
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return -1;
        }
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: map_watch RUNS NAME PROGRAM [ARGS...]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const char* name = argv[2];
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    for (int i = 0; i < runs; ++i) {
        const double ms = runOnce(display, name, argv + 3);
        if (ms < 0)
            return 1;
        std::printf("%.2f\n", ms);
        std::fflush(stdout);
        usleep(100000);
        // Drop the unmap and destroy notices of the run that ended.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
    }
    XCloseDisplay(display);
    return 0;
}
