#include "Features/Tiles/ShelfTile/ShelfTileRenderer.h"

#include "Features/Tiles/ShelfTile/ShelfTileService.h"
#include "Features/Tiles/ShelfTile/ShelfTileView.h"
#include "Features/Tiles/TileTemplateView.h"
#include "Model/AppState.h"

QWidget* ShelfTileRenderer::render(const Tile& tile, AppState* appState, ViewContext context, QWidget* parent)
{
    DataModel* model = appState ? appState->dataModel() : nullptr;
    if (!model)
        return nullptr;
    const ShelfTilePtr record = recordForTile(model->stashTiles(), tile.id);
    if (!record)
        return nullptr;
    TileFrameOptions options;
    options.allowDrop = true;
    options.allowHoverExpand = [] { return false; };
    options.allowTap = false;
    auto* content = new ShelfTileView(tile, record, appState, m_launcher);
    return new TileTemplateView(tile, appState, context, std::make_shared<ShelfTileService>(record, appState),
                                options, content, parent);
}
