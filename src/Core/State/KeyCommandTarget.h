#pragma once

#include "Model/DragOperation.h"
#include "Model/FocusDirection.h"
#include "Transfer/TransferTypes.h"

#include <QFuture>
#include <QList>
#include <QUrl>
#include <QUuid>

#include <optional>

class ControlPanelState;
class DataModel;
class TransferWorker;

// Where a new transfer job goes in AppState::transferWorkers(): a folder tile's drop puts it first, a paste last.
enum class TransferPlacement { front, append };

// A job just started by AppState::startTransfer(): the job, and its result once the run returns.
struct StartedTransfer {
    TransferWorker* worker = nullptr;
    QFuture<TransferWorkerResult> result;
};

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
    virtual StartedTransfer startTransfer(const QList<QUrl>& sources, const QUrl& destination,
                                          const QUuid& folderRecordId, DragOperation operation,
                                          TransferWorkerValidationType validation, TransferPlacement placement) = 0;
};
