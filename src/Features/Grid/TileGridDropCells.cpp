#include "Features/Grid/TileGridDropCells.h"

#include "Model/ControlPanelState.h"
#include "Root/AppState.h"
#include "Services/Log.h"

#include <algorithm>

TileGridDropCells::TileGridDropCells(AppState* appState, QObject* parent) : QObject(parent), m_appState(appState)
{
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
    m_size = TileGridSize{std::max(0, size.width), std::max(0, size.height)};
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
    const bool same = cell && m_current && cell->x == m_current->x && cell->y == m_current->y;
    if (same || (!cell && !m_current))
        return;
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
    const TileGridCoordinate grab = state->activeGrabOffset().value_or(TileGridCoordinate{0, 0});
    const TileSize extent = state->active() ? state->active()->size : TileSize{2, 2};
    const int left = state->activeHovered()->x - grab.x;
    const int top = state->activeHovered()->y - grab.y;
    return left <= x && x < left + extent.width && top <= y && y < top + extent.height;
}

bool TileGridDropCells::drop(TileGridCoordinate cell, const GridDropContent& content)
{
    // The drop ends the stay over the cell, as leaving does.
    leave();
    bool taken = false;
    if (!content.tileId.isEmpty())
        taken = moveTile(content.tileId, cell);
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
    const TileGridCoordinate grab = state->activeGrabOffset().value_or(TileGridCoordinate{0, 0});
    state->setActiveGrabOffset(std::nullopt);
    state->setActiveHovered(std::nullopt);
    state->setActive(std::nullopt);
    // A tile grabbed right of or below the cell it is dropped on near the top-left edge would get a negative place
    // and leave the grid: it stops at the edge.
    model->moveTile(id, std::max(0, cell.x - grab.x), std::max(0, cell.y - grab.y));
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
    model->addFolderTile(folder, 2, 2, cell.x, cell.y, false);
    return true;
}
