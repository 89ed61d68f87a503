/*
 * Keeps the newest drag announcement seen among Qt's native events and turns it into type names on
 * request. The event filter only records or clears that state and passes every message on.
 * current() does the reading from the server and keeps the result under the drag's serial, so that
 * asking again during one drag costs no second read.
 */
#include "Platform/Linux/X11/XdndEnterWatch.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdlib>

#include <xcb/xcb.h>
#include <xcb/xproto.h>

std::shared_ptr<XdndEnterWatch> XdndEnterWatch::install()
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection)
        return nullptr;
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

std::optional<IncomingDrags::Announcement> XdndEnterWatch::current() const
{
    if (!m_entered)
        return std::nullopt;
    // The serial ties the kept list to one drag: with a list made for serial 1, the next enter
    // carries 2, and the types are read afresh even if the source window is the same.
    if (!m_announced || m_announced->serial != m_entered->serial)
        m_announced = Announcement{m_entered->serial, announcedTypes(*m_entered)};
    return m_announced;
}

QStringList XdndEnterWatch::announcedTypes(const Entered& entered) const
{
    QList<quint32> atoms;
    if (entered.typeList) {
        // The length counts 32-bit units, so at most 1024 atoms come back. Without a reply the
        // list stays empty.
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(m_connection, 0, entered.source, m_typeList, XCB_ATOM_ATOM, 0, 1024);
        if (xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr)) {
            if (reply->format == 32) {
                const auto* items = static_cast<const quint32*>(xcb_get_property_value(reply));
                // The length is in bytes, four to an atom: 12 bytes hold 3 atoms.
                const int count = xcb_get_property_value_length(reply) / 4;
                for (int i = 0; i < count; ++i)
                    atoms.append(items[i]);
            }
            std::free(reply);
        }
    } else {
        for (const quint32 atom : entered.inlineTypes)
            atoms.append(atom);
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
        // An enter replaces a drag that never sent its leave.
        m_entered = Entered{++m_serial, data[0], (data[1] & 1u) != 0, {data[2], data[3], data[4]}};
    } else if (client->type == m_leave) {
        m_entered.reset();
    } else if (client->type == m_drop && m_entered) {
        // The toolkit delivers the drop while it handles this message: the drag ends after that.
        QTimer::singleShot(0, &m_afterDrop, [this, serial = m_entered->serial] {
            // A new drag may have entered before the timer fires: if serial 4 dropped and 5 is now
            // current, 5 must stay.
            if (m_entered && m_entered->serial == serial)
                m_entered.reset();
        });
    }
    // The toolkit goes on handling every message as ever.
    return false;
}
