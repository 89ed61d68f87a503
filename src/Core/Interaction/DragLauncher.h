#pragma once

#include <QMimeData>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>

// One drag to start from inside this program.
struct DragRequest {
    QPointer<QObject> source;        // the object the drag starts from (a widget in the real launcher)
    std::unique_ptr<QMimeData> mime; // what the drag carries
    QPixmap pixmap;                  // the image that follows the pointer; may be null
    QPoint hotSpot;                  // the pointer's place in the image
    Qt::DropActions supportedActions = Qt::CopyAction;
    Qt::DropAction defaultAction = Qt::IgnoreAction;
};

// Starts drags. The real launcher runs the window system's drag, which only returns when the drag is over; tests use
// a fake that records the request and lets them finish it. `finished` is called exactly once, with the action the
// target answered (IgnoreAction when the drag was cancelled or refused).
class DragLauncher {
public:
    virtual ~DragLauncher() = default;
    virtual void start(DragRequest request, std::function<void(Qt::DropAction)> finished) = 0;
    // Whether a drag this launcher started is still running.
    virtual bool isDragging() const = 0;
    // The data of the running drag, or null. Drop targets compare it with the data they are given to know a drag of
    // their own process from another program's.
    virtual const QMimeData* runningDragData() const = 0;
};
