/*
 * Shows a script's icon and file name over a failure flash. A flip of the record's flag starts the
 * flash, whose change signal repaints the widget and so draws it again.
 */
#include "Features/Tiles/ScriptTile/ScriptTileView.h"

#include "Features/Tiles/FlashBackground.h"
#include "Views/Shared/FileIcons.h"

namespace {
QString scriptPath(const ScriptTile& record)
{
    // A URL that is not local still gives its path part for the icon lookup.
    return record.path().isLocalFile() ? record.path().toLocalFile() : record.path().path();
}
} // namespace

ScriptTileView::ScriptTileView(const Tile& tile, ScriptTilePtr scriptTile, QWidget* parent)
    : TileStandardView(tile, workspaceIcon(scriptPath(*scriptTile)), scriptTile->path().fileName(), parent),
      m_scriptTile(std::move(scriptTile)), m_fail(FlashBackground::fail(this))
{
    setObjectName(QStringLiteral("ScriptTileView"));
    connect(m_fail, &FlashBackground::changed, this, qOverload<>(&QWidget::update));
    connect(m_scriptTile.data(), &ScriptTile::flashFailChanged, m_fail, &FlashBackground::flash);
}

void ScriptTileView::paintUnder(QPainter& p, const QRect& bounds)
{
    m_fail->paint(p, bounds);
}
