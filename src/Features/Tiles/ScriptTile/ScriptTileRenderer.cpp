/*
 * Builds the widget, the service and the context menu of a script tile. Each entry point looks the
 * script record up in the model by the tile's id and gives back null or false when there is none,
 * so a tile without its record gets no widget, service or menu.
 */
#include "Features/Tiles/ScriptTile/ScriptTileRenderer.h"

#include "Features/Tiles/ScriptTile/ScriptTileService.h"
#include "Features/Tiles/ScriptTile/ScriptTileView.h"
#include "Features/Tiles/TileRecordLookup.h"
#include "Features/Tiles/TileTemplateView.h"
#include "Views/Menus/TileContextMenu.h"

QWidget* ScriptTileRenderer::render(const Tile& tile, AppState* appState, ViewContext context, QWidget* parent)
{
    const ScriptTilePtr record = modelRecordForTile(appState, &DataModel::scriptTiles, tile.id);
    if (!record)
        return nullptr;
    const TileTemplateView::Options options; // takes drops; no tap
    const TileTemplateView::Environment env; // no menu on hover
    auto* content = new ScriptTileView(tile, record);
    auto* frame = new TileTemplateView(tile, tileFrameStateOf(appState), context,
                                       std::make_shared<ScriptTileService>(record), options, env, content, parent);
    return frame;
}

// Makes a new service on every call, apart from the one render() gives its frame; both work on the
// same record.
TileServicePtr ScriptTileRenderer::service(const Tile& tile, AppState* appState)
{
    const ScriptTilePtr record = modelRecordForTile(appState, &DataModel::scriptTiles, tile.id);
    return record ? std::make_shared<ScriptTileService>(record) : nullptr;
}

bool ScriptTileRenderer::fillMenu(QMenu* menu, const Tile& tile, AppState* appState)
{
    // Checked before filling, so a false answer leaves the menu untouched.
    if (!modelRecordForTile(appState, &DataModel::scriptTiles, tile.id))
        return false;
    TileContextMenu::fill(menu, appState, tile);
    return true;
}
