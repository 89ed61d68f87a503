#pragma once

#include "Features/Tiles/TileRenderer.h"

class TileRendererRegistry;

// Draws folder tiles: the tile's record from the current set, in the common frame, with a FolderTileService.
// Hovering a drag opens the subfolder menu while the "showSubdirectories" setting is on, read at every drag. The
// menu's own entry is "Show in File Manager".
class FolderTileRenderer final : public TileRenderer {
public:
    QWidget* render(const Tile& tile, AppState* appState, ViewContext context, QWidget* parent) override;
    bool fillMenu(QMenu* menu, const Tile& tile, AppState* appState) override;
};

// Puts a FolderTileRenderer under `folder` in the registry.
void registerFolderTileRenderer(TileRendererRegistry& registry);
