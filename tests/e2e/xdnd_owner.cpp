// A stand-in for a drag source in another program: owns the drag-and-drop selection "XdndSelection" as a drag
// does, and answers requests for its types until it is ended.
//   xdnd_owner uri      offers text/uri-list (a file drag)
//   xdnd_owner text     offers text/plain only
//   xdnd_owner silent   owns the selection and never answers
// Prints "ready" once it owns the selection.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "uri";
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
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != SelectionRequest || mode == "silent")
            continue;
        const XSelectionRequestEvent& request = event.xselectionrequest;
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = request.property ? request.property : request.target;
        if (request.target == targets) {
            XChangeProperty(display, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered.data()), static_cast<int>(offered.size()));
        } else if (request.target == uriList && mode == "uri") {
            XChangeProperty(display, request.requestor, reply.property, uriList, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(uri.data()), static_cast<int>(uri.size()));
        } else {
            reply.property = None;
        }
        XSendEvent(display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(display);
    }
}
