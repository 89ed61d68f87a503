/*
 * Holds one tile's place in a grid and fills it with the widget that the renderer of its kind
 * builds. Changes of the data model, of records of its kind or of the tile itself lead to
 * scheduleRebuild(), which gathers them into one queued rebuild(). placeContent() only sets
 * geometry and also serves resizes.
 */
#include "Features/Tiles/TileView.h"

#include "Features/Tiles/TileMetrics.h"
#include "Features/Tiles/TileRendererRegistry.h"
#include "Root/AppState.h"

#include <QContextMenuEvent>
#include <QMenu>

TileView::TileView(const Tile& tile, const TileRendererRegistry* registry, AppState* appState, ViewContext context,
                   TileMenuFactory makeMenu, QWidget* parent)
    : QWidget(parent), m_tile(tile), m_registry(registry), m_appState(appState), m_context(context),
      m_makeMenu(std::move(makeMenu))
{
    setObjectName(QStringLiteral("TileView"));
    if (appState) {
        connect(appState, &AppState::dataModelChanged, this, &TileView::scheduleRebuild);
        connect(appState, &AppState::recordsChanged, this, [this](TileType kind) {
            if (kind == m_tile.type)
                scheduleRebuild();
        });
    }
    // Built directly, as there is no earlier widget yet that could be in the middle of a callback.
    rebuild();
}

void TileView::setTile(const Tile& tile)
{
    // A change of position alone keeps the widget and whatever it is doing, such as a running
    // hover.
    const bool changed =
        tile.type != m_tile.type || tile.size != m_tile.size || tile.tint != m_tile.tint || tile.id != m_tile.id;
    m_tile = tile;
    if (changed)
        scheduleRebuild();
    else
        placeContent();
}

// Rebuilding is queued: the change may come from inside a callback of the widget being replaced (a drop that
// removes its own record), which must not be deleted under its own feet.
void TileView::scheduleRebuild()
{
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    // With this view as the context object, the queued call is dropped if the view is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before rebuilding, so a change that arrives during rebuild() queues another
            // one.
            m_rebuildQueued = false;
            rebuild();
        },
        Qt::QueuedConnection);
}

void TileView::rebuild()
{
    if (m_content) {
        m_content->hide();
        // The old widget lives on until the event loop deletes it, so it is hidden at once and
        // never seen beside its successor.
        m_content->deleteLater();
        m_content = nullptr;
    }
    TileRenderer* renderer = m_registry ? m_registry->renderer(m_tile.type) : nullptr;
    if (!renderer)
        return;
    m_content = renderer->render(m_tile, m_appState, m_context, this);
    if (!m_content)
        return;
    m_content->setParent(this);
    placeContent();
    // A child added to a parent that is already visible stays hidden until it is shown.
    m_content->show();
}

void TileView::placeContent()
{
    if (m_content)
        m_content->setGeometry(centredTileFrame(rect(), m_tile.size));
}

void TileView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

void TileView::contextMenuEvent(QContextMenuEvent* event)
{
    const std::unique_ptr<QMenu> menu = m_makeMenu ? m_makeMenu(m_tile, this) : nullptr;
    if (!menu || menu->isEmpty()) {
        // An ignored event goes on to the parent widget, which may offer a menu of its own.
        event->ignore();
        return;
    }
    event->accept();
    menu->exec(event->globalPos());
}
