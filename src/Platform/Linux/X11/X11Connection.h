#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct _XDisplay;
union _XEvent;
class QSocketNotifier;

// A connection of our own to the X server, beside Qt's, for watching the desktop: its events are read on the GUI
// thread through a socket notifier and handed to the handlers of the layers that share it. Errors of its requests
// never end the program: they are recorded (see errorsSince()) and otherwise dropped.
class X11Connection : public QObject {
    Q_OBJECT
public:
    using EventHandler = std::function<void(_XEvent& event)>;

    // Opens the connection to $DISPLAY; null with the reason in `problem` when there is no X server to talk to.
    static std::shared_ptr<X11Connection> open(QString* problem);
    ~X11Connection() override;

    _XDisplay* display() const { return m_display; }
    unsigned long rootWindow() const { return m_root; }
    // An unmapped window of our own, for selection conversions.
    unsigned long helperWindow() const { return m_helper; }
    unsigned long atom(const char* name) const;
    // The atoms of all `names`, in their order, asked in one request (one round trip instead of one each).
    std::vector<unsigned long> atoms(const QList<QByteArray>& names) const;

    // Calls `handler` for every event read on this connection while `owner` lives (generic events with their
    // data fetched).
    void addEventHandler(QObject* owner, EventHandler handler);

    // The serial of the next request, and the error codes of requests from `serial` on (after a sync).
    unsigned long nextRequestSerial() const;
    QList<int> errorsSince(unsigned long serial);

    // Sends what is buffered and reads what is queued (requests that wait for a reply may queue events that the
    // socket no longer announces).
    void flush();
    // Hands over, before it returns, every event the server sent before now (one round trip).
    void catchUp();

private:
    explicit X11Connection(_XDisplay* display);
    void dispatchPending();

    struct Handler {
        QPointer<QObject> owner;
        EventHandler handler;
    };

    _XDisplay* m_display = nullptr;
    unsigned long m_root = 0;
    unsigned long m_helper = 0;
    QSocketNotifier* m_notifier = nullptr;
    QList<Handler> m_handlers;
    bool m_dispatchQueued = false;
};
