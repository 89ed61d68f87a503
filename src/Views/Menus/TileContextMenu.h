#pragma once

#include "Model/Tile.h"

#include <QMenu>
#include <QUrl>
#include <QUuid>

#include <functional>

class AppState;

// The entries of a tile's context menu. Each keeps copies of what it needs (the tile, an id, a folder's URL) and
// acts through the data model on screen when chosen; with no data model they do nothing.

// "Color": one entry per tint; choosing one saves the tile's new tint (the panel sizes stay as they are).
class TileColorMenu : public QMenu {
    Q_OBJECT
public:
    TileColorMenu(AppState* state, const Tile& tile, QWidget* parent = nullptr);
    static QString text(TileColor tint);
};

// "Size": the five tile sizes; choosing one saves the tile's new size and recomputes the panel sizes.
class TileSizeMenu : public QMenu {
    Q_OBJECT
public:
    TileSizeMenu(AppState* state, const Tile& tile, QWidget* parent = nullptr);
    struct Choice {
        const char* text;
        int width;
        int height;
    };
    static const QList<Choice>& choices();
};

namespace TileMenuEntries {
// "Remove": removes the tile with `id`.
QAction* remove(AppState* state, const QUuid& id, QObject* parent);
// "Remove All...": removes every tile of the set at once (no question asked).
QAction* removeAll(AppState* state, QObject* parent);
// "Clear shelf": empties the shelf whose record id (not its tile's) is `shelfRecordId`; nothing is saved.
QAction* clearShelf(AppState* state, const QUuid& shelfRecordId, QObject* parent);
// "Show in File Manager": shows the folder's contents in the desktop's file manager, holding the folder's access
// while it asks.
QAction* showInFileManager(const QUrl& folder, QObject* parent);
} // namespace TileMenuEntries

// Shows `folder` in the file manager inside its bookmark's access (the request is made also when no bookmark
// resolves).
void revealFolderInFileManager(const QUrl& folder);

// The whole context menu of a tile, built when it is about to show: in layout mode the Size menu comes first,
// otherwise the kind's own entries (`addKindEntries`, when given) and a divider; then Color, a divider, "Remove" and
// "Remove All...". Each kind fills its menu through this from its renderer (TileRenderer::fillMenu).
namespace TileContextMenu {
void fill(QMenu* menu, AppState* state, const Tile& tile, const std::function<void()>& addKindEntries = {});
} // namespace TileContextMenu
