/*
 * Follows the X server's clock through the native events and answers some requests for the drag
 * selection in Qt's place. Each event from the server may first move the newest known time
 * forward. A selection request is then judged by its stamp and, if that is not sound, by whether
 * the drag carries the wanted type. Returning true from the filter is what keeps a request from
 * Qt, so it happens only after an answer, be it the data or a refusal, has been sent.
 */
#include "Platform/Linux/X11/XdndRequestGuard.h"

#include <QCoreApplication>
#include <QMimeData>

#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

namespace {

// A minute: a request stamped later than this after the newest event cannot come from any event.
constexpr qint32 clockSlackMs = 60 * 1000;

// Where the input extension's events carry their time.
constexpr std::size_t xinputTimeOffset = 12;

} // namespace

bool stampedAfterServerClock(quint32 requestTime, quint32 newestServerTime)
{
    if (requestTime == XCB_CURRENT_TIME || newestServerTime == 0)
        return false;
    // The unsigned difference read as signed survives the wrap: a request at 0x00000100 after a
    // newest time of 0xFFFFFF00 is 512 ms ahead, within the slack. An older stamp gives a negative
    // number.
    return static_cast<qint32>(requestTime - newestServerTime) > clockSlackMs;
}

std::optional<QByteArray> dragDataForTarget(const QMimeData* data, const QString& target)
{
    // Asking hasFormat() first keeps a type with empty data (an empty array) apart from a type not
    // offered (no value).
    if (!data || target.isEmpty() || !data->hasFormat(target))
        return std::nullopt;
    return data->data(target);
}

bool guardAnswersRequest(quint32 requestTime, quint32 newestServerTime, bool dragCarriesType)
{
    // This holds even for a type the drag lacks: Qt must not see the stamp, and answer() then
    // sends a refusal.
    if (stampedAfterServerClock(requestTime, newestServerTime))
        return true;
    return requestTime == XCB_CURRENT_TIME && dragCarriesType;
}

std::unique_ptr<XdndRequestGuard> XdndRequestGuard::install(DataSource data)
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection)
        return nullptr;
    std::unique_ptr<XdndRequestGuard> guard(new XdndRequestGuard(connection, std::move(data)));
    // The application keeps a plain pointer; the filter's base class takes itself out when
    // destroyed, so the guard works as long as the caller holds the result.
    QCoreApplication::instance()->installNativeEventFilter(guard.get());
    return guard;
}

XdndRequestGuard::XdndRequestGuard(xcb_connection_t* connection, DataSource data)
    : m_connection(connection), m_data(std::move(data)), m_atomNames(connection)
{
    static const char selectionName[] = "XdndSelection";
    // Both requests go out before either reply is awaited, which saves a round trip. The "- 1"
    // leaves out the terminating zero.
    const xcb_intern_atom_cookie_t atomCookie =
        xcb_intern_atom(m_connection, 0, sizeof selectionName - 1, selectionName);
    static const char xinputName[] = "XInputExtension";
    const xcb_query_extension_cookie_t extensionCookie =
        xcb_query_extension(m_connection, sizeof xinputName - 1, xinputName);
    if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, atomCookie, nullptr)) {
        m_xdndSelection = reply->atom;
        std::free(reply);
    }
    if (xcb_query_extension_reply_t* reply = xcb_query_extension_reply(m_connection, extensionCookie, nullptr)) {
        // Without the extension the opcode stays 0, and the filter then skips its events.
        if (reply->present)
            m_xinputOpcode = reply->major_opcode;
        std::free(reply);
    }
}

bool XdndRequestGuard::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks an event sent by a client; the lower seven bits are the type.
    const quint8 type = event->response_type & 0x7f;
    // Events another client sent carry whatever time it wrote; only the server's own count.
    const bool fromServer = !(event->response_type & 0x80);
    if (fromServer) {
        // The core input events in this range have their time at the same place, so one cast
        // serves them all.
        if (type >= XCB_KEY_PRESS && type <= XCB_LEAVE_NOTIFY)
            noteServerTime(reinterpret_cast<xcb_key_press_event_t*>(event)->time);
        else if (type == XCB_PROPERTY_NOTIFY)
            noteServerTime(reinterpret_cast<xcb_property_notify_event_t*>(event)->time);
        else if (type == XCB_GE_GENERIC && m_xinputOpcode
                 && reinterpret_cast<xcb_ge_generic_event_t*>(event)->extension == m_xinputOpcode) {
            quint32 time = 0;
            std::memcpy(&time, reinterpret_cast<const char*>(event) + xinputTimeOffset, sizeof time);
            noteServerTime(time);
        }
    }
    if (type != XCB_SELECTION_REQUEST || !m_xdndSelection)
        return false;
    const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
    if (request->selection != m_xdndSelection)
        return false;
    // Requests with sound stamps are Qt's whatever they ask for: only the others cost a look at the drag's data.
    if (request->time != XCB_CURRENT_TIME && !stampedAfterServerClock(request->time, m_newestServerTime))
        return false;
    // Only stamps of "now" or beyond the clock get here. A missing source or no data gives no
    // bytes.
    const std::optional<QByteArray> bytes =
        dragDataForTarget(m_data ? m_data() : nullptr, m_atomNames(request->target));
    // False here means a "now" request for a type the drag does not carry as it stands, which Qt
    // may still convert.
    if (!guardAnswersRequest(request->time, m_newestServerTime, bytes.has_value()))
        return false;
    answer(*request, bytes);
    return true;
}

void XdndRequestGuard::noteServerTime(quint32 time)
{
    if (time == XCB_CURRENT_TIME)
        return;
    // Time only moves forward, across the wrap too: from 0xFFFFFFF0 to 0x00000010 is a step of 32
    // ms, while a late, older event gives a negative difference and is dropped. The first time
    // seen is taken as it is.
    if (m_newestServerTime == 0 || static_cast<qint32>(time - m_newestServerTime) > 0)
        m_newestServerTime = time;
}

void XdndRequestGuard::answer(const xcb_selection_request_event_t& request, const std::optional<QByteArray>& bytes)
{
    // Obsolete clients name no property: the answer then goes into the one named by the type.
    const xcb_atom_t property = request.property != XCB_NONE ? request.property : request.target;
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    // No property means refusal; this stands unless the data is written below.
    notify.property = XCB_NONE;

    // One request carries it all, or the type is refused (drag data is a few file names).
    const quint64 room = quint64(xcb_get_maximum_request_length(m_connection)) * 4 - 32;
    // The limit comes in units of four bytes, and 32 bytes are kept for the request's header and
    // padding: 65535 units leave 262108 bytes for data.
    if (bytes && quint64(bytes->size()) <= room) {
        // The data has to be in place before the notify is sent, since the requestor reads the
        // property once told.
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                            quint32(bytes->size()), bytes->constData());
        notify.property = property;
    }
    // The server reads 32 bytes of every sent event.
    char wire[32] = {};
    std::memcpy(wire, &notify, sizeof notify);
    xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, wire);
    // xcb buffers its output: without the flush the answer could wait here while the target waits
    // for it.
    xcb_flush(m_connection);
}
