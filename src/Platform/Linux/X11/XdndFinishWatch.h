#pragma once

#include "Platform/DropFinishReports.h"

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

struct xcb_connection_t;

// Reads, on Qt's own connection, the XDND messages that targets send to this program's drags: the target of a
// drag is the window of the last XdndStatus before the drop, and its XdndFinished (protocol version 5 and later)
// says in bit 0 of its second item whether the drop succeeded. Such a target that has not said so within
// `finishTimeoutMs` has not taken the drop (it could not get the data, or gave up); a target that announces an older
// version never says, and its drop counts as having succeeded.
class XdndFinishWatch : public DropFinishReports, public QAbstractNativeEventFilter {
public:
    static constexpr int finishTimeoutMs = 10 * 1000;

    // Installs the watch on the application when it runs on X11; null elsewhere.
    static std::shared_ptr<XdndFinishWatch> install();
    // A watch on `connection` that reads only the messages given to nativeEventFilter(); install() passes it Qt's.
    explicit XdndFinishWatch(xcb_connection_t* connection, int timeoutMs = finishTimeoutMs);

    void dragStarting() override { m_lastTarget = 0; }
    void droppedInside() override { m_lastTarget = 0; }
    void awaitLastDrop(QObject* context, std::function<void(bool failed)> done) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // The XDND version the target window (or the proxy it names) announces; 0 when it announces none.
    quint32 announcedVersion(quint32 window);

    struct Waiter {
        quint32 target = 0;
        // What a target that sends no finish in time is taken to have said.
        bool failedWithoutFinish = false;
        QPointer<QObject> context;
        std::function<void(bool failed)> done;
    };
    void finish(quint32 target, bool failed);

    xcb_connection_t* m_connection;
    int m_timeoutMs;
    quint32 m_status = 0;
    quint32 m_finished = 0;
    quint32 m_aware = 0;
    quint32 m_proxy = 0;
    quint32 m_lastTarget = 0;
    QList<std::shared_ptr<Waiter>> m_waiters;
};
