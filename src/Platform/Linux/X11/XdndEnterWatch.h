#pragma once

#include "Platform/IncomingDrags.h"
#include "Platform/Linux/X11/QtXcb.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QObject>

#include <array>
#include <memory>

struct xcb_connection_t;

// Reads, on Qt's own connection, the XDND messages that other programs' drags send to this program's windows: an
// XdndEnter names the source's window and its types, the first three in the message itself or, when it sets bit 0 of
// its second item, all of them in the source window's XdndTypeList. The drag is over once an XdndLeave comes, or
// once the toolkit has handled its XdndDrop. The types are read from the server only when asked for, never while Qt
// hands over its events: a reply awaited there holds up the handling of every event behind it.
class XdndEnterWatch : public IncomingDrags, public QAbstractNativeEventFilter {
public:
    // Installs the watch on the application when it runs on X11; null elsewhere.
    static std::shared_ptr<XdndEnterWatch> install();

    std::optional<Announcement> current() const override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    explicit XdndEnterWatch(xcb_connection_t* connection);
    // What an XdndEnter said: its source's window and whether its types are in that window's XdndTypeList, or the
    // first three types themselves.
    struct Entered {
        quint64 serial = 0;
        quint32 source = 0;
        bool typeList = false;
        std::array<quint32, 3> inlineTypes{};
    };
    QStringList announcedTypes(const Entered& entered) const;

    xcb_connection_t* m_connection;
    quint32 m_enter = 0;
    quint32 m_leave = 0;
    quint32 m_drop = 0;
    quint32 m_typeList = 0;
    quint64 m_serial = 0;
    std::optional<Entered> m_entered;
    // The announcement of the drag in m_entered, once asked for.
    mutable std::optional<Announcement> m_announced;
    mutable XcbAtomNames m_atomNames;
    // Ends the drag once the toolkit has handled its drop; goes with the watch.
    QObject m_afterDrop;
};
