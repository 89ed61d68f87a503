/*
 * Maps each tile kind to the renderer that builds its widget, menu and service, and routes menu
 * requests and pastes to it. Both look the renderer up by the tile's type and do nothing for a
 * kind without one. Registration comes first at launch; deliverPastesThrough() then ties the
 * application state to the registry.
 */
#include "Features/Tiles/TileRendererRegistry.h"

#include "Features/Tiles/FolderTile/FolderTileRenderer.h"
#include "Features/Tiles/ScriptTile/ScriptTileRenderer.h"
#include "Features/Tiles/ShelfTile/ShelfTileRenderer.h"
#include "Root/AppState.h"

#include <QMenu>

void TileRendererRegistry::registerRenderer(TileType type, std::shared_ptr<TileRenderer> renderer)
{
    // Registering null removes the kind, so the map holds no null renderers and count() stays
    // true.
    if (renderer)
        m_renderers[type] = std::move(renderer);
    else
        m_renderers.erase(type);
}

TileRenderer* TileRendererRegistry::renderer(TileType type) const
{
    const auto it = m_renderers.find(type);
    return it == m_renderers.end() ? nullptr : it->second.get();
}

std::unique_ptr<QMenu> TileRendererRegistry::menuForTile(const Tile& tile, AppState* appState, QWidget* parent) const
{
    TileRenderer* kind = renderer(tile.type);
    if (!kind)
        return nullptr;
    auto menu = std::make_unique<QMenu>(parent);
    menu->setObjectName(QStringLiteral("TileContextMenu"));
    // On a refusal the unique_ptr deletes the unfilled menu, so none is left behind as a child of
    // the parent.
    if (!kind->fillMenu(menu.get(), tile, appState))
        return nullptr;
    return menu;
}

void TileRendererRegistry::paste(const Tile& tile, AppState* appState, const QStringList& paths) const
{
    TileRenderer* kind = renderer(tile.type);
    if (const TileServicePtr service = kind ? kind->service(tile, appState) : nullptr)
        service->paste(paths);
}

void deliverPastesThrough(const TileRendererRegistry& registry, AppState& state)
{
    // The callback holds both by reference, so neither may be destroyed while it can still be
    // called.
    state.setTilePaste(
        [&registry, &state](const Tile& tile, const QStringList& paths) { registry.paste(tile, &state, paths); });
}

void registerTileRenderers(TileRendererRegistry& registry, DragLauncher* dragLauncher)
{
    // Each tile kind adds its renderer here, in the order script, folder, stash.
    registry.registerRenderer(TileType::script, std::make_shared<ScriptTileRenderer>());
    registry.registerRenderer(TileType::folder, std::make_shared<FolderTileRenderer>());
    registry.registerRenderer(TileType::stash, std::make_shared<ShelfTileRenderer>(dragLauncher));
}
