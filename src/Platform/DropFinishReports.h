#pragma once

#include <QObject>

#include <functional>

// How the program that took a drop of this program's drag says it ended. On X11 the drag is over as soon as the
// target accepted the drop; whether the target then managed to take the data comes later, in its XdndFinished
// message, which the toolkit does not pass on.
class DropFinishReports {
public:
    virtual ~DropFinishReports() = default;
    // A drag of this program is about to start: what earlier drags heard no longer counts.
    virtual void dragStarting() = 0;
    // The drag that has just ended was dropped on a window of this program: another program it crossed on the way
    // took nothing, whatever it answered while the drag was over it.
    virtual void droppedInside() = 0;
    // Calls `done` once, later, for the drop that has just ended a drag of this program: true when its target
    // reports that the drop failed, or owes a report and sends none in time; false when it reports success or says
    // nothing that counts (a target that speaks an older protocol, a target inside this program). Nothing is called
    // once `context` is gone.
    virtual void awaitLastDrop(QObject* context, std::function<void(bool failed)> done) = 0;
};
