#pragma once

#include "Features/Tiles/TileRenderer.h"
#include "Model/Tile.h"

#include <map>
#include <memory>

// One renderer per tile kind. Filled once at launch by registerTileRenderers() and handed to the grids; read on the
// GUI thread only.
class TileRendererRegistry {
public:
    // Stores the renderer of a kind, replacing the one stored before.
    void registerRenderer(TileType type, std::shared_ptr<TileRenderer> renderer);
    // The kind's renderer, or null.
    TileRenderer* renderer(TileType type) const;
    int count() const { return static_cast<int>(m_renderers.size()); }

private:
    std::map<TileType, std::shared_ptr<TileRenderer>> m_renderers;
};

class DragLauncher;

// Registers the renderer of every tile kind that draws: script, folder, stash (a shelf). A kind without a renderer
// draws an empty tile that still holds its cells. Shelves drag their files out through `dragLauncher`.
void registerTileRenderers(TileRendererRegistry& registry, DragLauncher* dragLauncher = nullptr);
