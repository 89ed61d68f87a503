/*
 * Keeps track of the cell a drag is over and carries out the drop on the model. Each change of
 * cell goes through hover(), which plays the exit and the enter through targeted() and so keeps
 * the counter and the hovered cell in ControlPanelState in step. isLit() reads that state back and
 * asks landing() for the covered area, the same arithmetic the drop uses, so the light shows where
 * the tile will go. A drop first leaves the cell, then moves a tile, adds a folder tile, or does
 * both.
 */
#include "Features/Grid/TileGridDropCells.h"

#include "Model/ControlPanelState.h"
#include "Model/Uuid.h"
#include "Root/AppState.h"
#include "Services/Log.h"

#include <algorithm>

TileGridDropCells::TileGridDropCells(AppState* appState, QObject* parent) : QObject(parent), m_appState(appState)
{
    // The lit area depends on the hovered cell and on the active tile's size, so a change of
    // either is passed on.
    if (ControlPanelState* state = panel()) {
        connect(state, &ControlPanelState::activeHoveredChanged, this, &TileGridDropCells::highlightChanged);
        connect(state, &ControlPanelState::activeChanged, this, &TileGridDropCells::highlightChanged);
    }
}

ControlPanelState* TileGridDropCells::panel() const
{
    return m_appState ? m_appState->controlPanelState() : nullptr;
}

void TileGridDropCells::setSize(TileGridSize size)
{
    // A negative size counts as 0, and a field with a side of 0 has no cell that inField()
    // accepts.
    m_size = TileGridSize{std::max(0, size.width), std::max(0, size.height)};
    // When the field shrinks under a drag, the lost cell is left in the usual way, so the counter
    // returns to 0 and the hovered cell is cleared.
    if (m_current && !inField(*m_current))
        leave();
    Q_EMIT highlightChanged();
}

bool TileGridDropCells::inField(const TileGridCoordinate& cell) const
{
    return cell.x >= 0 && cell.y >= 0 && cell.x < m_size.width && cell.y < m_size.height;
}

void TileGridDropCells::hover(std::optional<TileGridCoordinate> cell)
{
    if (cell && !inField(*cell))
        cell.reset();
    // Drag moves arrive many times over one cell; only a real change may touch the counter.
    const bool same = cell && m_current && cell->x == m_current->x && cell->y == m_current->y;
    if (same || (!cell && !m_current))
        return;
    // Going from one cell to the next takes the counter through 1, 0, 1: the exit clears the
    // hovered cell at 0, then the enter sets the new one.
    if (m_current)
        targeted(*m_current, false);
    m_current = cell;
    if (cell)
        targeted(*cell, true);
}

void TileGridDropCells::targeted(TileGridCoordinate cell, bool on)
{
    if (on) {
        if (ControlPanelState* state = panel())
            state->setActiveHovered(cell);
        setTargetCounter(m_targetCounter + 1);
    } else {
        setTargetCounter(m_targetCounter - 1);
    }
}

void TileGridDropCells::setTargetCounter(int value)
{
    if (value == m_targetCounter)
        return;
    m_targetCounter = value;
    ::quill::log::write(GlintrowLogLevel::Debug, QString(),
                        QStringLiteral("TileGridBaseView: targetCounter changed to %1").arg(value),
                        "Features/Grid/TileGridBaseView", QStringLiteral("body"), static_cast<qint64>(__LINE__));
    if (value == 0)
        if (ControlPanelState* state = panel())
            state->setActiveHovered(std::nullopt);
}

bool TileGridDropCells::isLit(int x, int y) const
{
    const ControlPanelState* state = panel();
    if (!state || !state->activeHovered())
        return false;
    // Without a grab offset the hovered cell is the top-left one. Without an active tile the area
    // is 2 by 2, the size addFolderTile() gives a new tile.
    const TileGridCoordinate grab = state->activeGrabOffset().value_or(TileGridCoordinate{0, 0});
    const TileSize extent = state->active() ? state->active()->size : TileSize{2, 2};
    return landing(*state->activeHovered(), extent, grab).contains(x, y);
}

QRect TileGridDropCells::landing(TileGridCoordinate cell, TileSize extent, TileGridCoordinate grab) const
{
    const auto axis = [](int at, int grabbed, int length, int field) {
        // In a field 6 wide, a tile 2 wide grabbed at its cell 1 and dropped on 5 starts at min(4,
        // 4) = 4; dropped on 0 it gets -1, raised to 0. The max is outermost so that a tile larger
        // than the field, where field - length is negative, also starts at 0.
        return std::max(0, std::min(at - grabbed, field - length));
    };
    return QRect(axis(cell.x, grab.x, extent.width, m_size.width), axis(cell.y, grab.y, extent.height, m_size.height),
                 extent.width, extent.height);
}

bool TileGridDropCells::drop(TileGridCoordinate cell, const GridDropContent& content)
{
    // The drop ends the stay over the cell, as leaving does.
    leave();
    bool taken = false;
    if (!content.tileId.isEmpty())
        taken = moveTile(content.tileId, cell);
    // The call stands left of the ||, so the folder tile is added even when a tile was moved
    // already.
    if (!content.folders.isEmpty())
        taken = addFolderTile(content.folders.first(), cell) || taken;
    return taken;
}

bool TileGridDropCells::moveTile(const QString& id, TileGridCoordinate cell)
{
    ControlPanelState* state = panel();
    DataModel* model = m_appState ? m_appState->dataModel() : nullptr;
    if (!state || !model)
        return false;
    state->setActive(std::nullopt);
    // Read before it is cleared, as landing() needs it below.
    const TileGridCoordinate grab = state->activeGrabOffset().value_or(TileGridCoordinate{0, 0});
    state->setActiveGrabOffset(std::nullopt);
    state->setActiveHovered(std::nullopt);
    state->setActive(std::nullopt);
    const QList<Tile> tiles = model->tiles();
    const auto moved =
        std::find_if(tiles.cbegin(), tiles.cend(), [&id](const Tile& t) { return uuidText(t.id) == id; });
    const QRect place = landing(cell, moved != tiles.cend() ? moved->size : TileSize{1, 1}, grab);
    model->moveTile(id, place.x(), place.y());
    return true;
}

bool TileGridDropCells::addFolderTile(const QUrl& folder, TileGridCoordinate cell)
{
    ControlPanelState* state = panel();
    DataModel* model = m_appState ? m_appState->dataModel() : nullptr;
    if (!state || !model)
        return false;
    state->setActiveGrabOffset(std::nullopt);
    state->setActiveHovered(std::nullopt);
    state->setActive(std::nullopt);
    // Nothing was grabbed, so the drop cell becomes the top-left one, moved back where 2 cells do
    // not fit: in a field 6 wide, a drop on 5 lands at 4.
    const QRect place = landing(cell, TileSize{2, 2}, TileGridCoordinate{0, 0});
    model->addFolderTile(folder, 2, 2, place.x(), place.y(), false);
    return true;
}
