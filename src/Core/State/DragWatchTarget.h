#pragma once

class ActionPanelState;

// What the drag watcher reads and writes of the application state (AppState implements it, under the same names).
// GUI thread only.
class DragWatchTarget {
public:
    virtual ~DragWatchTarget() = default;

    // The last drag change count looked at, and whether a drag that carries files is under way.
    virtual int changeCount() const = 0;
    virtual void setChangeCount(int count) = 0;
    virtual bool dragging() const = 0;
    virtual void setDragging(bool on) = 0;
    virtual ActionPanelState* actionPanelState() const = 0;
    virtual void hideControlPanel() = 0;
};
