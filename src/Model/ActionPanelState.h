#pragma once

#include "Model/PanelWindowState.h"

// The action panel's view state: the shared window fields (PanelWindowState) and whether it is open over an edge tab
// rather than under the pointer. Lives on the GUI thread; same notification rules as ControlPanelState.
class ActionPanelState : public PanelWindowState {
    Q_OBJECT
public:
    using PanelWindowState::PanelWindowState;

    bool panelWindowVisibleOverTab() const { return m_panelWindowVisibleOverTab; }
    void setPanelWindowVisibleOverTab(bool visible);

Q_SIGNALS:
    void panelWindowVisibleOverTabChanged();

private:
    bool m_panelWindowVisibleOverTab = false;
};
