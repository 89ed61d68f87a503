/*
 * Passes requests to show or hide the action panel on to its window controller and keeps the
 * visibility flags in AppState in step. The flags change before the window does; a missing state
 * or controller just skips its part. Hiding also queues the closing of the subfolder menu.
 */
#include "Features/ActionPanel/ActionPanelManager.h"

#include "Features/ActionPanel/ActionPanelWindowController.h"
#include "Features/SubfolderMenu/DirectoryMenuRoot.h"
#include "Platform/MainThread.h"
#include "Root/AppState.h"

ActionPanelManager::ActionPanelManager() : m_closeDirectoryMenu(&ActionPanelManager::closeAndReleaseDirectoryMenu)
{
}

ActionPanelManager& ActionPanelManager::shared()
{
    static ActionPanelManager* manager = new ActionPanelManager; // lives until the process ends
    return *manager;
}

void ActionPanelManager::setController(ActionPanelWindowController* controller)
{
    m_controller = controller;
}

void ActionPanelManager::show(const QRectF& anchor, std::optional<Area> area)
{
    if (m_state) {
        if (area)
            m_state->actionPanelState()->setPanelWindowVisibleOverTab(true);
        else
            m_state->actionPanelState()->setPanelWindowVisible(true);
    }
    if (m_controller)
        m_controller->show(anchor, area);
}

void ActionPanelManager::hide()
{
    if (m_state) {
        m_state->actionPanelState()->setPanelWindowVisible(false);
        m_state->actionPanelState()->setPanelWindowVisibleOverTab(false);
    }
    if (m_controller)
        m_controller->hide();
    // The closer is copied into the queued call, so a later setDirectoryMenuCloser() does not
    // change what this hide() runs.
    runOnMain(this, [closer = m_closeDirectoryMenu] {
        if (closer)
            closer();
    });
}

void ActionPanelManager::closeAndReleaseDirectoryMenu()
{
    closeDirectoryMenu();
    releaseDirectoryMenu();
}
