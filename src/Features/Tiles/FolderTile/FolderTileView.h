#pragma once

#include "Model/FolderTile.h"
#include "Model/Tile.h"

#include <QWidget>

class FlashFailBackgroundView;
class FlashSuccessBackgroundView;
class TileStandardView;

// A folder tile's content: the folder's icon and name over two flash layers, green after a transfer into the folder
// ended well and red after one that did not. Each toggle of the record's flag flashes once.
class FolderTileView final : public QWidget {
    Q_OBJECT
public:
    FolderTileView(const Tile& tile, FolderTilePtr folderTile, QWidget* parent = nullptr);

    FlashSuccessBackgroundView* successLayer() const { return m_success; }
    FlashFailBackgroundView* failLayer() const { return m_fail; }
    TileStandardView* standardView() const { return m_standard; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    FolderTilePtr m_folderTile;
    FlashSuccessBackgroundView* m_success;
    FlashFailBackgroundView* m_fail;
    TileStandardView* m_standard;
};
