#pragma once

#include "Model/FocusDirection.h"
#include "Model/FolderTile.h"
#include "Model/ShelfTile.h"

#include <QList>
#include <QUrl>
#include <QUuid>

#include <optional>

class ControlPanelState;
class TransferJobs;

// What the control panel's keys drive: the application state, seen through the operations the keys use
// (AppState implements it, mostly with its own operations of the same names; see AppState.h for what each does).
// GUI thread only.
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

    // Where a paste goes: the Tile::id of the focused tile, the folder tiles and shelves of the tile set on screen
    // (none before a set is loaded), and putting files on one of those shelves (by its id as text).
    virtual std::optional<QUuid> focusedTileId() const = 0;
    virtual QList<FolderTilePtr> folderTilesOnScreen() const = 0;
    virtual QList<ShelfTilePtr> shelvesOnScreen() const = 0;
    virtual void addFilesToShelfOnScreen(const QString& shelfId, const QList<QUrl>& urls) = 0;
    // Where a paste into a folder tile starts its job.
    virtual TransferJobs* transferJobs() const = 0;
};
