/*
 * Runs a separate Xlib connection on Qt's event loop. Events reach dispatchPending() from the
 * socket notifier, from the aboutToBlock hook, from a call queued by flush() or directly from
 * catchUp(), and it passes them to the handlers whose owners still live. Errors take another path:
 * recordError() puts them in a global list, which errorsSince() filters by display and serial. To
 * check requests, take nextRequestSerial() before sending them and pass it to errorsSince()
 * afterwards.
 */
#include "Platform/Linux/X11/X11Connection.h"

#include <QAbstractEventDispatcher>
#include <QMutex>
#include <QPointer>
#include <QSocketNotifier>

#include <deque>

// Xlib last: its macros (None, Bool, Status, KeyPress) collide with Qt's names.
#include <X11/Xlib.h>

namespace {

struct RecordedError {
    Display* display;
    unsigned long serial;
    int code;
};

// The error handler is process-wide and runs on whichever thread is reading a connection, so the
// list needs a lock.
QMutex g_errorsMutex;
std::deque<RecordedError>& recordedErrors()
{
    static std::deque<RecordedError> errors;
    return errors;
}

// Xlib's default handler ends the process on any error (a selection owner's window gone a moment ago, a key
// combination another program holds): note the error instead, for the request that wants to know.
int recordError(Display* display, XErrorEvent* event)
{
    QMutexLocker lock(&g_errorsMutex);
    auto& errors = recordedErrors();
    errors.push_back({display, event->serial, event->error_code});
    // Keeps the newest 64 errors of all connections together, so a caller has to ask before its
    // own are pushed out.
    while (errors.size() > 64)
        errors.pop_front();
    return 0;
}

} // namespace

std::shared_ptr<X11Connection> X11Connection::open(QString* problem)
{
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty()) {
        if (problem)
            *problem = QStringLiteral("no X display is set (DISPLAY is empty)");
        return nullptr;
    }
    Display* display = XOpenDisplay(name.constData());
    if (!display) {
        if (problem)
            *problem = QStringLiteral("the X display %1 cannot be opened").arg(QString::fromLocal8Bit(name));
        return nullptr;
    }
    // Installed before the constructor sends its first requests, so that their errors are recorded
    // as well.
    XSetErrorHandler(recordError);
    return std::shared_ptr<X11Connection>(new X11Connection(display));
}

X11Connection::X11Connection(_XDisplay* display) : m_display(display)
{
    m_root = DefaultRootWindow(m_display);
    XSetWindowAttributes attributes{};
    // Override-redirect tells the window manager to leave this window alone.
    attributes.override_redirect = True;
    m_helper = XCreateWindow(m_display, m_root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                             CWOverrideRedirect, &attributes);
    XFlush(m_display);
    m_notifier = new QSocketNotifier(ConnectionNumber(m_display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11Connection::dispatchPending);
    // Every round trip (a pointer query, a sync) reads the events that came before its reply into Xlib's queue,
    // where the socket no longer announces them: they are handed out before the thread next waits.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            // XQLength() counts the events already in Xlib's queue without touching the socket.
            if (XQLength(m_display) > 0)
                dispatchPending();
        });
}

X11Connection::~X11Connection()
{
    // The notifier goes first, so it does not watch a descriptor that XCloseDisplay() has closed.
    delete m_notifier;
    if (m_helper)
        XDestroyWindow(m_display, m_helper);
    XCloseDisplay(m_display);
    // Locked after closing, because XCloseDisplay() can still report errors and recordError()
    // takes the same mutex. The entries are erased since a later connection may get the same
    // Display address.
    QMutexLocker lock(&g_errorsMutex);
    std::erase_if(recordedErrors(), [this](const RecordedError& e) { return e.display == m_display; });
}

unsigned long X11Connection::atom(const char* name) const
{
    return XInternAtom(m_display, name, False);
}

std::vector<unsigned long> X11Connection::atoms(const QList<QByteArray>& names) const
{
    std::vector<char*> raw;
    raw.reserve(names.size());
    // The pointers borrow from `names`, which outlives the call; the cast is there because
    // XInternAtoms() takes non-const strings.
    for (const QByteArray& name : names)
        raw.push_back(const_cast<char*>(name.constData()));
    std::vector<Atom> found(names.size(), None);
    if (!raw.empty())
        XInternAtoms(m_display, raw.data(), static_cast<int>(raw.size()), False, found.data());
    return {found.begin(), found.end()};
}

void X11Connection::addEventHandler(QObject* owner, EventHandler handler)
{
    m_handlers.append({owner, std::move(handler)});
    // QPointers are already cleared when destroyed() is emitted, so the null test finds the
    // handlers of the owner that is going.
    connect(owner, &QObject::destroyed, this,
            [this] { m_handlers.removeIf([](const Handler& h) { return h.owner.isNull(); }); });
}

unsigned long X11Connection::nextRequestSerial() const
{
    return NextRequest(m_display);
}

QList<int> X11Connection::errorsSince(unsigned long serial)
{
    // Waits until the server has handled all requests sent so far, so their errors have arrived.
    // This happens outside the lock, which recordError() needs. With serial 120, an error of
    // request 121 is returned and one of 119 is not.
    XSync(m_display, False);
    QList<int> codes;
    {
        QMutexLocker lock(&g_errorsMutex);
        for (const RecordedError& e : recordedErrors())
            if (e.display == m_display && e.serial >= serial)
                codes.append(e.code);
    }
    // The sync may have moved events into Xlib's queue; this schedules their delivery.
    flush();
    return codes;
}

void X11Connection::flush()
{
    XFlush(m_display);
    // Delivery is queued, so handlers do not run inside the caller's function. The flag keeps
    // repeated flushes from piling up calls.
    if (XQLength(m_display) > 0 && !m_dispatchQueued) {
        m_dispatchQueued = true;
        QMetaObject::invokeMethod(this, &X11Connection::dispatchPending, Qt::QueuedConnection);
    }
}

// Unlike flush(), this runs the handlers inside the call, so the caller must be ready for their
// effects.
void X11Connection::catchUp()
{
    XSync(m_display, False);
    dispatchPending();
}

void X11Connection::dispatchPending()
{
    // Cleared before the handlers run, so a flush() made by one of them can queue another round.
    m_dispatchQueued = false;
    // A handler may release the last reference to this connection; `self` then turns null and the
    // loop ends without touching members.
    QPointer<X11Connection> self(this);
    while (self && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        const bool generic = event.type == GenericEvent && XGetEventData(m_display, &event.xcookie);
        // Iterates over a copy, because a handler may add handlers or destroy an owner, which
        // changes m_handlers.
        const QList<Handler> handlers = m_handlers;
        for (const Handler& h : handlers)
            if (h.owner)
                h.handler(event);
        // Data claimed by XGetEventData() has to be freed, but if the connection is gone its
        // display is closed and cannot be used.
        if (generic && self)
            XFreeEventData(m_display, &event.xcookie);
    }
}
