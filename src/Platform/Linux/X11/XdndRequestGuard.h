#pragma once

#include "Platform/DragRequestGuard.h"
#include "Platform/Linux/X11/QtXcb.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMimeData;
struct xcb_connection_t;
struct xcb_selection_request_event_t;

// Whether a request stamped `requestTime` bears a time the X server cannot have given out yet: more than a minute
// after `newestServerTime`, the newest time of an event from the server (0: none seen, nothing is judged). No
// requests stamped "now" (0) are judged either. Times wrap around at 2^32 milliseconds.
bool stampedAfterServerClock(quint32 requestTime, quint32 newestServerTime);

// What a drag offers for one requested type: the bytes of that exact type, or nothing.
std::optional<QByteArray> dragDataForTarget(const QMimeData* data, const QString& target);

// Whether the guard answers a request for the drag data stamped `requestTime` itself, rather than leaving it to Qt:
// every request stamped later than the server's clock (answered or refused), and a request stamped "now" for a type
// the drag carries as it stands (`dragCarriesType`). Qt converts the types it offers beyond those, and may answer
// them.
bool guardAnswersRequest(quint32 requestTime, quint32 newestServerTime, bool dragCarriesType);

// Answers requests for this program's drag data that Qt would get wrong, from the drag's own data, before Qt sees
// them. A file manager stamps its requests with the wall clock; Qt would refuse them, and would take the stamp as its
// own current time and keep it. Every later request Qt stamps (the next drag taking the drag selection, focus, grabs)
// is then in the future for the server, which ignores it: the next drag out of the program reaches no target. A GTK 4
// target asks after the drop with a request stamped "now" from a helper window of its own, which Qt cannot match to
// the drop and refuses: the target then never takes the files. Requests with sound stamps stay Qt's.
class XdndRequestGuard : public DragRequestGuard, public QAbstractNativeEventFilter {
public:
    using DataSource = DragRequestGuards::DataSource;

    // Installs a guard on the application when it runs on X11; null elsewhere.
    static std::unique_ptr<XdndRequestGuard> install(DataSource data);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    XdndRequestGuard(xcb_connection_t* connection, DataSource data);
    void noteServerTime(quint32 time);
    void answer(const xcb_selection_request_event_t& request, const std::optional<QByteArray>& bytes);

    xcb_connection_t* m_connection;
    DataSource m_data;
    quint32 m_xdndSelection = 0;
    quint8 m_xinputOpcode = 0;
    quint32 m_newestServerTime = 0;
    XcbAtomNames m_atomNames;
};

// Installs an XdndRequestGuard for each drag launcher (none where the program does not run on X11).
class XdndRequestGuards : public DragRequestGuards {
public:
    std::unique_ptr<DragRequestGuard> install(DataSource data) override { return XdndRequestGuard::install(data); }
};
