#pragma once

#include "Core/Interaction/DropPayload.h"
#include "Model/DragOperation.h"

#include <QRect>
#include <QStringList>

#include <memory>

class QWidget;

// What a tile kind answers to the common tile frame, and what it does with a paste. The frame knows nothing else of
// a kind.
class TileService {
public:
    virtual ~TileService() = default;

    // The operation to offer while a drag is over the tile, asked on entry and at every update with Alt as it is
    // held now and with whether the drag's source allows a move.
    virtual DragOperation dragOperation(bool altHeld, bool moveAllowed) const = 0;
    // Performs a drop. Answers whether the files were handed over (to a transfer, a shelf, a script); the frame
    // accepts the drop only then and refuses it otherwise.
    virtual bool dropFiles(const DropPayload& payload) = 0;
    // The user clicked the tile.
    virtual void tap() = 0;
    // The hover delay passed while a drag stayed over the tile: `bounds` is the tile's drop area in the coordinates
    // of `window`, the window that shows the tile.
    virtual void showMenu(const QRect& bounds, QWidget* window) = 0;
    // Files pasted while the tile has the keyboard focus: the paths of existing local files, in clipboard order. A
    // kind that takes no pastes ignores them.
    virtual void paste(const QStringList& paths) = 0;
};

using TileServicePtr = std::shared_ptr<TileService>;
