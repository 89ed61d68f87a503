#include "Features/Tiles/FolderTile/FolderTileView.h"

#include "Features/Tiles/FlashBackgroundView.h"
#include "Features/Tiles/TileStandardView.h"
#include "Model/LocalPath.h"
#include "Views/Shared/FileIcons.h"

FolderTileView::FolderTileView(const Tile& tile, FolderTilePtr folderTile, QWidget* parent)
    : QWidget(parent), m_folderTile(std::move(folderTile)), m_success(new FlashSuccessBackgroundView(this)),
      m_fail(new FlashFailBackgroundView(this)),
      // The theme's folder icon, or without one the program's own, so a tile never shows an empty face.
      m_standard(
          new TileStandardView(tile, workspaceIcon(localPath(m_folderTile->url())), m_folderTile->displayName(), this))
{
    setObjectName(QStringLiteral("FolderTileView"));
    m_success->setObjectName(QStringLiteral("FolderTileFlashSuccess"));
    m_fail->setObjectName(QStringLiteral("FolderTileFlashFail"));
    connect(m_folderTile.data(), &FolderTile::flashSuccessChanged, m_success, [this] { m_success->flash(); });
    connect(m_folderTile.data(), &FolderTile::flashFailChanged, m_fail, [this] { m_fail->flash(); });
}

void FolderTileView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (QWidget* layer :
         {static_cast<QWidget*>(m_success), static_cast<QWidget*>(m_fail), static_cast<QWidget*>(m_standard)})
        layer->setGeometry(rect());
}
