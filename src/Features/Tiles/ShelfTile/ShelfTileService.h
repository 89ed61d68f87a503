#pragma once

#include "Features/Tiles/TileService.h"
#include "Model/ShelfTile.h"

#include <QPointer>

class AppState;

// The service of a shelf tile: a drop or a paste parks the files on the shelf. No tap, no menu.
class ShelfTileService final : public TileService {
public:
    ShelfTileService(ShelfTilePtr shelfTile, AppState* appState);

    // Copy, whatever the keys and the setting: the shelf only keeps references, and a source told "move" may
    // delete its files once the drop is over.
    DragOperation dragOperation(bool altHeld, bool moveAllowed) const override;
    // Adds the dropped files the shelf does not hold yet, in drop order, and raises the duplicate warning when some
    // were there already. Answers whether the shelf now holds the dropped files (nothing to park, no data model or a
    // shelf that is no longer in it: false).
    bool dropFiles(const DropPayload& payload) override;
    void tap() override {}
    void showMenu(const QRect&, QWidget*) override {}
    // A paste adds the files one by one, each that the shelf does not hold yet; no duplicate warning.
    void paste(const QStringList& paths) override;

    const ShelfTilePtr& shelfTile() const { return m_shelfTile; }

private:
    ShelfTilePtr m_shelfTile;
    QPointer<AppState> m_appState;
};
