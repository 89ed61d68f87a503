#pragma once

#include "Features/Tiles/TileRenderer.h"

// Draws a script tile: the common frame taking drops (no taps, no subfolder menu) over the script's icon and name.
// Its menu has no entry of its own.
class ScriptTileRenderer final : public TileRenderer {
public:
    QWidget* render(const Tile& tile, AppState* appState, ViewContext context, QWidget* parent) override;
    bool fillMenu(QMenu* menu, const Tile& tile, AppState* appState) override;
    TileServicePtr service(const Tile& tile, AppState* appState) override;
};
