#pragma once

#include <QObject>
#include <QPoint>

#include <optional>

// Watches the pointer and drags across the whole desktop, in other applications too (never the keyboard).
class GlobalInputMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~GlobalInputMonitor() override = default;

    // Starts watching; false when the desktop offers no way to watch (the reason is logged once).
    virtual bool start() = 0;
    virtual void stop() = 0;
    // Global pointer position in Qt's logical screen coordinates (y down, device pixels divided by the ratio of the
    // screen that holds the pointer), as of the last event. The signals carry the same coordinates.
    virtual QPoint pointerPosition() const = 0;
    // The left button and the Control key as they were at the last event.
    virtual bool leftButtonHeld() const = 0;
    virtual bool controlHeld() const = 0;
    // The keyboard modifiers held when a mouse button last went up, as the window system saw them at that moment: what
    // a drop, which comes after the button went up, was made with. Events the desktop sent before now count. None
    // while not watching, before the first release and while a button is held again.
    virtual std::optional<Qt::KeyboardModifiers> modifiersAtButtonRelease() = 0;
    // Counts the drags started anywhere on the desktop (a new drag selection owner each time).
    virtual int dragChangeCount() const = 0;
    // Asks whether the drag of `changeCount` offers file URLs. The answer comes later through
    // dragOffersFileUrlsAnswered(); a drag source that does not answer in time counts as offering none. The answer
    // is kept per change count, so asking again for the same count does not ask the drag source again.
    virtual void requestDragOffersFileUrls(int changeCount) = 0;

Q_SIGNALS:
    // The left button moved while held, after a press outside this program's windows.
    void leftMouseDragged(const QPoint& globalPosition);
    // The left button went up after a press outside this program's windows.
    void leftMouseUp(const QPoint& globalPosition);
    void leftMouseDown(const QPoint& globalPosition);
    void dragOffersFileUrlsAnswered(int changeCount, bool offersFileUrls);
};
