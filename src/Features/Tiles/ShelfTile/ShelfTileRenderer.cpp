#include "Features/Tiles/ShelfTile/ShelfTileRenderer.h"

#include "Features/Tiles/ShelfTile/ShelfDragOut.h"
#include "Features/Tiles/ShelfTile/ShelfTileService.h"
#include "Features/Tiles/ShelfTile/ShelfTileView.h"
#include "Features/Tiles/TileRecordLookup.h"
#include "Features/Tiles/TileTemplateView.h"
#include "Views/Menus/TileContextMenu.h"

QWidget* ShelfTileRenderer::render(const Tile& tile, AppState* appState, ViewContext context, QWidget* parent)
{
    const ShelfTilePtr record = modelRecordForTile(appState, &DataModel::stashTiles, tile.id);
    if (!record)
        return nullptr;
    const TileTemplateView::Environment options; // takes drops; no menu on hover, no tap
    auto* content =
        new ShelfTileView(tile, record, tileFrameStateOf(appState), new ShelfDragOut(record, appState, m_launcher));
    return new TileTemplateView(tile, tileFrameStateOf(appState), context,
                                std::make_shared<ShelfTileService>(record, appState), options, content, parent);
}

bool ShelfTileRenderer::fillMenu(QMenu* menu, const Tile& tile, AppState* appState)
{
    const ShelfTilePtr record = modelRecordForTile(appState, &DataModel::stashTiles, tile.id);
    if (!record)
        return false;
    TileContextMenu::fill(menu, appState, tile, [menu, appState, id = record->id()] {
        menu->addAction(TileMenuEntries::clearShelf(appState, id, menu));
    });
    return true;
}
