#include "Features/Tiles/ScriptTile/ScriptTileRenderer.h"

#include "Features/Tiles/ScriptTile/ScriptTileService.h"
#include "Features/Tiles/ScriptTile/ScriptTileView.h"
#include "Features/Tiles/TileTemplateView.h"
#include "Model/AppState.h"

QWidget* ScriptTileRenderer::render(const Tile& tile, AppState* appState, ViewContext context, QWidget* parent)
{
    DataModel* model = appState ? appState->dataModel() : nullptr;
    if (!model)
        return nullptr;
    const ScriptTilePtr record = recordForTile(model->scriptTiles(), tile.id);
    if (!record)
        return nullptr;
    TileFrameOptions options;
    options.allowDrop = true;
    options.allowHoverExpand = [] { return false; };
    options.allowTap = false;
    auto* content = new ScriptTileView(tile, record);
    auto* frame = new TileTemplateView(tile, appState, context, std::make_shared<ScriptTileService>(record), options,
                                       content, parent);
    return frame;
}
