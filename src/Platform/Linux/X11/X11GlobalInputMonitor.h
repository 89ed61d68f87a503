#pragma once

#include "Platform/GlobalInput.h"

#include <QHash>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>

class X11Connection;
union _XEvent;

// The desktop's pointer and drags through the X server: raw pointer motion and left-button events of XInput2 on
// the root window (no grab, so every program keeps its input), the pointer and Control state read at each event,
// and the owner changes of the drag-and-drop selection "XdndSelection" counted as drags. Whether a drag offers
// files is read from the drag source's type list, or by converting the selection to TARGETS, asynchronously and
// with a time limit per request. Each request has a property of its own and carries the time its drag took the
// selection, so a reply is credited to the request it answers: a slow source's late answer never counts for a newer
// drag. Key events are never selected: of the keyboard only the modifier state is followed (XKB state notices), so that
// the modifiers held at a button release are known in the order of the desktop's events, whatever comes later. Pointer
// positions leave this layer in Qt's logical coordinates.
class X11GlobalInputMonitor : public GlobalInputMonitor {
    Q_OBJECT
public:
    static constexpr int targetsTimeoutMs = 1000;
    // TARGETS requests that may be under way at once; a further one ends the oldest as unanswered.
    static constexpr int targetsRequestSlots = 4;

    // Null with the reason in `problem` when the server lacks XInput 2 or XFixes. Without XKB the modifiers at a
    // release stay unknown.
    static std::shared_ptr<X11GlobalInputMonitor> create(std::shared_ptr<X11Connection> connection, QString* problem);
    ~X11GlobalInputMonitor() override;

    bool start() override;
    void stop() override;
    // While watching, the position of the last batch of motion; otherwise the server's answer now.
    QPoint pointerPosition() const override;
    bool leftButtonHeld() const override { return m_leftHeld; }
    bool controlHeld() const override { return m_control; }
    std::optional<Qt::KeyboardModifiers> modifiersAtButtonRelease() override;
    int dragChangeCount() const override { return m_changeCount; }
    void requestDragOffersFileUrls(int changeCount) override;

private:
    X11GlobalInputMonitor(std::shared_ptr<X11Connection> connection, int xiOpcode, int xfixesEventBase,
                          int xkbEventBase);
    struct PointerState {
        QPoint position;
        bool control = false;
        bool leftHeld = false;
    };
    std::optional<PointerState> readPointer() const;
    void handleEvent(_XEvent& event);
    void queryPointer();
    void flushMotion();
    // One TARGETS request: the property the answer goes into, and the drag it asks about while it is under way.
    struct TargetsRequest {
        unsigned long property = 0;
        int changeCount = -1;   // -1: no request under way
        unsigned long time = 0; // the time the request carries (0: "now", when the drag's own time is unknown)
        quint64 sequence = 0;   // when it was sent, for ending the oldest
        QTimer timeout;
    };
    TargetsRequest* requestFor(int changeCount);
    TargetsRequest* freeRequest();
    void answer(int changeCount, bool offersFileUrls);
    void targetsConverted(_XEvent& event);
    bool pressIsOurs() const;

    std::shared_ptr<X11Connection> m_connection;
    int m_xiOpcode;
    int m_xfixesEventBase;
    int m_xkbEventBase; // -1: no XKB
    unsigned long m_xdndSelection = 0;
    unsigned long m_targets = 0;
    unsigned long m_uriList = 0;
    unsigned long m_typeList = 0;
    bool m_running = false;
    QPoint m_pointer;
    bool m_leftHeld = false;
    bool m_control = false;
    // The keyboard's modifier state as of the last event read (X modifier bits), and as it was at the last button
    // release (none since a button went down again).
    unsigned int m_modifiers = 0;
    std::optional<Qt::KeyboardModifiers> m_modifiersAtRelease;
    bool m_pressOurs = false;
    bool m_motionQueued = false;
    int m_changeCount = 0;
    QHash<int, bool> m_answers;
    // The server time at which each recent drag's source took the selection.
    QHash<int, unsigned long> m_changeTimes;
    std::array<TargetsRequest, targetsRequestSlots> m_requests;
    quint64 m_requestSequence = 0;
};
