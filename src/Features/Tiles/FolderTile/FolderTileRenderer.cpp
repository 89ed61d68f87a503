/*
 * Connects folder tiles to their view, service and context menu. The three overrides look the
 * record up by tile id when called and give up with null or false if it is gone. Showing the
 * folder goes through a menu action to revealFolderInFileManager(), which asks the sandbox for
 * access first.
 */
#include "Features/Tiles/FolderTile/FolderTileRenderer.h"

#include "Features/Tiles/FolderTile/FolderTileService.h"
#include "Features/Tiles/FolderTile/FolderTileView.h"
#include "Features/Tiles/TileRecordLookup.h"
#include "Features/Tiles/TileTemplateView.h"
#include "Model/Settings.h"
#include "Platform/PlatformServices.h"
#include "Services/Sandbox.h"
#include "Views/Menus/TileContextMenu.h"

#include <QAction>

QWidget* FolderTileRenderer::render(const Tile& tile, AppState* appState, ViewContext context, QWidget* parent)
{
    const FolderTilePtr record = modelRecordForTile(appState, &DataModel::folderTiles, tile.id);
    if (!record)
        return nullptr;
    TileTemplateView::Options options;
    options.allowDrop = true;
    options.allowTap = true;
    TileTemplateView::Environment env;
    env.allowHoverExpand = [] { return Settings::showSubdirectories.read(); };
    auto* content = new FolderTileView(tile, record, nullptr);
    // The frame gets its own service over the same record that the content shows, so a transfer
    // started by a drop toggles the flash flags of that record.
    auto* frame =
        new TileTemplateView(tile, tileFrameStateOf(appState), context,
                             std::make_shared<FolderTileService>(record, appState), options, env, content, parent);
    frame->setObjectName(QStringLiteral("FolderTile"));
    return frame;
}

TileServicePtr FolderTileRenderer::service(const Tile& tile, AppState* appState)
{
    const FolderTilePtr record = modelRecordForTile(appState, &DataModel::folderTiles, tile.id);
    return record ? std::make_shared<FolderTileService>(record, appState) : nullptr;
}

bool FolderTileRenderer::fillMenu(QMenu* menu, const Tile& tile, AppState* appState)
{
    const FolderTilePtr record = modelRecordForTile(appState, &DataModel::folderTiles, tile.id);
    if (!record)
        return false;
    // The URL is copied when the menu is filled, so the entry does not depend on the record later.
    // With no record the menu is left untouched.
    TileContextMenu::fill(menu, appState, tile, [menu, folder = record->url()] {
        menu->addAction(TileMenuEntries::showInFileManager(folder, menu));
    });
    return true;
}

QAction* TileMenuEntries::showInFileManager(const QUrl& folder, QObject* parent)
{
    auto* action = new QAction(QObject::tr("Show in File Manager"), parent);
    action->setObjectName(QStringLiteral("TileShowFinderMenuEntry"));
    // The lambda outlives this call, hence the copy of the folder; with the action as context, the
    // connection ends when the action is destroyed.
    QObject::connect(action, &QAction::triggered, action, [folder] { revealFolderInFileManager(folder); });
    return action;
}

void revealFolderInFileManager(const QUrl& folder)
{
    // The folder is captured by reference, so this relies on access() running the callback before
    // it returns, as dropInto() in the service also does.
    Sandbox::shared().access(folder, [&folder](const SandboxAccessResult&) {
        // Shown whether or not access could be had: the file manager reads the folder itself.
        if (const auto& fileManager = platform().fileManager)
            fileManager->showFolder(folder);
    });
}
