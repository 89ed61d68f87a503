#include "Features/Tiles/ScriptTile/ScriptTileView.h"

#include "Views/Shared/FileIcons.h"

namespace {
QString scriptPath(const ScriptTile& record)
{
    return record.path().isLocalFile() ? record.path().toLocalFile() : record.path().path();
}
} // namespace

ScriptTileView::ScriptTileView(const Tile& tile, ScriptTilePtr scriptTile, QWidget* parent)
    : TileStandardView(tile, workspaceIcon(scriptPath(*scriptTile)), scriptTile->path().fileName(), parent),
      m_scriptTile(std::move(scriptTile))
{
    setObjectName(QStringLiteral("ScriptTileView"));
}
