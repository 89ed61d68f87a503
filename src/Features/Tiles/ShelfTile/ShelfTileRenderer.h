#pragma once

#include "Features/Tiles/TileRenderer.h"

#include <QUuid>

class DragLauncher;
class QAction;
class QObject;

// Draws a shelf tile (a stash tile): the common frame taking drops (no taps, no subfolder menu) over the shelf's
// pile, whose files drag out through `launcher`. The menu's own entry is "Clear shelf".
class ShelfTileRenderer final : public TileRenderer {
public:
    explicit ShelfTileRenderer(DragLauncher* launcher) : m_launcher(launcher) {}
    QWidget* render(const Tile& tile, AppState* appState, ViewContext context, QWidget* parent) override;
    bool fillMenu(QMenu* menu, const Tile& tile, AppState* appState) override;
    TileServicePtr service(const Tile& tile, AppState* appState) override;

private:
    DragLauncher* m_launcher;
};

namespace TileMenuEntries {
// "Clear shelf": empties the shelf whose record id (not its tile's) is `shelfRecordId` in the set on screen, as
// clearShelf() does; nothing is saved.
QAction* clearShelf(AppState* state, const QUuid& shelfRecordId, QObject* parent);
} // namespace TileMenuEntries
