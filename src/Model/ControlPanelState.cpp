/*
 * Holds the panel's state as separate fields, each with a setter that stores first and signals
 * afterwards, so a slot reading the getter sees the new value. Most setters stay silent on an
 * equal write, and the layout mode preset is built from them.
 */
#include "Model/ControlPanelState.h"

#include "Model/Observable.h"

#include <cmath>

ControlPanelState::ControlPanelState(QObject* parent) : PanelWindowState(parent)
{
}

void ControlPanelState::setRequiredGridSize(TileGridSize size)
{
    // Written without a comparison, so listeners also run when the size is the same as before.
    m_requiredGridSize = size;
    Q_EMIT requiredGridSizeChanged();
}

void ControlPanelState::setLayoutMode(bool on)
{
    if (assignIfChanged(m_layoutMode, on))
        Q_EMIT layoutModeChanged();
}

void ControlPanelState::setShowToolbar(bool on)
{
    if (assignIfChanged(m_showToolbar, on))
        Q_EMIT showToolbarChanged();
}

void ControlPanelState::setShowToolbarPin(bool on)
{
    if (assignIfChanged(m_showToolbarPin, on))
        Q_EMIT showToolbarPinChanged();
}

void ControlPanelState::setShowToolbarEditLayout(bool on)
{
    if (assignIfChanged(m_showToolbarEditLayout, on))
        Q_EMIT showToolbarEditLayoutChanged();
}

void ControlPanelState::setShowToolbarReorderDone(bool on)
{
    if (assignIfChanged(m_showToolbarReorderDone, on))
        Q_EMIT showToolbarReorderDoneChanged();
}

void ControlPanelState::setShowToolbarProgressCircle(bool on)
{
    if (assignIfChanged(m_showToolbarProgressCircle, on))
        Q_EMIT showToolbarProgressCircleChanged();
}

void ControlPanelState::setShowToolbarMenu(bool on)
{
    if (assignIfChanged(m_showToolbarMenu, on))
        Q_EMIT showToolbarMenuChanged();
}

void ControlPanelState::setShowToolbarAddMenu(bool on)
{
    if (assignIfChanged(m_showToolbarAddMenu, on))
        Q_EMIT showToolbarAddMenuChanged();
}

void ControlPanelState::setIsHoveringFavsAddingArea(bool on)
{
    if (assignIfChanged(m_isHoveringFavsAddingArea, on))
        Q_EMIT isHoveringFavsAddingAreaChanged();
}

void ControlPanelState::setAllowTranslucentBackground(bool on)
{
    if (assignIfChanged(m_allowTranslucentBackground, on))
        Q_EMIT allowTranslucentBackgroundChanged();
}

void ControlPanelState::setActive(std::optional<Tile> tile)
{
    if (assignIfChanged(m_active, tile))
        Q_EMIT activeChanged();
}

void ControlPanelState::setActiveGrabOffset(QPointF startLocation, double cellSize)
{
    // With cells of 60, a start at (130, 70) gives 2.17 and 1.17, hence cell (2, 1). cellSize must
    // not be zero, as the quotient would then have no int value.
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
    if (assignIfChanged(m_pinned, on))
        Q_EMIT pinnedChanged();
}

// Each setter signals on its own, so a slot on layoutModeChanged still sees the old toolbar flags.
// Entering turns the done button and add menu on, and the pin, progress circle and menu off;
// leaving does the reverse. Repeating the current mode emits nothing unless one of the flags was
// changed separately.
void ControlPanelState::applyLayoutModePreset(bool entering)
{
    setLayoutMode(entering);
    setShowToolbarReorderDone(entering);
    setShowToolbarPin(!entering);
    setShowToolbarProgressCircle(!entering);
    setShowToolbarMenu(!entering);
    setShowToolbarAddMenu(entering);
}
