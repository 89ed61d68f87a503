/*
 * Hands out the one manager, made on first use, and keeps the controller in a QPointer, which
 * turns null when the controller is destroyed.
 */
#include "Features/ControlPanel/ControlPanelManager.h"

#include "Features/ControlPanel/ControlPanelWindowController.h"

ControlPanelManager& ControlPanelManager::shared()
{
    static ControlPanelManager* manager = new ControlPanelManager; // lives until the process ends
    return *manager;
}

void ControlPanelManager::setController(ControlPanelWindowController* controller)
{
    m_controller = controller;
}
