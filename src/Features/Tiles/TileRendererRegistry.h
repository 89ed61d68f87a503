#pragma once

#include "Features/Tiles/TileRenderer.h"
#include "Model/Tile.h"

#include <QStringList>

#include <map>
#include <memory>

class AppState;
class QMenu;
class QWidget;

// One renderer per tile kind: its tile and its context menu. Filled once at launch by registerTileRenderers() and
// handed to the grids; read on the GUI thread only.
class TileRendererRegistry {
public:
    // Stores the renderer of a kind, replacing the one stored before.
    void registerRenderer(TileType type, std::shared_ptr<TileRenderer> renderer);
    // The kind's renderer, or null.
    TileRenderer* renderer(TileType type) const;
    int count() const { return static_cast<int>(m_renderers.size()); }
    // The context menu of `tile`'s kind, named "TileContextMenu", or null when the kind has no renderer or its
    // renderer fills none (no data model, no record of the kind for the tile).
    std::unique_ptr<QMenu> menuForTile(const Tile& tile, AppState* appState, QWidget* parent) const;
    // Hands files pasted on `tile` to its kind's service; nothing when the kind has no renderer or no service for
    // the tile (no data model, no record of the kind for the tile).
    void paste(const Tile& tile, AppState* appState, const QStringList& paths) const;

private:
    std::map<TileType, std::shared_ptr<TileRenderer>> m_renderers;
};

class DragLauncher;

// Registers the renderer of every tile kind that draws: script, folder, stash (a shelf). A kind without a renderer
// draws an empty tile that still holds its cells. Shelves drag their files out through `dragLauncher`.
void registerTileRenderers(TileRendererRegistry& registry, DragLauncher* dragLauncher = nullptr);

// Lets `state` hand the files pasted on its focused tile to the kinds of `registry`, which stays while the state
// takes pastes.
void deliverPastesThrough(const TileRendererRegistry& registry, AppState& state);
