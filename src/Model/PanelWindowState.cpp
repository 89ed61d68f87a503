/*
 * Each setter stores its value before it emits, so a directly connected slot that reads the getter
 * already sees the new one. The closures are moved in and not run here.
 */
#include "Model/PanelWindowState.h"

#include "Model/Observable.h"

void PanelWindowState::setPanelWindowVisible(bool visible)
{
    if (assignIfChanged(m_panelWindowVisible, visible))
        Q_EMIT panelWindowVisibleChanged();
}

void PanelWindowState::setOnExitCommand(Action action)
{
    m_onExitCommand = std::move(action);
    Q_EMIT onExitCommandChanged();
}

void PanelWindowState::setPanelWindowWillClose(Action action)
{
    m_panelWindowWillClose = std::move(action);
    Q_EMIT panelWindowWillCloseChanged();
}

void PanelWindowState::setGridSize(TileGridSize size)
{
    m_gridSize = size;
    Q_EMIT gridSizeChanged();
}
