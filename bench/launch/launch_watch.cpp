// Measures from outside, on an X display, how soon a program has a window of a given name on screen, mapped and
// painted.
//   launch_watch launch RUNS NAME PROGRAM [ARGS...]
//     Starts PROGRAM RUNS times and prints, per run, "MAPPED PAINTED WIDTHxHEIGHT": the milliseconds from the start of
//     the process to the window mapped and to the window painted, and the window's size.
//   launch_watch show SHOWS NAME KEYS PROGRAM [ARGS...]
//     Starts PROGRAM once and waits for its window painted; then SHOWS times: taps KEYS (XTest, e.g. "ctrl+alt+k"),
//     which hides the window, waits for it to go, taps KEYS again and prints "MAPPED PAINTED": the milliseconds from
//     the key's release to the window mapped and painted.
// Painted: the window's pixels on the screen (read from the root window with XShmGetImage every millisecond from the
// map on) are those it settles on, unchanged for kSettledMs afterwards; the time is that of the first such reading.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSettledMs = 300;
constexpr int kReadEveryUs = 1000;
constexpr int kTimeoutMs = 30000;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool hasName(Display* display, Window window, const char* name)
{
    char* got = nullptr;
    if (XFetchName(display, window, &got) && got) {
        const bool same = std::strcmp(got, name) == 0;
        XFree(got);
        return same;
    }
    return false;
}

int ignoreErrors(Display*, XErrorEvent*)
{
    return 0; // a window that went between two requests
}

// One reading of what the screen shows where the window is.
struct Reading {
    double ms = 0;
    std::uint64_t hash = 0;
    int width = 0;
    int height = 0;
};

std::uint64_t fnv1a(const char* data, std::size_t size)
{
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i)
        h = (h ^ static_cast<unsigned char>(data[i])) * 1099511628211ull;
    return h;
}

// The screen's pixels under a window, read through shared memory (MIT-SHM) so that the X server spends a copy, not a
// transfer, on each reading and keeps serving the program being measured.
class ScreenReader {
public:
    explicit ScreenReader(Display* display) : m_display(display) {}
    ~ScreenReader() { release(); }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    bool read(Window window, Clock::time_point start, Reading* out)
    {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(m_display, window, &attributes) || attributes.map_state != IsViewable)
            return false;
        int x = 0;
        int y = 0;
        Window child = 0;
        const Window root = DefaultRootWindow(m_display);
        XTranslateCoordinates(m_display, window, root, 0, 0, &x, &y, &child);
        if (!m_image || m_image->width != attributes.width || m_image->height != attributes.height)
            allocate(attributes.width, attributes.height);
        if (!m_image || !XShmGetImage(m_display, root, m_image, x, y, AllPlanes))
            return false;
        out->ms = msSince(start);
        out->hash = fnv1a(m_image->data, static_cast<std::size_t>(m_image->bytes_per_line) * m_image->height);
        out->width = attributes.width;
        out->height = attributes.height;
        return true;
    }

private:
    void allocate(int width, int height)
    {
        release();
        const int screen = DefaultScreen(m_display);
        m_image = XShmCreateImage(m_display, DefaultVisual(m_display, screen),
                                  static_cast<unsigned>(DefaultDepth(m_display, screen)), ZPixmap, nullptr, &m_shm,
                                  static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (!m_image)
            return;
        m_shm.shmid =
            shmget(IPC_PRIVATE, static_cast<std::size_t>(m_image->bytes_per_line) * m_image->height, IPC_CREAT | 0600);
        m_shm.shmaddr = m_image->data = static_cast<char*>(shmat(m_shm.shmid, nullptr, 0));
        m_shm.readOnly = False;
        XShmAttach(m_display, &m_shm);
        XSync(m_display, False);
        shmctl(m_shm.shmid, IPC_RMID, nullptr); // gone once both sides let go
    }
    void release()
    {
        if (!m_image)
            return;
        XShmDetach(m_display, &m_shm);
        XSync(m_display, False);
        m_image->data = nullptr;
        XDestroyImage(m_image);
        shmdt(m_shm.shmaddr);
        m_image = nullptr;
    }

    Display* m_display;
    XImage* m_image = nullptr;
    XShmSegmentInfo m_shm{};
};

// Reads the window until it has looked the same for kSettledMs; the time of the first reading of that last look.
double paintedAt(Display* display, Window window, Clock::time_point start, Reading* last)
{
    ScreenReader reader(display);
    std::vector<Reading> readings;
    for (;;) {
        Reading r;
        if (reader.read(window, start, &r)) {
            if (readings.empty() || readings.back().hash != r.hash)
                readings.push_back(r);
            if (r.ms - readings.back().ms >= kSettledMs)
                break;
        }
        if (msSince(start) > kTimeoutMs)
            return -1;
        usleep(kReadEveryUs);
    }
    *last = readings.back();
    return readings.back().ms;
}

// Waits for a MapNotify (or, with `unmap`, an UnmapNotify) of a window named `name` (or of `known` when given).
Window waitFor(Display* display, const char* name, Window known, bool unmap, Clock::time_point start, pid_t child)
{
    const int fd = ConnectionNumber(display);
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (!unmap && event.type == MapNotify
                && (known ? event.xmap.window == known : hasName(display, event.xmap.window, name)))
                return event.xmap.window;
            if (unmap && event.type == UnmapNotify && event.xunmap.window == known)
                return known;
        }
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 20);
        if (child > 0 && waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "launch_watch: the program ended\n");
            return 0;
        }
        if (msSince(start) > kTimeoutMs) {
            std::fprintf(stderr, "launch_watch: no window %s %s within %d ms\n", name, unmap ? "unmapped" : "mapped",
                         kTimeoutMs);
            return 0;
        }
    }
}

pid_t start(char** argv)
{
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[0], argv);
        _exit(127);
    }
    return child;
}

void stop(pid_t child)
{
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
}

void drain(Display* display)
{
    XSync(display, False);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

int launch(Display* display, int runs, const char* name, char** argv)
{
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        const pid_t child = start(argv);
        const Window window = waitFor(display, name, 0, false, t0, child);
        if (!window) {
            stop(child);
            return 1;
        }
        const double mapped = msSince(t0);
        Reading last;
        const double painted = paintedAt(display, window, t0, &last);
        stop(child);
        if (painted < 0)
            return 1;
        std::printf("%.2f %.2f %dx%d\n", mapped, painted, last.width, last.height);
        std::fflush(stdout);
        usleep(100000);
        drain(display); // the unmap and destroy notices of the run that ended
    }
    return 0;
}

// The keycodes of "ctrl+alt+k": modifiers first, the key last.
std::vector<KeyCode> keycodes(Display* display, const std::string& keys)
{
    std::vector<KeyCode> out;
    std::size_t from = 0;
    while (from <= keys.size()) {
        const std::size_t plus = keys.find('+', from);
        std::string part = keys.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
        if (part == "ctrl")
            part = "Control_L";
        else if (part == "alt")
            part = "Alt_L";
        else if (part == "shift")
            part = "Shift_L";
        const KeySym sym = XStringToKeysym(part.c_str());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
        if (!code) {
            std::fprintf(stderr, "launch_watch: no key %s\n", part.c_str());
            return {};
        }
        out.push_back(code);
        if (plus == std::string::npos)
            break;
        from = plus + 1;
    }
    return out;
}

// Presses the keys, then lets the last one go and answers that moment; the modifiers go after it.
Clock::time_point tap(Display* display, const std::vector<KeyCode>& keys)
{
    for (KeyCode k : keys)
        XTestFakeKeyEvent(display, k, True, CurrentTime);
    XSync(display, False);
    usleep(20000);
    const auto released = Clock::now();
    XTestFakeKeyEvent(display, keys.back(), False, CurrentTime);
    for (auto k = keys.rbegin() + 1; k != keys.rend(); ++k)
        XTestFakeKeyEvent(display, *k, False, CurrentTime);
    XFlush(display);
    return released;
}

int show(Display* display, int shows, const char* name, const std::string& keySpec, char** argv)
{
    const std::vector<KeyCode> keys = keycodes(display, keySpec);
    if (keys.empty())
        return 2;
    const auto t0 = Clock::now();
    const pid_t child = start(argv);
    const Window window = waitFor(display, name, 0, false, t0, child);
    Reading last;
    if (!window || paintedAt(display, window, t0, &last) < 0) {
        stop(child);
        return 1;
    }
    for (int i = 0; i < shows; ++i) {
        tap(display, keys);
        if (!waitFor(display, name, window, true, Clock::now(), child)) {
            stop(child);
            return 1;
        }
        usleep(150000);
        drain(display);
        const auto released = tap(display, keys);
        if (!waitFor(display, name, window, false, released, child)) {
            stop(child);
            return 1;
        }
        const double mapped = msSince(released);
        const double painted = paintedAt(display, window, released, &last);
        if (painted < 0) {
            stop(child);
            return 1;
        }
        std::printf("%.2f %.2f\n", mapped, painted);
        std::fflush(stdout);
    }
    stop(child);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool launchMode = argc >= 5 && std::strcmp(argv[1], "launch") == 0;
    const bool showMode = argc >= 6 && std::strcmp(argv[1], "show") == 0;
    if (!launchMode && !showMode) {
        std::fprintf(stderr, "usage: launch_watch launch RUNS NAME PROGRAM [ARGS...]\n"
                             "       launch_watch show SHOWS NAME KEYS PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "launch_watch: no display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(display);
    // The pointer out of the way, so no hover changes what a window paints.
    XWarpPointer(display, 0, root, 0, 0, 0, 0, DisplayWidth(display, 0) - 1, DisplayHeight(display, 0) - 1);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    const int count = std::atoi(argv[2]);
    const int rc =
        launchMode ? launch(display, count, argv[3], argv + 4) : show(display, count, argv[3], argv[4], argv + 5);
    XCloseDisplay(display);
    return rc;
}
