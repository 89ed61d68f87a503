#include "Platform/Linux/X11/X11WindowHints.h"

#include "Platform/Linux/X11/X11Connection.h"

#include <algorithm>

// Xlib last: its macros collide with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

X11WindowHints::X11WindowHints(std::shared_ptr<X11Connection> connection) : m_connection(std::move(connection))
{
    m_currentDesktop = m_connection->atom("_NET_CURRENT_DESKTOP");
    // Other clients keep their own event masks on the root window: this selection is this connection's alone.
    XSelectInput(m_connection->display(), m_connection->rootWindow(), PropertyChangeMask);
    m_connection->addEventHandler(this, [this](XEvent& event) { handleEvent(event); });
    m_connection->flush();
}

void X11WindowHints::showOnAllDesktops(quintptr windowId)
{
    const Window window = static_cast<Window>(windowId);
    constexpr long kAdd = 1;
    sendToRoot(window, m_connection->atom("_NET_WM_STATE"), kAdd,
               static_cast<long>(m_connection->atom("_NET_WM_STATE_STICKY")));
    sendToRoot(window, m_connection->atom("_NET_WM_DESKTOP"), 0xFFFFFFFFL, 1);
    m_connection->flush();
}

bool X11WindowHints::isCompositing() const
{
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(m_connection->display()));
    return XGetSelectionOwner(m_connection->display(), m_connection->atom(name.constData())) != 0;
}

namespace {

// The children of `window` (the lowest first) and its parent; false when the window is gone.
bool queryTree(Display* display, Window window, QList<Window>* children, Window* parent)
{
    Window root = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, parent, &list, &count))
        return false;
    if (children)
        for (unsigned int i = 0; i < count; ++i)
            children->append(list[i]);
    if (list)
        XFree(list);
    return true;
}

} // namespace

QList<quintptr> X11WindowHints::stackingOrder(const QList<quintptr>& windowIds) const
{
    Display* display = m_connection->display();
    const Window root = m_connection->rootWindow();
    QList<Window> stack;
    Window unused = 0;
    if (!queryTree(display, root, &stack, &unused))
        return {};
    // Each window stands where the child of the root that holds it (itself, or a frame around it) stands.
    QList<std::pair<qsizetype, quintptr>> placed;
    for (const quintptr id : windowIds) {
        Window window = static_cast<Window>(id);
        Window parent = 0;
        while (queryTree(display, window, nullptr, &parent) && parent != root && parent != 0)
            window = parent;
        if (const qsizetype at = stack.indexOf(window); parent == root && at >= 0)
            placed.append({at, id});
    }
    std::sort(placed.begin(), placed.end());
    QList<quintptr> order;
    for (const auto& [at, id] : placed)
        order.append(id);
    return order;
}

void X11WindowHints::sendToRoot(unsigned long window, unsigned long type, long l0, long l1)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[3] = 1; // a normal application's request
    XSendEvent(m_connection->display(), m_connection->rootWindow(), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void X11WindowHints::handleEvent(XEvent& event)
{
    if (event.type == PropertyNotify && event.xproperty.window == m_connection->rootWindow()
        && event.xproperty.atom == m_currentDesktop)
        Q_EMIT currentDesktopChanged();
}
