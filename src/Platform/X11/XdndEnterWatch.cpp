#include "Platform/X11/XdndEnterWatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <cstdlib>
#include <cstring>

std::shared_ptr<XdndEnterWatch> XdndEnterWatch::install()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return nullptr;
    std::shared_ptr<XdndEnterWatch> watch(new XdndEnterWatch(connection));
    QCoreApplication::instance()->installNativeEventFilter(watch.get());
    return watch;
}

XdndEnterWatch::XdndEnterWatch(xcb_connection_t* connection) : m_connection(connection)
{
    m_enter = internAtom("XdndEnter");
    m_leave = internAtom("XdndLeave");
    m_drop = internAtom("XdndDrop");
    m_typeList = internAtom("XdndTypeList");
}

XdndEnterWatch::~XdndEnterWatch()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

quint32 XdndEnterWatch::internAtom(const char* name)
{
    quint32 atom = 0;
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name);
    if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, cookie, nullptr)) {
        atom = reply->atom;
        std::free(reply);
    }
    return atom;
}

QString XdndEnterWatch::atomName(quint32 atom)
{
    if (const auto known = m_names.constFind(atom); known != m_names.constEnd())
        return *known;
    QString name;
    const xcb_get_atom_name_cookie_t cookie = xcb_get_atom_name(m_connection, atom);
    if (xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(m_connection, cookie, nullptr)) {
        name = QString::fromLatin1(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
        std::free(reply);
    }
    m_names.insert(atom, name);
    return name;
}

QStringList XdndEnterWatch::announcedTypes(quint32 source, bool typeList, const quint32* inlineTypes)
{
    QList<quint32> atoms;
    if (typeList) {
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(m_connection, 0, source, m_typeList, XCB_ATOM_ATOM, 0, 1024);
        if (xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr)) {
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
            names.append(atomName(atom));
    return names;
}

bool XdndEnterWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (client->format != 32)
        return false;
    const quint32* data = client->data.data32;
    if (client->type == m_enter) {
        m_current = Announcement{++m_serial, announcedTypes(data[0], (data[1] & 1u) != 0, data + 2)};
    } else if (client->type == m_leave) {
        m_current.reset();
    } else if (client->type == m_drop && m_current) {
        // The toolkit delivers the drop while it handles this message: the drag ends after that.
        QTimer::singleShot(0, &m_afterDrop, [this, serial = m_current->serial] {
            if (m_current && m_current->serial == serial)
                m_current.reset();
        });
    }
    // The toolkit goes on handling every message as ever.
    return false;
}
