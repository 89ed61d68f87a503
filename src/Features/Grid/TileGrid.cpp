/*
 * Shows the tiles as child widgets and, in layout mode, turns presses and drags into tile moves
 * and new folder tiles. Signals of the app state and the panel state lead to the sync and update
 * methods, which bring the child views and the drop field into line. A move runs from the press
 * past the drag distance to startMove(), and comes back as drag events that are passed to
 * TileGridDropCells, which changes the model. The active tile and the grab offset live in
 * ControlPanelState, outside this widget, so they have to be cleared when a move ends.
 */
#include "Features/Grid/TileGrid.h"

#include "Core/Interaction/DragLauncher.h"
#include "Core/Interaction/DropAction.h"
#include "Core/Interaction/DropPayload.h"
#include "Features/Grid/TileGridDropCells.h"
#include "Features/Grid/TileGridLayout.h"
#include "Features/Tiles/TileMetrics.h"
#include "Features/Tiles/TileRendererRegistry.h"
#include "Features/Tiles/TileView.h"
#include "Model/Uuid.h"
#include "Root/AppState.h"
#include "Services/Logger.h"
#include "Views/Shared/Palette.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

TileGrid::TileGrid(AppState* appState, const TileRendererRegistry* registry, DragLauncher* launcher, Options options,
                   QWidget* parent)
    : QWidget(parent), m_appState(appState), m_registry(registry), m_launcher(launcher), m_options(options),
      m_cells(new TileGridDropCells(appState, this))
{
    setObjectName(QStringLiteral("TileGrid"));
    // The cells are painted by this widget, as m_cells is no widget itself, so a changed highlight
    // means a repaint here.
    connect(m_cells, &TileGridDropCells::highlightChanged, this, qOverload<>(&QWidget::update));
    if (m_appState) {
        connect(m_appState, &AppState::dataModelChanged, this, &TileGrid::syncTiles);
        connect(m_appState, &AppState::tilesChanged, this, &TileGrid::syncTiles);
        ControlPanelState* panel = m_appState->controlPanelState();
        connect(panel, &ControlPanelState::layoutModeChanged, this, &TileGrid::applyLayoutMode);
        connect(panel, &ControlPanelState::gridSizeChanged, this, &TileGrid::updateFieldSize);
        connect(panel, &ControlPanelState::activeChanged, this, &TileGrid::updateActiveTile);
    }
    // The signals connected above only tell of later changes, so the present tiles and mode are
    // fetched by hand.
    syncTiles();
    applyLayoutMode();
}

QList<Tile> TileGrid::tiles() const
{
    // m_appState is a QPointer and reads as null once the state is destroyed; the grid then counts
    // as empty.
    DataModel* model = m_appState ? m_appState->dataModel() : nullptr;
    return model ? model->tiles() : QList<Tile>{};
}

bool TileGrid::showsDropCells() const
{
    return m_options.allowReordering && m_appState && m_appState->controlPanelState()->layoutMode();
}

QSize TileGrid::sizeHint() const
{
    QSize size = TileGridLayout::extent(tiles());
    if (showsDropCells()) {
        const TileGridSize field = m_cells->size();
        // The larger of tiles and field wins on each axis: with tiles reaching 4 cells and a field
        // 6 wide the hint is 6 cells wide, and a tile reaching 8 makes it 8.
        size = size.expandedTo(QSize(field.width * PanelGeometry::cellPitch, field.height * PanelGeometry::cellPitch));
    }
    return size;
}

void TileGrid::syncTiles()
{
    const QList<Tile> current = tiles();
    // Each tile's context menu is its kind's, built from the state when it is asked for.
    const TileMenuFactory menus = [registry = m_registry, state = m_appState](const Tile& tile, QWidget* parent) {
        return registry ? registry->menuForTile(tile, state, parent) : nullptr;
    };
    QHash<QUuid, TileView*> kept;
    for (const Tile& tile : current) {
        if (kept.contains(tile.id))
            continue; // the first tile of an id wins
        // Views are reused by tile id. take() removes each one still wanted from m_views, so
        // whatever is left there after the loop belongs to tiles that are gone.
        TileView* view = m_views.take(tile.id);
        if (view)
            view->setTile(tile);
        else
            view = new TileView(tile, m_registry, m_appState, m_options.context, menus, this);
        view->setGeometry(tileCellRect(tile));
        view->raise(); // drawn in list order: later tiles over earlier ones
        kept.insert(tile.id, view);
    }
    for (TileView* gone : std::as_const(m_views)) {
        // hide() makes the view vanish at once, while deleteLater() waits for the event loop, so a
        // view whose own event led here is not destroyed under its handler.
        gone->hide();
        gone->deleteLater();
    }
    m_views = kept;
    // Also needed to show new views: Qt keeps a child added to an already visible parent hidden
    // until it is shown. The tile being moved stays hidden.
    updateActiveTile();
    updateGeometry();
    update();
}

void TileGrid::applyLayoutMode()
{
    const bool cells = showsDropCells();
    // In layout mode the grid takes every drag itself: the tiles hand theirs on.
    setAcceptDrops(cells);
    if (cells)
        updateFieldSize();
    else
        m_cells->leave();
    // A press made before the switch must not start a move after it.
    m_pressedTile.reset();
    updateGeometry();
    update();
}

void TileGrid::updateFieldSize()
{
    if (!m_appState)
        return;
    const TileGridSize size = m_appState->controlPanelState()->gridSize();
    // Only the log line depends on the mode; the field's size is kept up to date while the cells
    // are hidden too.
    if (showsDropCells())
        Logger::log(QStringLiteral("Setting the grid size to ") + size.description());
    m_cells->setSize(size);
    updateGeometry();
}

void TileGrid::updateActiveTile()
{
    const std::optional<Tile> active = m_appState ? m_appState->controlPanelState()->active() : std::nullopt;
    // The active tile is hidden while it travels as the drag's pixmap. With no active tile every
    // view is shown.
    for (auto it = m_views.cbegin(); it != m_views.cend(); ++it)
        it.value()->setVisible(!(active && active->id == it.key()));
}

void TileGrid::paintEvent(QPaintEvent*)
{
    if (!showsDropCells())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor lit = palette().color(QPalette::WindowText);
    lit.setAlphaF(Emphasis::dropCellLit);
    QColor unlit = palette().color(QPalette::WindowText);
    unlit.setAlphaF(Emphasis::dropCellUnlit);
    const TileGridSize field = m_cells->size();
    for (int y = 0; y < field.height; ++y)
        for (int x = 0; x < field.width; ++x) {
            p.setBrush(m_cells->isLit(x, y) ? lit : unlit);
            // Taking 1 off each side leaves a gap of 2 between neighbouring cells.
            p.drawRoundedRect(QRectF(x * PanelGeometry::cellPitch, y * PanelGeometry::cellPitch,
                                     PanelGeometry::cellPitch, PanelGeometry::cellPitch)
                                  .adjusted(1, 1, -1, -1),
                              2, 2);
        }
}

void TileGrid::mousePressEvent(QMouseEvent* event)
{
    // Cleared before the checks, so that a refused press leaves no earlier tile behind for
    // mouseMoveEvent() to drag.
    m_pressedTile.reset();
    if (!showsDropCells() || event->button() != Qt::LeftButton || !m_launcher) {
        event->ignore();
        return;
    }
    const QPoint point = event->position().toPoint();
    m_pressedTile = TileGridLayout::tileAt(tiles(), point);
    if (!m_pressedTile) {
        event->ignore();
        return;
    }
    m_pressPoint = point;
    ControlPanelState* panel = m_appState->controlPanelState();
    // The offset is the press point measured from the tile's top-left corner, handed over with the
    // cell pitch. One that is already set is kept.
    if (!panel->activeGrabOffset())
        panel->setActiveGrabOffset(QPointF(point - tileCellRect(*m_pressedTile).topLeft()), PanelGeometry::cellPitch);
    event->accept();
}

void TileGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressedTile || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    // Up to the platform's drag distance the press may still be a click, so a slight shake moves
    // nothing.
    if ((event->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    startMove();
}

void TileGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that never became a move leaves no grab offset behind: the next tile moved takes its own.
    if (std::exchange(m_pressedTile, std::nullopt) && m_appState)
        m_appState->controlPanelState()->setActiveGrabOffset(std::nullopt);
    event->ignore();
}

void TileGrid::startMove()
{
    // Copied because the reset empties m_pressedTile. The reset in turn keeps later mouse moves
    // from starting a second drag.
    const Tile tile = *m_pressedTile;
    m_pressedTile.reset();
    ControlPanelState* panel = m_appState->controlPanelState();
    // Through activeChanged this hides the tile's view, and isLit() takes the landing area's size
    // from it. The view can still be drawn below, as grab() renders hidden widgets too.
    panel->setActive(tile);

    DragRequest request;
    request.source = this;
    request.mime = std::make_unique<QMimeData>();
    request.mime->setData(QString::fromLatin1(tileIdMimeType), uuidText(tile.id).toUtf8());
    if (TileView* view = m_views.value(tile.id)) {
        request.pixmap = view->grab();
        // Both points are in the grid's coordinates, so the difference is the press point within
        // the view and the pixmap stays under the pointer where it was grabbed.
        request.hotSpot = m_pressPoint - view->pos();
    }
    request.supportedActions = Qt::MoveAction;
    request.defaultAction = Qt::MoveAction;
    // The callback may run after the grid is gone; the guarded pointer is null then, where a
    // captured `this` would dangle.
    QPointer<TileGrid> self(this);
    m_launcher->start(std::move(request), [self](Qt::DropAction) {
        // However the drag ended (on a cell, elsewhere, cancelled), the moved tile shows again and the next move
        // takes its own grab offset.
        if (!self || !self->m_appState)
            return;
        ControlPanelState* state = self->m_appState->controlPanelState();
        state->setActive(std::nullopt);
        state->setActiveGrabOffset(std::nullopt);
        self->m_cells->leave();
    });
}

bool TileGrid::acceptsDrag(const QMimeData* mime) const
{
    // Any URL is enough here, a plain file's included. Whether there is a folder among them is
    // settled in dropEvent().
    return showsDropCells() && mime && (mime->hasFormat(QString::fromLatin1(tileIdMimeType)) || mime->hasUrls());
}

void TileGrid::dragEnterEvent(QDragEnterEvent* event)
{
    // Entering is answered like a move, so the first cell lights up without waiting for the next
    // event.
    dragMoveEvent(event);
}

// Follows the drag from cell to cell. A tile of ours is moved (its drag offers only a move); another program's folder
// is only referred to by the new tile, so its source is told copy and never removes the folder.
void TileGrid::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    // A point over no cell of the field only puts the light out; the drag itself is still
    // accepted.
    m_cells->hover(TileGridLayout::cellAt(event->position().toPoint()));
    event->setDropAction(answerToSource(event->possibleActions()));
    event->accept();
}

void TileGrid::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_cells->leave();
    event->accept();
}

void TileGrid::dropEvent(QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    const auto cell = TileGridLayout::cellAt(event->position().toPoint());
    // Only points left of or above the grid give no cell. One beyond the field's far edges goes
    // on, and landing() brings the tile back inside.
    if (!acceptsDrag(mime) || !cell) {
        // No leave event follows a drop, so a refused one must clear the lit cells itself.
        m_cells->leave();
        event->ignore();
        return;
    }
    GridDropContent content;
    // A tile id counts only in the private type and only from a drag this program started: another program's text
    // that happens to hold a tile's id moves nothing.
    const bool ownDrag = m_launcher && m_launcher->runningDragData() == mime;
    if (ownDrag && mime->hasFormat(QString::fromLatin1(tileIdMimeType))) {
        const QString text = QString::fromUtf8(mime->data(QString::fromLatin1(tileIdMimeType))).trimmed();
        // Parsing only checks the form. The text itself is passed on, because moveTile() compares
        // it with uuidText() of each tile, the same form startMove() wrote.
        if (parseUuid(text))
            content.tileId = text;
    }
    content.folders = localDirectoryUrls(DragOffer::of(event));
    // Answered only once the tile was moved or made.
    if (m_cells->drop(*cell, content)) {
        event->setDropAction(answerToSource(event->possibleActions()));
        event->accept();
    } else {
        event->ignore();
    }
}
