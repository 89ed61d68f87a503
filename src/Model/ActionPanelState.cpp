/*
 * Stores the over-tab flag and signals when the written value differs.
 */
#include "Model/ActionPanelState.h"

#include "Model/Observable.h"

void ActionPanelState::setPanelWindowVisibleOverTab(bool visible)
{
    if (assignIfChanged(m_panelWindowVisibleOverTab, visible))
        Q_EMIT panelWindowVisibleOverTabChanged();
}
