// A stand-in for a drag source in another program: owns the drag-and-drop selection "XdndSelection" as a drag
// does, and answers requests for its types until it is ended.
//   xdnd_owner uri      offers text/uri-list (a file drag)
//   xdnd_owner text     offers text/plain only
//   xdnd_owner silent   owns the selection and never answers
// A second argument "late" holds the replies until a line arrives on stdin, then sends those held so far and prints
// "answered" (also after another program took the selection, as a slow source does). It prints "asked" each time it
// holds a request, so that a test can answer only once the request is there.
// Prints "ready" once it owns the selection.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "uri";
    const bool late = argc > 2 && std::strcmp(argv[2], "late") == 0;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom selection = XInternAtom(display, "XdndSelection", False);
    const Atom targets = XInternAtom(display, "TARGETS", False);
    const Atom uriList = XInternAtom(display, "text/uri-list", False);
    const Atom textPlain = XInternAtom(display, "text/plain", False);
    XSetSelectionOwner(display, selection, window, CurrentTime);
    if (XGetSelectionOwner(display, selection) != window) {
        std::fprintf(stderr, "could not own the selection\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    std::vector<Atom> offered{targets};
    offered.push_back(mode == "uri" ? uriList : textPlain);
    const std::string uri = "file:///tmp/quillmarsh-e2e-dragged\r\n";
    auto reply = [&](const XSelectionRequestEvent& request) {
        XSelectionEvent notify{};
        notify.type = SelectionNotify;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.time = request.time;
        notify.property = request.property ? request.property : request.target;
        if (request.target == targets) {
            XChangeProperty(display, request.requestor, notify.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered.data()), static_cast<int>(offered.size()));
        } else if (request.target == uriList && mode == "uri") {
            XChangeProperty(display, request.requestor, notify.property, uriList, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(uri.data()), static_cast<int>(uri.size()));
        } else {
            notify.property = None;
        }
        XSendEvent(display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&notify));
        // Once the server has handled the reply it is on its way to the requestor, ahead of any reply another
        // source sends after this one said "answered".
        XSync(display, False);
    };
    std::vector<XSelectionRequestEvent> held;
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != SelectionRequest || mode == "silent")
                continue;
            if (late) {
                held.push_back(event.xselectionrequest);
                std::printf("asked\n");
                std::fflush(stdout);
            } else
                reply(event.xselectionrequest);
        }
        if (poll(fds, late ? 2 : 1, -1) < 0)
            return 1;
        if (late && (fds[1].revents & (POLLIN | POLLHUP))) {
            char line[64];
            if (read(STDIN_FILENO, line, sizeof line) <= 0)
                fds[1].fd = -1; // stdin closed: keep holding
            for (const XSelectionRequestEvent& request : held)
                reply(request);
            held.clear();
            std::printf("answered\n");
            std::fflush(stdout);
        }
    }
}
