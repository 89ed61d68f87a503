#pragma once

#include "Features/Tiles/TileRenderer.h"

class DragLauncher;

// Draws a shelf tile (a stash tile): the common frame taking drops (no taps, no subfolder menu) over the shelf's
// pile, whose files drag out through `launcher`.
class ShelfTileRenderer final : public TileRenderer {
public:
    explicit ShelfTileRenderer(DragLauncher* launcher) : m_launcher(launcher) {}
    QWidget* render(const Tile& tile, AppState* appState, ViewContext context, QWidget* parent) override;

private:
    DragLauncher* m_launcher;
};
