#include "Platform/Linux/X11/X11GlobalInputMonitor.h"

#include "Platform/Linux/X11/ScreenPixels.h"
#include "Platform/Linux/X11/X11Connection.h"

#include <QGuiApplication>
#include <QWindow>

// Xlib last: its macros (None, Bool, Status) collide with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>

namespace {

// The atoms of a 32-bit ATOM list property of `window`; empty when the window or the property is gone.
QList<Atom> atomListProperty(Display* display, Window window, Atom property, bool deleteAfter)
{
    QList<Atom> atoms;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, deleteAfter ? True : False, XA_ATOM, &type, &format,
                           &count, &remaining, &data)
            == Success
        && data) {
        if (type == XA_ATOM && format == 32) {
            const auto* list = reinterpret_cast<const long*>(data); // Xlib hands 32-bit items as longs
            for (unsigned long i = 0; i < count; ++i)
                atoms.append(static_cast<Atom>(list[i]));
        }
        XFree(data);
    }
    return atoms;
}

// X modifier bits as Qt names them (Alt is the first modifier, as every common keymap has it).
Qt::KeyboardModifiers qtModifiers(unsigned int state)
{
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ShiftModifier, (state & ShiftMask) != 0);
    modifiers.setFlag(Qt::ControlModifier, (state & ControlMask) != 0);
    modifiers.setFlag(Qt::AltModifier, (state & Mod1Mask) != 0);
    modifiers.setFlag(Qt::MetaModifier, (state & Mod4Mask) != 0);
    return modifiers;
}

} // namespace

std::shared_ptr<X11GlobalInputMonitor> X11GlobalInputMonitor::create(std::shared_ptr<X11Connection> connection,
                                                                     QString* problem)
{
    Display* display = connection->display();
    int opcode = 0;
    int event = 0;
    int error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) {
        if (problem)
            *problem = QStringLiteral("the X server has no XInput extension");
        return nullptr;
    }
    int major = 2;
    int minor = 2;
    if (XIQueryVersion(display, &major, &minor) != Success || major < 2) {
        if (problem)
            *problem = QStringLiteral("the X server has no XInput 2");
        return nullptr;
    }
    int fixesEvent = 0;
    if (!XFixesQueryExtension(display, &fixesEvent, &error)) {
        if (problem)
            *problem = QStringLiteral("the X server has no XFixes extension");
        return nullptr;
    }
    int xkbOpcode = 0;
    int xkbEvent = -1;
    int xkbMajor = XkbMajorVersion;
    int xkbMinor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &xkbOpcode, &xkbEvent, &error, &xkbMajor, &xkbMinor))
        xkbEvent = -1;
    return std::shared_ptr<X11GlobalInputMonitor>(
        new X11GlobalInputMonitor(std::move(connection), opcode, fixesEvent, xkbEvent));
}

X11GlobalInputMonitor::X11GlobalInputMonitor(std::shared_ptr<X11Connection> connection, int xiOpcode,
                                             int xfixesEventBase, int xkbEventBase)
    : m_connection(std::move(connection)), m_xiOpcode(xiOpcode), m_xfixesEventBase(xfixesEventBase),
      m_xkbEventBase(xkbEventBase)
{
    QList<QByteArray> names{"XdndSelection", "TARGETS", "text/uri-list", "XdndTypeList"};
    for (int i = 0; i < targetsRequestSlots; ++i)
        names.append("QUILLMARSH_DRAG_TARGETS_" + QByteArray::number(i));
    const std::vector<unsigned long> atoms = m_connection->atoms(names);
    m_xdndSelection = atoms[0];
    m_targets = atoms[1];
    m_uriList = atoms[2];
    m_typeList = atoms[3];
    for (int i = 0; i < targetsRequestSlots; ++i) {
        TargetsRequest& request = m_requests[i];
        request.property = atoms[4 + i];
        request.timeout.setSingleShot(true);
        request.timeout.setInterval(targetsTimeoutMs);
        // A drag source that never answers: the drag counts as offering no files.
        connect(&request.timeout, &QTimer::timeout, this, [this, &request] {
            if (request.changeCount >= 0)
                answer(request.changeCount, false);
        });
    }
    m_connection->addEventHandler(this, [this](XEvent& event) { handleEvent(event); });
}

X11GlobalInputMonitor::~X11GlobalInputMonitor()
{
    stop();
}

bool X11GlobalInputMonitor::start()
{
    if (m_running)
        return true;
    Display* display = m_connection->display();
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(display, m_connection->rootWindow(), &mask, 1);
    XFixesSelectSelectionInput(display, m_connection->rootWindow(), m_xdndSelection, XFixesSetSelectionOwnerNotifyMask);
    if (m_xkbEventBase >= 0) {
        XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbModifierStateMask, XkbModifierStateMask);
        XkbStateRec state{};
        if (XkbGetState(display, XkbUseCoreKbd, &state) == Success)
            m_modifiers = state.mods;
    }
    m_modifiersAtRelease.reset();
    m_running = true;
    queryPointer();
    m_connection->flush();
    return true;
}

void X11GlobalInputMonitor::stop()
{
    if (!m_running)
        return;
    Display* display = m_connection->display();
    unsigned char bits[1] = {};
    XIEventMask mask{XIAllMasterDevices, 0, bits};
    XISelectEvents(display, m_connection->rootWindow(), &mask, 1);
    XFixesSelectSelectionInput(display, m_connection->rootWindow(), m_xdndSelection, 0);
    if (m_xkbEventBase >= 0)
        XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbModifierStateMask, 0);
    m_running = false;
    m_connection->flush();
}

std::optional<X11GlobalInputMonitor::PointerState> X11GlobalInputMonitor::readPointer() const
{
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int state = 0;
    if (!XQueryPointer(m_connection->display(), m_connection->rootWindow(), &root, &child, &rootX, &rootY, &x, &y,
                       &state))
        return std::nullopt; // the pointer is on another screen
    // The server counts device pixels; everything above this layer speaks Qt's logical coordinates, per screen.
    return PointerState{logicalFromNative(QPoint(rootX, rootY), applicationScreenPixels()), (state & ControlMask) != 0,
                        (state & Button1Mask) != 0};
}

void X11GlobalInputMonitor::queryPointer()
{
    const std::optional<PointerState> now = readPointer();
    if (!now)
        return;
    m_pointer = now->position;
    m_control = now->control;
    m_leftHeld = now->leftHeld;
}

QPoint X11GlobalInputMonitor::pointerPosition() const
{
    // Without the watch running no motion updates the cached position, and a menu reading it would see the pointer
    // wherever the last watch left it.
    if (m_running)
        return m_pointer;
    const std::optional<PointerState> now = readPointer();
    return now ? now->position : m_pointer;
}

std::optional<Qt::KeyboardModifiers> X11GlobalInputMonitor::modifiersAtButtonRelease()
{
    if (!m_running || m_xkbEventBase < 0)
        return std::nullopt;
    // The release a drop follows was sent to this connection before the drop reached the program: read it first.
    m_connection->catchUp();
    return m_modifiersAtRelease;
}

bool X11GlobalInputMonitor::pressIsOurs() const
{
    const QWindow* window = QGuiApplication::topLevelAt(m_pointer);
    return window && window->isVisible();
}

void X11GlobalInputMonitor::handleEvent(XEvent& event)
{
    if (!m_running)
        return;
    if (event.type == m_xfixesEventBase + XFixesSelectionNotify) {
        const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
        if (notify.selection == m_xdndSelection && notify.subtype == XFixesSetSelectionOwnerNotify
            && notify.owner != 0) {
            ++m_changeCount;
            m_changeTimes.insert(m_changeCount, notify.selection_timestamp);
            if (m_changeTimes.size() > 32)
                m_changeTimes.remove(m_changeCount - 32);
        }
        return;
    }
    if (event.type == SelectionNotify) {
        targetsConverted(event);
        return;
    }
    if (m_xkbEventBase >= 0 && event.type == m_xkbEventBase) {
        const auto& xkb = reinterpret_cast<const XkbEvent&>(event);
        if (xkb.any.xkb_type == XkbStateNotify)
            m_modifiers = xkb.state.mods;
        return;
    }
    if (event.type != GenericEvent || event.xcookie.extension != m_xiOpcode || !event.xcookie.data)
        return;
    const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
    // The server sends the modifier notices and the button events in the order it handled them: at a release the
    // modifiers read so far are the ones held at that moment, even when a key went up right after the button. The
    // buttons that drag are the first three (a wheel's steps come as presses and releases of the others).
    if (raw->detail >= 1 && raw->detail <= 3) {
        if (event.xcookie.evtype == XI_RawButtonPress)
            m_modifiersAtRelease.reset();
        else if (event.xcookie.evtype == XI_RawButtonRelease)
            m_modifiersAtRelease = qtModifiers(m_modifiers);
    }
    switch (event.xcookie.evtype) {
    case XI_RawButtonPress:
        if (raw->detail != 1)
            return;
        queryPointer();
        m_leftHeld = true;
        m_pressOurs = pressIsOurs();
        if (!m_pressOurs)
            Q_EMIT leftMouseDown(m_pointer);
        return;
    case XI_RawButtonRelease: {
        if (raw->detail != 1)
            return;
        queryPointer();
        m_leftHeld = false;
        const bool ours = std::exchange(m_pressOurs, false);
        if (!ours)
            Q_EMIT leftMouseUp(m_pointer);
        return;
    }
    case XI_RawMotion:
        // Many raw motions arrive per frame: the pointer is read once per batch.
        if (!m_motionQueued) {
            m_motionQueued = true;
            QMetaObject::invokeMethod(this, &X11GlobalInputMonitor::flushMotion, Qt::QueuedConnection);
        }
        return;
    default:
        return;
    }
}

void X11GlobalInputMonitor::flushMotion()
{
    m_motionQueued = false;
    if (!m_running)
        return;
    queryPointer();
    // A drag in another program: the left button held after a press that did not start in one of our windows
    // (then every motion counts, also over our own panels).
    if (m_leftHeld && !m_pressOurs)
        Q_EMIT leftMouseDragged(m_pointer);
}

X11GlobalInputMonitor::TargetsRequest* X11GlobalInputMonitor::requestFor(int changeCount)
{
    for (TargetsRequest& request : m_requests)
        if (request.changeCount >= 0 && request.changeCount == changeCount)
            return &request;
    return nullptr;
}

X11GlobalInputMonitor::TargetsRequest* X11GlobalInputMonitor::freeRequest()
{
    // The property used longest ago, so that a reply still on its way for an ended request is unlikely to land in a
    // property asked about again.
    TargetsRequest* oldestFree = nullptr;
    TargetsRequest* oldest = nullptr;
    for (TargetsRequest& request : m_requests) {
        if (!oldest || request.sequence < oldest->sequence)
            oldest = &request;
        if (request.changeCount < 0 && (!oldestFree || request.sequence < oldestFree->sequence))
            oldestFree = &request;
    }
    if (oldestFree)
        return oldestFree;
    // All under way: the oldest counts as unanswered.
    answer(oldest->changeCount, false);
    return oldest;
}

void X11GlobalInputMonitor::requestDragOffersFileUrls(int changeCount)
{
    if (const auto known = m_answers.constFind(changeCount); known != m_answers.constEnd()) {
        Q_EMIT dragOffersFileUrlsAnswered(changeCount, *known);
        return;
    }
    if (requestFor(changeCount))
        return;
    Display* display = m_connection->display();
    const Window owner = XGetSelectionOwner(display, m_xdndSelection);
    if (owner == 0) {
        answer(changeCount, false);
        return;
    }
    // A source that offers more than three types lists them on its window.
    if (atomListProperty(display, owner, m_typeList, false).contains(m_uriList)) {
        answer(changeCount, true);
        return;
    }
    TargetsRequest* request = freeRequest();
    request->changeCount = changeCount;
    // Stamped with the time the drag's source took the selection: the source's reply carries it back, and a source
    // that took the selection later (another drag) refuses it.
    request->time = m_changeTimes.value(changeCount, CurrentTime);
    request->sequence = ++m_requestSequence;
    XDeleteProperty(display, m_connection->helperWindow(), request->property);
    XConvertSelection(display, m_xdndSelection, m_targets, request->property, m_connection->helperWindow(),
                      request->time);
    m_connection->flush();
    request->timeout.start();
}

void X11GlobalInputMonitor::targetsConverted(XEvent& event)
{
    const XSelectionEvent& selection = event.xselection;
    if (selection.requestor != m_connection->helperWindow() || selection.selection != m_xdndSelection
        || selection.target != m_targets)
        return;
    // The request this reply answers: by its property, or for a refusal (no property) by its time. A reply that
    // answers no request under way (it came after its request timed out) changes nothing.
    TargetsRequest* answered = nullptr;
    for (TargetsRequest& request : m_requests) {
        if (request.changeCount < 0)
            continue;
        const bool sameTime =
            selection.time == CurrentTime || request.time == CurrentTime || selection.time == request.time;
        if (selection.property != 0 ? request.property == selection.property && sameTime
                                    : request.time != CurrentTime && selection.time == request.time) {
            answered = &request;
            break;
        }
    }
    if (!answered)
        return;
    const bool offers =
        selection.property != 0
        && atomListProperty(m_connection->display(), selection.requestor, selection.property, true).contains(m_uriList);
    answer(answered->changeCount, offers);
}

void X11GlobalInputMonitor::answer(int changeCount, bool offersFileUrls)
{
    if (TargetsRequest* request = requestFor(changeCount)) {
        request->changeCount = -1;
        request->timeout.stop();
    }
    m_answers.insert(changeCount, offersFileUrls);
    // Only recent drags matter.
    if (m_answers.size() > 32)
        m_answers.erase(m_answers.begin());
    Q_EMIT dragOffersFileUrlsAnswered(changeCount, offersFileUrls);
}
