#pragma once

#include <QObject>
#include <QPoint>

// Watches the pointer and drags across the whole desktop, in other applications too (never the keyboard).
class GlobalInputMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~GlobalInputMonitor() override = default;

    virtual bool start() = 0;
    virtual void stop() = 0;
    // Global pointer position in screen coordinates (y down).
    virtual QPoint pointerPosition() const = 0;
    virtual bool leftButtonHeld() const = 0;
    virtual bool controlHeld() const = 0;
    // Counts the drags started anywhere on the desktop (a new drag selection owner each time).
    virtual int dragChangeCount() const = 0;
    // Whether the drag in progress offers file URLs.
    virtual bool dragOffersFileUrls() = 0;

Q_SIGNALS:
    void leftMouseDragged(const QPoint& globalPosition);
    void leftMouseUp(const QPoint& globalPosition);
    void leftMouseDown(const QPoint& globalPosition);
};
