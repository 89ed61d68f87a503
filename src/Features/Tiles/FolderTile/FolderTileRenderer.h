#pragma once

#include "Features/Tiles/TileRenderer.h"

#include <QUrl>

class QAction;
class QObject;

// Draws folder tiles: the tile's record from the current set, in the common frame, with a FolderTileService.
// Hovering a drag opens the subfolder menu while the "showSubdirectories" setting is on, read at every drag. The
// menu's own entry is "Show in File Manager".
class FolderTileRenderer final : public TileRenderer {
public:
    QWidget* render(const Tile& tile, AppState* appState, ViewContext context, QWidget* parent) override;
    bool fillMenu(QMenu* menu, const Tile& tile, AppState* appState) override;
    TileServicePtr service(const Tile& tile, AppState* appState) override;
};

namespace TileMenuEntries {
// "Show in File Manager": shows the folder's contents in the desktop's file manager, holding the folder's access
// while it asks.
QAction* showInFileManager(const QUrl& folder, QObject* parent);
} // namespace TileMenuEntries

// Shows `folder` in the file manager inside its bookmark's access (the request is made also when no bookmark
// resolves).
void revealFolderInFileManager(const QUrl& folder);
