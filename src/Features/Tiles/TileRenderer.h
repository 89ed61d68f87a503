#pragma once

#include "Model/Tile.h"
#include "Model/ViewContext.h"

class AppState;
class QWidget;

// Builds the whole tile of one kind: its frame, content and service.
class TileRenderer {
public:
    virtual ~TileRenderer() = default;
    // The tile's widget, made a child of `parent`, or null when the data model holds no record of this kind for the
    // tile (the tile then keeps its cells and shows nothing).
    virtual QWidget* render(const Tile& tile, AppState* appState, ViewContext context, QWidget* parent) = 0;
};
