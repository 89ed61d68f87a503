/*
 * Builds the widget, the service and the context menu of a shelf tile, each from the shelf record
 * found by the tile's id, or nothing when there is no such record. The widget's content gets a
 * drag-out object working on the same record as the frame's drop service, so files dropped in and
 * dragged out meet there.
 */
#include "Features/Tiles/ShelfTile/ShelfTileRenderer.h"

#include "Features/Tiles/ShelfTile/ShelfDragOut.h"
#include "Features/Tiles/ShelfTile/ShelfTileService.h"
#include "Features/Tiles/ShelfTile/ShelfTileView.h"
#include "Features/Tiles/TileRecordLookup.h"
#include "Features/Tiles/TileTemplateView.h"
#include "Views/Menus/TileContextMenu.h"
#include "Views/Shared/Symbols.h"

#include <QAction>
#include <QPointer>

QWidget* ShelfTileRenderer::render(const Tile& tile, AppState* appState, ViewContext context, QWidget* parent)
{
    const ShelfTilePtr record = modelRecordForTile(appState, &DataModel::stashTiles, tile.id);
    if (!record)
        return nullptr;
    const TileTemplateView::Options options; // takes drops; no tap
    const TileTemplateView::Environment env; // no menu on hover
    auto* content =
        new ShelfTileView(tile, record, tileFrameStateOf(appState), new ShelfDragOut(record, appState, m_launcher));
    return new TileTemplateView(tile, tileFrameStateOf(appState), context,
                                std::make_shared<ShelfTileService>(record, appState), options, env, content, parent);
}

TileServicePtr ShelfTileRenderer::service(const Tile& tile, AppState* appState)
{
    const ShelfTilePtr record = modelRecordForTile(appState, &DataModel::stashTiles, tile.id);
    return record ? std::make_shared<ShelfTileService>(record, appState) : nullptr;
}

bool ShelfTileRenderer::fillMenu(QMenu* menu, const Tile& tile, AppState* appState)
{
    const ShelfTilePtr record = modelRecordForTile(appState, &DataModel::stashTiles, tile.id);
    if (!record)
        return false;
    // The entry is added from a callback given to the common fill. It belongs to the menu and
    // carries the record's id, not the tile's, since clearShelf() searches by record.
    TileContextMenu::fill(menu, appState, tile, [menu, appState, id = record->id()] {
        menu->addAction(TileMenuEntries::clearShelf(appState, id, menu));
    });
    return true;
}

QAction* TileMenuEntries::clearShelf(AppState* state, const QUuid& shelfRecordId, QObject* parent)
{
    auto* action = new QAction(Symbols::icon(QStringLiteral("delete.left")), QObject::tr("Clear shelf"), parent);
    action->setObjectName(QStringLiteral("TileRemoveAllStashedFilesMenuEntry"));
    // The app state is guarded because it may be gone when the entry is chosen; a null model then
    // makes the call do nothing. The leading :: picks the free function over this one of the same
    // name, and with no files to keep it empties the shelf completely.
    QObject::connect(action, &QAction::triggered, action, [guarded = QPointer<AppState>(state), shelfRecordId] {
        ::clearShelf(guarded ? guarded->dataModel() : nullptr, shelfRecordId);
    });
    return action;
}
