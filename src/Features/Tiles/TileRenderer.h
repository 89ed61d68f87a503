#pragma once

#include "Features/Tiles/TileService.h"
#include "Model/Tile.h"
#include "Model/ViewContext.h"

class AppState;
class QMenu;
class QWidget;

// What one tile kind shows: the whole tile (its frame, content and service) and its context menu, and the service on
// its own for a paste. A kind registers one in registerTileRenderers().
class TileRenderer {
public:
    virtual ~TileRenderer() = default;
    // The tile's widget, made a child of `parent`, or null when the data model holds no record of this kind for the
    // tile (the tile then keeps its cells and shows nothing).
    virtual QWidget* render(const Tile& tile, AppState* appState, ViewContext context, QWidget* parent) = 0;
    // Adds the kind's context menu for the tile to the empty menu (TileContextMenu::fill with the kind's own
    // entries); answers false and adds nothing when the data model holds no record of this kind for the tile. A kind
    // without a menu keeps this one, which adds nothing.
    virtual bool fillMenu(QMenu* /*menu*/, const Tile& /*tile*/, AppState* /*appState*/) { return false; }
    // The kind's service for the tile, as the tile's frame is given it (what a paste on the focused tile goes to), or
    // null when the data model holds no record of this kind for the tile. A kind without a service keeps this one.
    virtual TileServicePtr service(const Tile& /*tile*/, AppState* /*appState*/) { return nullptr; }
};
