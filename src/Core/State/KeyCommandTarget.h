#pragma once

#include "Model/FocusDirection.h"

#include <QUuid>

#include <optional>

class ControlPanelState;
class DataModel;
class TransferJobs;

// What the control panel's keys drive: the application state, seen through the operations the keys use
// (AppState implements it, under the same names; see AppState.h for what each does). GUI thread only.
class KeyCommandTarget {
public:
    virtual ~KeyCommandTarget() = default;

    virtual bool controlPanelIsKey() const = 0;
    virtual ControlPanelState* controlPanelState() const = 0;
    virtual void enterLayoutMode() = 0;
    virtual void leaveLayoutMode() = 0;
    virtual void hideControlPanel() = 0;

    virtual void loadSet(int set) = 0;
    virtual void previousSet() = 0;
    virtual void nextSet() = 0;
    virtual void moveFocus(FocusDirection direction) = 0;

    // The tile set on screen (may be null) and the Tile::id of the focused tile: where a paste goes.
    virtual DataModel* dataModel() const = 0;
    virtual std::optional<QUuid> focusedTileId() const = 0;
    // Where a paste into a folder tile starts its job.
    virtual TransferJobs* transferJobs() const = 0;
};
