/*
 * Small helpers around Qt's own XCB connection. A request returns a cookie, and fetching its reply
 * waits for the server; the caller frees the reply. A null reply becomes atom 0 or an empty name.
 */
#include "Platform/Linux/X11/QtXcb.h"

#include <QByteArray>
#include <QGuiApplication>

#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

xcb_connection_t* qtXcbConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

quint32 internXcbAtom(xcb_connection_t* connection, const char* name)
{
    quint32 atom = 0;
    // The 0 is only_if_exists: the server creates the atom if it does not exist yet.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, quint16(std::strlen(name)), name);
    if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr)) {
        atom = reply->atom;
        std::free(reply);
    }
    return atom;
}

const xcb_client_message_event_t* xdndClientMessage(const QByteArray& eventType, void* message)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return nullptr;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client through SendEvent. Masking it lets both
    // forms match: 161 & 0x7f is 33, XCB_CLIENT_MESSAGE.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return nullptr;
    const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
    return client->format == 32 ? client : nullptr;
}

QString XcbAtomNames::operator()(quint32 atom)
{
    if (const auto known = m_names.constFind(atom); known != m_names.cend())
        return *known;
    QString name;
    if (xcb_get_atom_name_reply_t* reply =
            xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr)) {
        // The name in the reply has no terminating null, so its length has to be passed.
        name = QString::fromLatin1(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
        std::free(reply);
    }
    // An empty result is stored too, so a failed lookup is not repeated.
    m_names.insert(atom, name);
    return name;
}
