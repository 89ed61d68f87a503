#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

struct xcb_connection_t;
struct xcb_client_message_event_t;
class QByteArray;

// What the watchers on Qt's own X connection share: the connection, and atoms by name and back.

// Qt's connection when the application runs on X11; null elsewhere.
xcb_connection_t* qtXcbConnection();

// The atom of `name` on `connection`; 0 when the server gives none.
quint32 internXcbAtom(xcb_connection_t* connection, const char* name);

// The client message of 32-bit items that a native event of Qt's connection carries, or null (every XDND message is
// one).
const xcb_client_message_event_t* xdndClientMessage(const QByteArray& eventType, void* message);

// Names of atoms, each asked of the server once.
class XcbAtomNames {
public:
    explicit XcbAtomNames(xcb_connection_t* connection) : m_connection(connection) {}
    // The atom's name; empty when the server does not know it.
    QString operator()(quint32 atom);

private:
    xcb_connection_t* m_connection;
    QHash<quint32, QString> m_names;
};
