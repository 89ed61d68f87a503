/*
 * Draws a folder tile's icon and name, and turns flips of the record's two flags into flashes. A
 * flag change starts the matching flash, the flash's own change signal asks the widget to repaint,
 * and the repaint draws both flashes.
 */
#include "Features/Tiles/FolderTile/FolderTileView.h"

#include "Features/Tiles/FlashBackground.h"
#include "Platform/Paths/UrlText.h"
#include "Views/Shared/FileIcons.h"

// The base is built before the members, so folderTile is read for the icon and name before it is
// moved away.
FolderTileView::FolderTileView(const Tile& tile, FolderTilePtr folderTile, QWidget* parent)
    // The theme's folder icon, or without one the program's own, so a tile never shows an empty face.
    : TileStandardView(tile, workspaceIcon(localPath(folderTile->url())), folderTile->displayName(), parent),
      m_folderTile(std::move(folderTile)), m_success(FlashBackground::success(this)),
      m_fail(FlashBackground::fail(this))
{
    setObjectName(QStringLiteral("FolderTileView"));
    for (FlashBackground* flash : {m_success, m_fail})
        connect(flash, &FlashBackground::changed, this, qOverload<>(&QWidget::update));
    connect(m_folderTile.data(), &FolderTile::flashSuccessChanged, m_success, &FlashBackground::flash);
    connect(m_folderTile.data(), &FolderTile::flashFailChanged, m_fail, &FlashBackground::flash);
}

void FolderTileView::paintUnder(QPainter& p, const QRect& bounds)
{
    m_success->paint(p, bounds);
    m_fail->paint(p, bounds);
}
