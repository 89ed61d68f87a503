#include "Platform/Linux/X11/XdndFinishWatch.h"

#include "Platform/Linux/X11/QtXcb.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdlib>
#include <optional>
#include <utility>

#include <xcb/xcb.h>

std::shared_ptr<XdndFinishWatch> XdndFinishWatch::install()
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection)
        return nullptr;
    std::shared_ptr<XdndFinishWatch> watch(new XdndFinishWatch(connection));
    QCoreApplication::instance()->installNativeEventFilter(watch.get());
    return watch;
}

XdndFinishWatch::XdndFinishWatch(xcb_connection_t* connection, int timeoutMs)
    : m_connection(connection), m_timeoutMs(timeoutMs)
{
    m_status = internXcbAtom(connection, "XdndStatus");
    m_finished = internXcbAtom(connection, "XdndFinished");
    m_aware = internXcbAtom(connection, "XdndAware");
    m_proxy = internXcbAtom(connection, "XdndProxy");
}

namespace {

// The first 32-bit item of `window`'s `property` of `type`, if it has one.
std::optional<quint32> firstItem(xcb_connection_t* connection, quint32 window, quint32 property, quint32 type)
{
    std::optional<quint32> item;
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, property, type, 0, 1);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            item = *static_cast<const quint32*>(xcb_get_property_value(reply));
        std::free(reply);
    }
    return item;
}

} // namespace

quint32 XdndFinishWatch::announcedVersion(quint32 window)
{
    // A target may have its messages handled by a proxy window, which then carries the announcement.
    const quint32 announcer = firstItem(m_connection, window, m_proxy, XCB_ATOM_WINDOW).value_or(window);
    return firstItem(m_connection, announcer, m_aware, XCB_ATOM_ATOM).value_or(0);
}

void XdndFinishWatch::awaitLastDrop(QObject* context, std::function<void(bool failed)> done)
{
    QObject* guard = context ? context : QCoreApplication::instance();
    m_waiters.removeIf([](const std::shared_ptr<Waiter>& w) { return !w->done || !w->context; });
    // No target of another program answered this drag: nothing will report.
    if (m_lastTarget == 0) {
        QTimer::singleShot(0, guard, [done = std::move(done)] { done(false); });
        return;
    }
    // Read now, while the target's window is surely there.
    const bool failedWithoutFinish = announcedVersion(m_lastTarget) >= 5;
    auto waiter = std::make_shared<Waiter>(Waiter{m_lastTarget, failedWithoutFinish, guard, std::move(done)});
    m_waiters.append(waiter);
    QTimer::singleShot(m_timeoutMs, guard, [waiter] {
        if (waiter->done)
            std::exchange(waiter->done, {})(waiter->failedWithoutFinish);
    });
}

bool XdndFinishWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    const xcb_client_message_event_t* client = xdndClientMessage(eventType, message);
    if (!client)
        return false;
    // Only the target of the running drag answers its positions.
    if (client->type == m_status && client->data.data32[0] != 0)
        m_lastTarget = client->data.data32[0];
    else if (client->type == m_finished)
        // Before version 5 the flag was not defined (and is sent as 0).
        finish(client->data.data32[0],
               announcedVersion(client->data.data32[0]) >= 5 && (client->data.data32[1] & 1u) == 0);
    // The toolkit goes on handling both messages as ever.
    return false;
}

void XdndFinishWatch::finish(quint32 target, bool failed)
{
    QList<std::shared_ptr<Waiter>> done;
    m_waiters.removeIf([&](const std::shared_ptr<Waiter>& w) {
        if (w->target != target)
            return false;
        done.append(w);
        return true;
    });
    for (const std::shared_ptr<Waiter>& w : done)
        if (w->done && w->context)
            std::exchange(w->done, {})(failed);
}
