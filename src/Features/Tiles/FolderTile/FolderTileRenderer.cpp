#include "Features/Tiles/FolderTile/FolderTileRenderer.h"

#include "Features/Tiles/FolderTile/FolderTileService.h"
#include "Features/Tiles/FolderTile/FolderTileView.h"
#include "Features/Tiles/TileRecordLookup.h"
#include "Features/Tiles/TileRendererRegistry.h"
#include "Features/Tiles/TileTemplateView.h"
#include "Model/Settings.h"
#include "Views/Menus/TileContextMenu.h"

QWidget* FolderTileRenderer::render(const Tile& tile, AppState* appState, ViewContext context, QWidget* parent)
{
    const FolderTilePtr record = modelRecordForTile(appState, &DataModel::folderTiles, tile.id);
    if (!record)
        return nullptr;
    TileTemplateView::Environment options;
    options.allowDrop = true;
    options.allowHoverExpand = [] { return Settings::showSubdirectories.read(); };
    options.allowTap = true;
    auto* content = new FolderTileView(tile, record, nullptr);
    auto* frame = new TileTemplateView(tile, tileFrameStateOf(appState), context,
                                       std::make_shared<FolderTileService>(record, appState), options, content, parent);
    frame->setObjectName(QStringLiteral("FolderTile"));
    return frame;
}

bool FolderTileRenderer::fillMenu(QMenu* menu, const Tile& tile, AppState* appState)
{
    const FolderTilePtr record = modelRecordForTile(appState, &DataModel::folderTiles, tile.id);
    if (!record)
        return false;
    TileContextMenu::fill(menu, appState, tile, [menu, folder = record->url()] {
        menu->addAction(TileMenuEntries::showInFileManager(folder, menu));
    });
    return true;
}

void registerFolderTileRenderer(TileRendererRegistry& registry)
{
    registry.registerRenderer(TileType::folder, std::make_shared<FolderTileRenderer>());
}
