#include "Model/ControlPanelState.h"

#include "Model/ObservedField.h"

#include <cmath>

ControlPanelState::ControlPanelState(QObject* parent) : QObject(parent) {}

void ControlPanelState::setGridSize(TileGridSize size)
{
    m_gridSize = size;
    Q_EMIT gridSizeChanged();
}

void ControlPanelState::setRequiredGridSize(TileGridSize size)
{
    m_requiredGridSize = size;
    Q_EMIT requiredGridSizeChanged();
}

void ControlPanelState::setLayoutMode(bool on)
{
    assignObserved(m_layoutMode, on, [this] { Q_EMIT layoutModeChanged(); });
}

void ControlPanelState::setPanelWindowVisible(bool visible)
{
    assignObserved(m_panelWindowVisible, visible, [this] { Q_EMIT panelWindowVisibleChanged(); });
}

void ControlPanelState::setOnExitCommand(Action action)
{
    m_onExitCommand = std::move(action);
    Q_EMIT onExitCommandChanged();
}

void ControlPanelState::setPanelWindowWillClose(Action action)
{
    m_panelWindowWillClose = std::move(action);
    Q_EMIT panelWindowWillCloseChanged();
}

void ControlPanelState::setShowToolbar(bool on)
{
    assignObserved(m_showToolbar, on, [this] { Q_EMIT showToolbarChanged(); });
}

void ControlPanelState::setShowToolbarPin(bool on)
{
    assignObserved(m_showToolbarPin, on, [this] { Q_EMIT showToolbarPinChanged(); });
}

void ControlPanelState::setShowToolbarEditLayout(bool on)
{
    assignObserved(m_showToolbarEditLayout, on, [this] { Q_EMIT showToolbarEditLayoutChanged(); });
}

void ControlPanelState::setShowToolbarReorderDone(bool on)
{
    assignObserved(m_showToolbarReorderDone, on, [this] { Q_EMIT showToolbarReorderDoneChanged(); });
}

void ControlPanelState::setShowToolbarProgressCircle(bool on)
{
    assignObserved(m_showToolbarProgressCircle, on, [this] { Q_EMIT showToolbarProgressCircleChanged(); });
}

void ControlPanelState::setShowToolbarMenu(bool on)
{
    assignObserved(m_showToolbarMenu, on, [this] { Q_EMIT showToolbarMenuChanged(); });
}

void ControlPanelState::setShowToolbarAddMenu(bool on)
{
    assignObserved(m_showToolbarAddMenu, on, [this] { Q_EMIT showToolbarAddMenuChanged(); });
}

void ControlPanelState::setIsHoveringFavsAddingArea(bool on)
{
    assignObserved(m_isHoveringFavsAddingArea, on, [this] { Q_EMIT isHoveringFavsAddingAreaChanged(); });
}

void ControlPanelState::setAllowTranslucentBackground(bool on)
{
    assignObserved(m_allowTranslucentBackground, on, [this] { Q_EMIT allowTranslucentBackgroundChanged(); });
}

void ControlPanelState::setActive(std::optional<Tile> tile)
{
    assignObserved(m_active, tile, [this] { Q_EMIT activeChanged(); });
}

void ControlPanelState::setActiveGrabOffset(QPointF startLocation, double cellSize)
{
    m_activeGrabOffset = TileGridCoordinate{static_cast<int>(std::trunc(startLocation.x() / cellSize)),
                                            static_cast<int>(std::trunc(startLocation.y() / cellSize))};
}

void ControlPanelState::setActiveHovered(std::optional<TileGridCoordinate> cell)
{
    m_activeHovered = cell;
    Q_EMIT activeHoveredChanged();
}

void ControlPanelState::setPinned(bool on)
{
    assignObserved(m_pinned, on, [this] { Q_EMIT pinnedChanged(); });
}

void ControlPanelState::applyLayoutModePreset(bool entering)
{
    setLayoutMode(entering);
    setShowToolbarReorderDone(entering);
    setShowToolbarPin(!entering);
    setShowToolbarProgressCircle(!entering);
    setShowToolbarMenu(!entering);
    setShowToolbarAddMenu(entering);
}
