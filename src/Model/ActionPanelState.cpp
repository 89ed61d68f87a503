#include "Model/ActionPanelState.h"

#include "Model/Observable.h"

ActionPanelState::ActionPanelState(QObject* parent) : QObject(parent) {}

void ActionPanelState::setPanelWindowVisible(bool visible)
{
    if (assignIfChanged(m_panelWindowVisible, visible))
        Q_EMIT panelWindowVisibleChanged();
}

void ActionPanelState::setPanelWindowVisibleOverTab(bool visible)
{
    if (assignIfChanged(m_panelWindowVisibleOverTab, visible))
        Q_EMIT panelWindowVisibleOverTabChanged();
}

void ActionPanelState::setOnExitCommand(Action action)
{
    m_onExitCommand = std::move(action);
    Q_EMIT onExitCommandChanged();
}

void ActionPanelState::setPanelWindowWillClose(Action action)
{
    m_panelWindowWillClose = std::move(action);
    Q_EMIT panelWindowWillCloseChanged();
}

void ActionPanelState::setGridSize(TileGridSize size)
{
    m_gridSize = size;
    Q_EMIT gridSizeChanged();
}
