#pragma once

#include "Features/ActionPanel/ActionPanelWindowController.h"
#include "Model/Area.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>

class AppState;

// The one holder of the action panel's window controller, and the way everything else opens and hides the action
// panel: the drag watcher (under the pointer), the edge tabs (beside a tab) and every drop on a tile (hide).
class ActionPanelManager : public QObject {
    Q_OBJECT
public:
    static ActionPanelManager& shared();

    ActionPanelWindowController* controller() const { return m_controller; }
    void setController(ActionPanelWindowController* controller);
    // The state whose visibility flags the panel raises and clears (set by the launch).
    void setAppState(AppState* state) { m_state = state; }

    // Raises the flag of the way it opens (under the pointer without an area, over a tab with one), then places and
    // shows the panel.
    void show(const QRectF& anchor, std::optional<Area> area);
    // Clears both visibility flags, orders the panel out and, on a later turn of the GUI thread, closes and then
    // releases the open subfolder menu. Returns at once.
    void hide();

    // What hide() queues; by default closeAndReleaseDirectoryMenu().
    void setDirectoryMenuCloser(std::function<void()> closer) { m_closeDirectoryMenu = std::move(closer); }

    // Closes the open subfolder menu, then lets it go.
    static void closeAndReleaseDirectoryMenu();

private:
    ActionPanelManager();
    QPointer<ActionPanelWindowController> m_controller;
    AppState* m_state = nullptr;
    std::function<void()> m_closeDirectoryMenu;
};
