#pragma once

#include "Features/Tiles/TileStandardView.h"
#include "Model/FolderTile.h"

class FlashBackground;

// A folder tile's content: the folder's icon and name over two flash backgrounds, green after a transfer into the
// folder ended well and red after one that did not. Each toggle of the record's flag flashes once.
class FolderTileView final : public TileStandardView {
    Q_OBJECT
public:
    FolderTileView(const Tile& tile, FolderTilePtr folderTile, QWidget* parent = nullptr);

    FlashBackground* successFlash() const { return m_success; }
    FlashBackground* failFlash() const { return m_fail; }

protected:
    void paintUnder(QPainter& p, const QRect& bounds) override;

private:
    FolderTilePtr m_folderTile;
    FlashBackground* m_success;
    FlashBackground* m_fail;
};
