/*
 * Keeps track of the data types offered by the drag now over the program, read from the XDND
 * client messages before the toolkit handles them. An enter message starts a new numbered
 * announcement, a leave clears it, and a drop clears it only once the toolkit has had its turn.
 * The filter consumes no message, so the toolkit's own drag handling goes on unchanged.
 */
#include "Platform/X11/XdndEnterWatch.h"

#include <QCoreApplication>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <cstdlib>

std::shared_ptr<XdndEnterWatch> XdndEnterWatch::install()
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection)
        return nullptr;
    // The application does not own an installed filter: the returned pointer keeps it alive, and
    // Qt's filter base class unregisters it on destruction.
    std::shared_ptr<XdndEnterWatch> watch(new XdndEnterWatch(connection));
    QCoreApplication::instance()->installNativeEventFilter(watch.get());
    return watch;
}

XdndEnterWatch::XdndEnterWatch(xcb_connection_t* connection) : m_connection(connection), m_atomNames(connection)
{
    m_enter = internXcbAtom(connection, "XdndEnter");
    m_leave = internXcbAtom(connection, "XdndLeave");
    m_drop = internXcbAtom(connection, "XdndDrop");
    m_typeList = internXcbAtom(connection, "XdndTypeList");
}

QStringList XdndEnterWatch::announcedTypes(quint32 source, bool typeList, const quint32* inlineTypes)
{
    QList<quint32> atoms;
    if (typeList) {
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(m_connection, 0, source, m_typeList, XCB_ATOM_ATOM, 0, 1024);
        if (xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr)) {
            // A source window without the property gives format 0 and so no types. The value's
            // length is in bytes: 12 bytes make three atoms.
            if (reply->format == 32) {
                const auto* items = static_cast<const quint32*>(xcb_get_property_value(reply));
                const int count = xcb_get_property_value_length(reply) / 4;
                for (int i = 0; i < count; ++i)
                    atoms.append(items[i]);
            }
            std::free(reply);
        }
    } else {
        for (int i = 0; i < 3; ++i)
            atoms.append(inlineTypes[i]);
    }
    QStringList names;
    for (quint32 atom : atoms)
        if (atom != XCB_ATOM_NONE)
            names.append(m_atomNames(atom));
    return names;
}

bool XdndEnterWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    const xcb_client_message_event_t* client = xdndClientMessage(eventType, message);
    if (!client)
        return false;
    const quint32* data = client->data.data32;
    if (client->type == m_enter) {
        // Bit 0 of the second word says that the full list must be fetched from the source window;
        // otherwise the three words from data[2] on hold the types, unused ones being none.
        m_current = Announcement{++m_serial, announcedTypes(data[0], (data[1] & 1u) != 0, data + 2)};
    } else if (client->type == m_leave) {
        m_current.reset();
    } else if (client->type == m_drop && m_current) {
        // The toolkit delivers the drop while it handles this message: the drag ends after that.
        QTimer::singleShot(0, &m_afterDrop, [this, serial = m_current->serial] {
            // A new drag may enter before this runs: if drag 4 was dropped and 5 has entered
            // since, the serials differ and 5 is kept.
            if (m_current && m_current->serial == serial)
                m_current.reset();
        });
    }
    // The toolkit goes on handling every message as ever.
    return false;
}
